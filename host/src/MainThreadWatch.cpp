#include "MainThreadWatch.h"

#include "DeviceCrashGuard.h"

#include <cstdio>
#include <unistd.h>
#include <memory>

namespace zorcontrolsurfacehost {

namespace {
// Beats still queued when the watch ends find it gone.
struct Alive {
    std::mutex mutex;
    MainThreadWatch* watch = nullptr;
};
} // namespace

MainThreadWatch::MainThreadWatch(zorcore::ExecutorPtr mainExecutor)
    : mainExecutor_(std::move(mainExecutor)), mainThread_(static_cast<long>(::gettid()))
{
    thread_ = std::thread([this] { Run(); });
}

MainThreadWatch::~MainThreadWatch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MainThreadWatch::SetNames(std::map<std::string, std::string> names)
{
    std::lock_guard lock(mutex_);
    names_ = std::move(names);
}

std::string MainThreadWatch::HeldIn() const
{
    std::lock_guard lock(mutex_);
    return heldIn_;
}

void MainThreadWatch::Run()
{
    const auto alive = std::make_shared<std::atomic<bool>>(true);
    bool reported = false;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(kBeatMs));
        if (stopping_)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (!beatPending_) {
            beatPending_ = true;
            beatPosted_ = now;
            reported = false;
            heldIn_.clear();
            lock.unlock();
            mainExecutor_->Post([this, alive] {
                if (!alive->load())
                    return;
                std::lock_guard beatLock(mutex_);
                beatPending_ = false;
                heldIn_.clear();
            });
            lock.lock();
            continue;
        }
        if (reported || now - beatPosted_ < std::chrono::seconds(kHeldSeconds))
            continue;
        lock.unlock();
        const std::string module = DeviceCrashGuard::ModuleRunningOn(mainThread_, 200);
        lock.lock();
        // Looked at once per hold: the look interrupts the thread's system calls.
        reported = true;
        if (module.empty() || !beatPending_)
            continue;
        const auto named = names_.find(module);
        heldIn_ = named != names_.end() ? named->second : module;
        const auto held = std::chrono::duration_cast<std::chrono::seconds>(now - beatPosted_).count();
        std::fprintf(stderr,
                     "zorcontrolsurfacehost: the main thread has been held for %lld s in a call into the control "
                     "surface %s (%s); running it in a process of its own keeps the application answering\n",
                     static_cast<long long>(held), heldIn_.c_str(), module.c_str());
        std::fflush(stderr);
    }
    alive->store(false);
}

} // namespace zorcontrolsurfacehost
