#pragma once

#include <zorcore/Executor.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace zorcontrolsurfacehost {

// Watches the thread that runs the registry: a beat posted to its event loop that does not run
// for kHeldSeconds means the thread is held. When it is held in a device's code, the device is
// named on stderr once per hold, and HeldIn tells which one (any thread), so that the
// application can still save and end on Ctrl-C.
class MainThreadWatch {
public:
    explicit MainThreadWatch(zorcore::ExecutorPtr mainExecutor);
    ~MainThreadWatch();
    MainThreadWatch(const MainThreadWatch&) = delete;
    MainThreadWatch& operator=(const MainThreadWatch&) = delete;

    // How devices are named, by module path (the registry's thread, whenever its list changes).
    void SetNames(std::map<std::string, std::string> names);
    // The device the thread has been held in since more than kHeldSeconds, as named; empty
    // while it runs its loop.
    std::string HeldIn() const;

    static constexpr int kHeldSeconds = 3;
    static constexpr int kBeatMs = 500;

private:
    void Run();

    zorcore::ExecutorPtr mainExecutor_;
    long mainThread_; // its kernel thread id
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool beatPending_ = false;
    std::chrono::steady_clock::time_point beatPosted_;
    std::string heldIn_;
    std::map<std::string, std::string> names_;
    std::thread thread_;
};

} // namespace zorcontrolsurfacehost
