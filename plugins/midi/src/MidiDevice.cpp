#include "MidiDevice.h"

#include "MidiPortChoice.h"
#include "MidiPortTransport.h"
#include "UdpMidiTransport.h"

#include <chrono>
#include <cstdio>

namespace zormidisurface {

namespace {
constexpr const char* kTitle = "MIDI surface";
}

MidiDevice::MidiDevice(mirvasdk::kit::SurfaceHost& host, MidiMapLibrary maps, TransportFactory factory, Reporter reporter)
    : core_(host, *this, std::move(maps)), factory_(factory ? std::move(factory) : TransportFactory(DefaultTransport)),
      reporter_(reporter ? std::move(reporter)
                         : Reporter([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }))
{
}

MidiDevice::~MidiDevice()
{
    Stop();
}

std::uint64_t MidiDevice::NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::unique_ptr<zormidi::MidiTransport> MidiDevice::DefaultTransport(const MidiSettings& settings)
{
    if (settings.transport == MidiSettings::TransportKind::Udp)
        return std::make_unique<zormidi::UdpMidiTransport>(settings.local, settings.remote);
    return std::make_unique<zormidi::MidiPortTransport>(settings.inPort, settings.outPort,
                                                         std::string(zormidi::kOwnClientPrefix) + " MIDI");
}

void MidiDevice::Start()
{
    Stop();
    std::lock_guard tick(tickMutex_);
    transport_ = factory_(core_.GetSettings());
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
    running_ = true;
}

void MidiDevice::Stop()
{
    running_ = false;
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    std::lock_guard tick(tickMutex_);
    if (transport_)
        transport_->Close();
    core_.Disconnected();
    transport_.reset();
}

void MidiDevice::Tick()
{
    std::lock_guard tick(tickMutex_);
    if (running_)
        core_.Tick(NowMs());
}

void MidiDevice::Send(const std::uint8_t* data, std::size_t size)
{
    if (transport_)
        transport_->Send(data, size);
}

void MidiDevice::Run()
{
    bool open = false;
    std::string waitingFor;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        if (transport_) {
            if (open) {
                if (!transport_->StillThere()) {
                    transport_->Close();
                    core_.Disconnected();
                    open = false;
                    waitingFor = "lost";
                    reporter_(std::string(kTitle) + ": " + transport_->Describe() + " went away; waiting for it");
                }
            } else {
                std::string reason;
                if (transport_->Open([this](const std::uint8_t* data,
                                            std::size_t size) { core_.HandleInput(data, size, NowMs()); },
                                     reason)) {
                    open = true;
                    waitingFor.clear();
                    core_.Connected(NowMs());
                    reporter_(std::string(kTitle) + ": connected on " + transport_->Describe());
                } else if (waitingFor != reason) {
                    waitingFor = reason;
                    reporter_(std::string(kTitle) + ": waiting for " + transport_->Describe() + " (" + reason + ")");
                }
            }
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(kPortPollMs), [this] { return stop_; });
    }
}

} // namespace zormidisurface
