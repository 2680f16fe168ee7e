#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> EnvironmentWith(const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    return env;
}

// The program's full path on PATH, or empty.
std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Starts the program with its output to outPath (appended) and, when extraFd is not -1, that
// descriptor as its descriptor 3. The child is told to end when the thread that started it
// ends, so a test program that crashes or is killed leaves none of its programs running.
// -1 and errno when it would not start.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& outPath, int extraFd)
{
    const std::string program = FindProgram(argv.at(0));
    if (program.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<std::string> args = argv, env = environment;
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        const int error = errno;
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        errno = error;
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on: the test program has threads.
        // SIGTERM, not SIGKILL: Xvfb then removes its lock file and socket.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127); // the parent ended before the line above
        // Out of the way first: with standard descriptors closed it may be one of them.
        const int extra = extraFd >= 0 ? ::fcntl(extraFd, F_DUPFD, 10) : -1;
        if (extraFd >= 0 && extra < 0)
            ::_exit(127);
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(127);
        if (extra >= 0 && (::dup2(extra, 3) < 0 || ::close(extra) != 0))
            ::_exit(127);
        // dup2 onto itself keeps close-on-exec.
        for (int fd = 0; fd <= (extra >= 0 ? 3 : 2); ++fd)
            ::fcntl(fd, F_SETFD, 0);
        ::execve(program.c_str(), argp.data(), envp.data());
        ::_exit(127);
    }
    const int error = errno;
    ::close(in);
    ::close(out);
    errno = error;
    return pid;
}

} // namespace

bool HaveProgram(const std::string& name)
{
    return !FindProgram(name).empty();
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& display, const std::string& logPath)
{
    return Spawn(argv, EnvironmentWith(display), logPath.empty() ? "/dev/null" : logPath, -1);
}

bool HasEnded(pid_t pid, int& status)
{
    int raw = 0;
    const pid_t r = ::waitpid(pid, &raw, WNOHANG);
    if (r == 0)
        return false;
    status = (r == pid && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    return true;
}

void StopProgram(pid_t pid)
{
    if (pid <= 0)
        return;
    int status = 0;
    if (HasEnded(pid, status))
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (HasEnded(pid, status))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

XvfbServer::XvfbServer(int width, int height)
{
    if (!HaveProgram("Xvfb")) {
        error_ = "Xvfb is not installed";
        return;
    }
    // The server writes the display number it took to this pipe once it accepts clients.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    const std::vector<std::string> args{"Xvfb",    "-displayfd", "3",   "-screen", "0",
                                        std::to_string(width) + "x" + std::to_string(height) + "x24",
                                        "-nolisten", "tcp", "-noreset"};
    pid_t pid = Spawn(args, EnvironmentWith({}), "/dev/null", fds[1]);
    const int error = errno;
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error_ = std::string("Xvfb would not start: ") + std::strerror(error);
        return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
        int status = 0;
        if (HasEnded(pid, status)) {
            pid = -1;
            break;
        }
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (pid < 0 || number.empty()) {
        StopProgram(pid);
        error_ = "Xvfb started but offered no display";
        return;
    }
    pid_ = pid;
    display_ = ":" + number;
}

XvfbServer::~XvfbServer()
{
    StopProgram(pid_);
}

} // namespace xtest
