#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zormidi {

// One thread of a MIDI device: runs its work whenever woken and, with a period, also at once
// when it starts and again each period after the last run (how a device looks for its ports).
class MidiDeviceThread {
public:
    MidiDeviceThread() = default;
    MidiDeviceThread(const MidiDeviceThread&) = delete;
    MidiDeviceThread& operator=(const MidiDeviceThread&) = delete;
    ~MidiDeviceThread();

    // periodMs 0: only when woken. A started thread is stopped first; wakes before Start are
    // forgotten.
    void Start(std::uint64_t periodMs, std::function<void()> work);
    // The work runs once more soon; wakes while it waits count once. Any thread.
    void Wake();
    // Returns once the thread is gone (after the run in progress); stopping a stopped thread
    // does nothing. Never from the work itself.
    void Stop();

private:
    void Run(std::uint64_t periodMs, const std::function<void()>& work);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // under mutex_
    bool woken_ = false; // under mutex_
    std::thread thread_;
};

} // namespace zormidi
