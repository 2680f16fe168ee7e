#pragma once

#include <string>
#include <vector>

namespace zorcontrolsurfacehost {

// Finds the device behind a crash of the application. Once armed, a fatal signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT) looks for a plug-in module (*.mcsrf) among the frames of
// the crashing thread and, when one is there, writes it to a journal file before the signal
// goes on as it would have (the earlier handler, or the default end). The next start reads the
// journal: which device crashed the application in process, and how.
// It also tells which device a thread is in now: asked from another thread, the thread is
// interrupted for a moment and its frames looked at the same way.
class DeviceCrashGuard {
public:
    struct Crash {
        std::string modulePath;
        std::string id;   // as noted with NoteModule; empty when it never was
        std::string name; // its display name, as noted
        int signal = 0;
    };

    // Which device a module is, so that a crash names it even when nothing else was saved
    // before it. Any thread; a module noted again keeps its first identifier.
    static void NoteModule(const std::string& modulePath, const std::string& id, const std::string& name);

    // Reads and removes what the journal holds (a crash of the last run), then arms the guard
    // with it for this run. Any thread, once per journal; later calls re-arm with another one.
    static std::vector<Crash> TakeAndArm(const std::string& journalPath);

    // The module the given thread (its kernel thread id, gettid) is running code of now
    // (frames inward from the innermost), empty when none, when the thread is gone, or when it
    // did not answer within waitMs.
    static std::string ModuleRunningOn(long threadID, int waitMs);
};

} // namespace zorcontrolsurfacehost
