// Compiled into every executable that uses the drawing library or MIDI, in sanitizer builds
// only (ZOR_SANITIZER_SUPPRESSIONS): the sanitizers read these hooks from the executable.
//
// Fontconfig keeps what it parses from its configuration for the whole process and stores
// pointers as offsets the leak checker cannot follow. Pango matches fonts on helper threads and
// hands the results over through glib's futex-based locks, which ThreadSanitizer cannot see.
// JACK hands MIDI bytes to its process thread through a lock-free ring buffer whose barriers
// ThreadSanitizer cannot see either. None is a fault of ours; the suppressions name only those
// libraries.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libjack.so\n";
}
