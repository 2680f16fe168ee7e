#include "MackieDevice.h"

#include "MidiPortChoice.h"
#include "MidiPortTransport.h"
#include "UdpMidiTransport.h"

#include <chrono>
#include <cstdio>

namespace zormackie {

namespace {

std::string UnitTitle(const std::string& name)
{
    return name == "main" ? "main unit" : "extender " + name.substr(3);
}

} // namespace

MackieDevice::MackieDevice(mirvasdk::kit::SurfaceHost& host, TransportFactory factory, Reporter reporter)
    : core_(host, *this), factory_(factory ? std::move(factory) : TransportFactory(DefaultTransport)),
      reporter_(reporter ? std::move(reporter)
                         : Reporter([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }))
{
}

MackieDevice::~MackieDevice()
{
    Stop();
}

std::uint64_t MackieDevice::NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::unique_ptr<zormidi::MidiTransport> MackieDevice::DefaultTransport(const MackieSettings::Unit& unit)
{
    if (unit.transport == MackieSettings::TransportKind::Udp)
        return std::make_unique<zormidi::UdpMidiTransport>(unit.local, unit.remote);
    // One client per unit, named so that the surface never takes its own ports for a unit.
    return std::make_unique<zormidi::MidiPortTransport>(unit.inPort, unit.outPort,
                                                         std::string(zormidi::kOwnClientPrefix) + " Mackie");
}

void MackieDevice::Start()
{
    Stop();
    std::lock_guard tick(tickMutex_);
    const MackieSettings settings = core_.GetSettings();
    for (const std::string& name : settings.order) {
        transports_.push_back(factory_(settings.UnitFor(name)));
        names_.push_back(name);
    }
    {
        std::lock_guard lock(statusMutex_);
        status_.assign(names_.size(), std::string());
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        feedbackWanted_ = false;
    }
    thread_ = std::thread([this] { Run(); });
    feedbackThread_ = std::thread([this] { RunFeedback(); });
    running_ = true;
}

void MackieDevice::Stop()
{
    running_ = false;
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        feedbackThread_.join();
    }
    std::lock_guard tick(tickMutex_);
    for (std::size_t i = 0; i < transports_.size(); ++i) {
        if (transports_[i])
            transports_[i]->Close();
        core_.UnitDisconnected(i);
    }
    transports_.clear();
    names_.clear();
}

void MackieDevice::Report(std::size_t unit, const std::string& line)
{
    {
        std::lock_guard lock(statusMutex_);
        if (unit < status_.size())
            status_[unit] = line;
    }
    reporter_(line);
}

std::vector<std::string> MackieDevice::Status() const
{
    std::lock_guard lock(statusMutex_);
    return status_;
}

void MackieDevice::Tick()
{
    std::lock_guard tick(tickMutex_);
    if (running_)
        core_.Tick(NowMs());
}

void MackieDevice::Send(std::size_t unit, const std::uint8_t* data, std::size_t size)
{
    // Called with the core's lock held; the list does not change while the thread runs.
    if (unit < transports_.size() && transports_[unit])
        transports_[unit]->Send(data, size);
}

void MackieDevice::FeedbackWanted()
{
    {
        std::lock_guard lock(mutex_);
        if (feedbackWanted_)
            return;
        feedbackWanted_ = true;
    }
    wake_.notify_all();
}

void MackieDevice::RunFeedback()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || feedbackWanted_; });
        if (stop_)
            return;
        feedbackWanted_ = false;
        lock.unlock();
        {
            std::lock_guard tick(tickMutex_);
            core_.Refresh(NowMs());
        }
        lock.lock();
    }
}

void MackieDevice::Run()
{
    const std::size_t count = transports_.size();
    std::vector<bool> open(count, false);
    std::vector<std::string> waitingFor(count);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        for (std::size_t i = 0; i < count; ++i) {
            zormidi::MidiTransport* transport = transports_[i].get();
            if (!transport)
                continue;
            const std::string title = "Mackie surface " + UnitTitle(names_[i]);
            if (open[i]) {
                if (transport->StillThere())
                    continue;
                transport->Close();
                core_.UnitDisconnected(i);
                open[i] = false;
                waitingFor[i] = "lost";
                Report(i, title + ": " + transport->Describe() + " went away; waiting for it");
                continue;
            }
            std::string reason;
            const bool opened = transport->Open(
                [this, i](const std::uint8_t* data, std::size_t size) { core_.HandleInput(i, data, size, NowMs()); },
                reason);
            if (opened) {
                open[i] = true;
                waitingFor[i].clear();
                core_.UnitConnected(i, NowMs(), transport->CableBytesPerSecond());
                const std::uint32_t pace = core_.GetPace(i);
                Report(i, title + ": connected on " + transport->Describe() + "; feedback " +
                              (pace ? "paced at " + std::to_string(pace) + " bytes/s" : "not paced"));
            } else if (waitingFor[i] != reason) {
                // Said once per reason, not once a second.
                waitingFor[i] = reason;
                Report(i, title + ": waiting for " + transport->Describe() + " (" + reason + ")");
            }
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(kPortPollMs), [this] { return stop_; });
    }
}

} // namespace zormackie
