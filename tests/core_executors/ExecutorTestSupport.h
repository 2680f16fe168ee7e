#pragma once

#include <zorcore/Executor.h>
#include <zorcore/RefCounted.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <thread>

namespace executortest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A counted object that records when and where it died.
class Tracked : public zorcore::RefCountedObject {
public:
    struct Record {
        std::atomic<bool> destroyed{false};
        std::mutex mutex;
        std::thread::id destroyedOn;
    };

    explicit Tracked(Record& record) : record_(record) {}
    ~Tracked() override
    {
        {
            std::lock_guard lock(record_.mutex);
            record_.destroyedOn = std::this_thread::get_id();
        }
        record_.destroyed.store(true);
    }

private:
    Record& record_;
};

// Waits (generously) for a condition met on other threads.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs the calling thread's loop until the condition holds.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        zorcore::EventLoop::Current().RunOneFor(10ms);
    }
    return true;
}

inline int ThreadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

} // namespace executortest
