#pragma once

// A program a test or a benchmark starts (zorrefapp, oscdump, jackd...), its output (stdout
// and stderr) into a file. It never outlives its starter: the destructor asks it to stop and
// kills it if it does not, and the kernel sends it SIGTERM should the starter itself die
// first, so a crashed or killed run leaves no process behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zortest {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // argv[0] is searched in PATH when it has no '/'; stdin is /dev/null. False when it
    // cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& outputPath = "/dev/null")
    {
        Stop();
        if (argv.empty())
            return false;
        const std::string program = Resolve(argv[0]);
        if (program.empty())
            return false;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || in < 0) {
            if (out >= 0)
                ::close(out);
            if (in >= 0)
                ::close(in);
            return false;
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here: the starter may have threads.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127); // the starter ended before the line above
            if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
                ::_exit(127);
            ::execve(program.c_str(), args.data(), environ);
            ::_exit(127);
        }
        ::close(in);
        ::close(out);
        pid_ = pid > 0 ? pid : -1;
        return pid > 0;
    }

    // Waits for the exit, up to the timeout; true with the exit status (128 + signal when a
    // signal ended it) when it ended.
    bool Wait(std::chrono::milliseconds timeout, int& exitCode)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Asks for a clean shutdown (SIGTERM) and waits for it.
    bool Terminate(std::chrono::milliseconds timeout, int& exitCode)
    {
        if (pid_ <= 0)
            return false;
        ::kill(pid_, SIGTERM);
        return Wait(timeout, exitCode);
    }

    // SIGTERM, up to timeout for the exit, then SIGKILL.
    void Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        int code = 0;
        if (pid_ > 0 && !Terminate(timeout, code))
            Kill();
    }

    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // True once it has ended (and reaped it).
    bool Ended()
    {
        if (pid_ <= 0)
            return true;
        if (::waitpid(pid_, nullptr, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        return true;
    }

    // Started and not yet reaped.
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

private:
    // The program's path as execve wants it, looked up before fork.
    static std::string Resolve(const std::string& program)
    {
        if (program.find('/') != std::string::npos)
            return program;
        const char* path = std::getenv("PATH");
        const std::string folders = path ? path : "/usr/bin:/bin";
        std::size_t from = 0;
        while (from <= folders.size()) {
            const std::size_t to = std::min(folders.find(':', from), folders.size());
            const std::string candidate = folders.substr(from, to - from) + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            from = to + 1;
        }
        return {};
    }

    pid_t pid_ = -1;
};

} // namespace zortest
