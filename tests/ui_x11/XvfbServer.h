#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace xtest {

// A private X server (Xvfb) on a display number the server picks itself among the free ones,
// for as long as the object lives, and never longer than the thread that made it (the server
// is told to end when that thread ends, also when the program crashes or is killed).
class XvfbServer {
public:
    // width x height at 24 bits. IsRunning false (with the reason in GetError) when Xvfb is
    // not installed or would not start.
    explicit XvfbServer(int width = 1024, int height = 768);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return pid_ > 0; }
    const std::string& GetError() const { return error_; }
    // ":N"
    const std::string& GetDisplay() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// Starts a program (searched on PATH) with DISPLAY set to display; its output goes to
// /dev/null unless logPath names a file. Returns the process, or -1. Like the server, the
// program is told to end (SIGTERM) when the thread that started it ends.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& display,
                   const std::string& logPath = {});
// Whether the process has ended; its exit status then in status (-1 when killed).
bool HasEnded(pid_t pid, int& status);
// Ends a process that is still running (SIGTERM, then SIGKILL) and collects it.
void StopProgram(pid_t pid);
// Whether a program is on PATH.
bool HaveProgram(const std::string& name);

} // namespace xtest
