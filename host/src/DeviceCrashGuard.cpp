#include "DeviceCrashGuard.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace zorcontrolsurfacehost {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFrames = 64;
constexpr std::size_t kPathMax = 4096;

std::atomic<int> gJournal{-1};
struct sigaction gPrevious[sizeof kFatalSignals / sizeof kFatalSignals[0]];
std::atomic<bool> gInstalled{false};

// Noted modules: appended under a lock, read by the handler without one up to the count.
struct NotedModule {
    const char* path;
    const char* id; // "identifier\tname"
};
constexpr std::size_t kMaxNoted = 4096;
NotedModule gNoted[kMaxNoted];
std::atomic<std::size_t> gNotedCount{0};
std::mutex gNoteMutex;

const char* IDOf(const char* path)
{
    const std::size_t count = gNotedCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(gNoted[i].path, path) == 0)
            return gNoted[i].id;
    return "";
}

// The sampling of another thread: one at a time.
std::mutex gSampleMutex;
int gSampleSignal = 0;
char gSampled[kPathMax];
std::atomic<bool> gSampleDone{false};

bool EndsWith(const char* text, const char* suffix)
{
    const std::size_t a = std::strlen(text), b = std::strlen(suffix);
    return a >= b && std::memcmp(text + a - b, suffix, b) == 0;
}

// The first plug-in module among this thread's frames, copied into out; false when none.
// backtrace and dladdr are not on the async-signal-safe list; both are primed at arming (the
// first backtrace loads its unwinder) and take no lock the crashing code could hold on glibc.
bool FindModule(char* out, std::size_t size)
{
    void* frames[kFrames];
    const int count = ::backtrace(frames, kFrames);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (::dladdr(frames[i], &info) && info.dli_fname && EndsWith(info.dli_fname, ".mcsrf")) {
            std::strncpy(out, info.dli_fname, size - 1);
            out[size - 1] = '\0';
            return true;
        }
    }
    return false;
}

void WriteAll(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, text, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        text += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

void OnFatal(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    char path[kPathMax];
    const int fd = gJournal.load();
    if (fd >= 0 && FindModule(path, sizeof path)) {
        char number[16];
        int n = 0;
        for (int value = signal; value > 0 && n < 15; value /= 10)
            number[n++] = static_cast<char>('0' + value % 10);
        char line[32];
        int at = 0;
        line[at++] = 'c';
        line[at++] = '\t';
        while (n > 0)
            line[at++] = number[--n];
        line[at++] = '\t';
        WriteAll(fd, line, static_cast<std::size_t>(at));
        WriteAll(fd, path, std::strlen(path));
        WriteAll(fd, "\t", 1);
        const char* id = IDOf(path);
        WriteAll(fd, id, std::strlen(id));
        WriteAll(fd, "\n", 1);
        (void)::fsync(fd);
        gJournal.store(-1); // one record: a crash inside the crash report adds nothing
    }
    errno = saved;
    // On as it would have gone: the earlier handler, or the default end (the faulting
    // instruction runs again and ends the process with this signal).
    std::size_t which = 0;
    while (kFatalSignals[which] != signal)
        ++which;
    const struct sigaction& previous = gPrevious[which];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    if (signal == SIGABRT || info->si_code <= 0)
        ::raise(signal); // sent, not raised by an instruction: nothing runs again
}

void OnSample(int)
{
    const int saved = errno;
    if (!FindModule(gSampled, sizeof gSampled))
        gSampled[0] = '\0';
    gSampleDone.store(true, std::memory_order_release);
    errno = saved;
}

void Install()
{
    if (gInstalled.exchange(true))
        return;
    char primer[kPathMax];
    (void)FindModule(primer, sizeof primer);
    // Crashes on an overflowed stack still find room to report.
    static std::vector<char> altStack(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    (void)::sigaltstack(&stack, nullptr);
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        struct sigaction action {};
        action.sa_sigaction = OnFatal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFatalSignals[i], &action, &gPrevious[i]);
    }
    gSampleSignal = SIGRTMIN + 5;
    struct sigaction sample {};
    sample.sa_handler = OnSample;
    sample.sa_flags = SA_RESTART;
    sigemptyset(&sample.sa_mask);
    ::sigaction(gSampleSignal, &sample, nullptr);
}

} // namespace

std::vector<DeviceCrashGuard::Crash> DeviceCrashGuard::TakeAndArm(const std::string& journalPath)
{
    std::vector<Crash> crashes;
    {
        std::ifstream in(journalPath);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string kind, path, id, name;
            int signal = 0;
            if (std::getline(fields, kind, '\t') && kind == "c" && fields >> signal && fields.get() == '\t' &&
                std::getline(fields, path, '\t') && !path.empty()) {
                std::getline(fields, id, '\t');
                std::getline(fields, name);
                crashes.push_back({path, id, name, signal});
            }
        }
    }
    const int fd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int old = gJournal.exchange(fd);
    if (old >= 0)
        ::close(old);
    Install();
    return crashes;
}

void DeviceCrashGuard::NoteModule(const std::string& modulePath, const std::string& id, const std::string& name)
{
    // One line a record, tab between fields: such texts cannot be told.
    const auto plain = [](const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; };
    if (modulePath.empty() || id.empty() || !plain(modulePath) || !plain(id) || !plain(name))
        return;
    std::lock_guard lock(gNoteMutex);
    const std::size_t count = gNotedCount.load(std::memory_order_relaxed);
    if (count >= kMaxNoted || *IDOf(modulePath.c_str()) != '\0')
        return;
    gNoted[count] = {::strdup(modulePath.c_str()), ::strdup((id + "\t" + name).c_str())}; // kept for the process's life
    gNotedCount.store(count + 1, std::memory_order_release);
}

std::string DeviceCrashGuard::ModuleRunningOn(long threadID, int waitMs)
{
    std::lock_guard lock(gSampleMutex);
    Install();
    gSampleDone.store(false);
    // By kernel id: a thread that ended is simply not found.
    if (::syscall(SYS_tgkill, ::getpid(), threadID, gSampleSignal) != 0)
        return {};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!gSampleDone.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return gSampled;
}

} // namespace zorcontrolsurfacehost
