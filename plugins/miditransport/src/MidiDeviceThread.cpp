#include "MidiDeviceThread.h"

#include <chrono>

namespace zormidi {

MidiDeviceThread::~MidiDeviceThread()
{
    Stop();
}

void MidiDeviceThread::Start(std::uint64_t periodMs, std::function<void()> work)
{
    Stop();
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        woken_ = false;
    }
    thread_ = std::thread([this, periodMs, work = std::move(work)] { Run(periodMs, work); });
}

void MidiDeviceThread::Wake()
{
    {
        std::lock_guard lock(mutex_);
        if (woken_)
            return;
        woken_ = true;
    }
    wake_.notify_all();
}

void MidiDeviceThread::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MidiDeviceThread::Run(std::uint64_t periodMs, const std::function<void()>& work)
{
    const auto due = [this] { return stop_ || woken_; };
    std::unique_lock lock(mutex_);
    while (true) {
        if (periodMs == 0)
            wake_.wait(lock, due);
        if (stop_)
            return;
        woken_ = false;
        lock.unlock();
        work();
        lock.lock();
        if (periodMs != 0)
            wake_.wait_for(lock, std::chrono::milliseconds(periodMs), due);
    }
}

} // namespace zormidi
