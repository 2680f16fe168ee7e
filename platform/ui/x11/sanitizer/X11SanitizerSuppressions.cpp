// Compiled into every executable that uses the X11 backend, in AddressSanitizer builds only.
//
// xkbcommon-x11 copies atom names out of the server's replies with strndup, whose bytes are
// counted but not terminated; the strict string checks the tests run with take that for an
// overread. The suppression names only that library.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_suppressions()
{
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}
