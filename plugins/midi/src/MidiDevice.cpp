#include "MidiDevice.h"

#include "MidiPortChoice.h"
#include "MidiPortTransport.h"
#include "UdpMidiTransport.h"


namespace zormidisurface {

namespace {
constexpr const char* kTitle = "MIDI surface";
}

MidiDevice::MidiDevice(mirvasdk::kit::SurfaceHost& host, MidiMapLibrary maps, TransportFactory factory, Reporter reporter)
    : host_(host), core_(host, *this, std::move(maps)),
      factory_(factory ? std::move(factory) : TransportFactory(DefaultTransport)),
      reporter_(zormidi::MidiPortWatch::OrStderr(std::move(reporter)))
{
}

MidiDevice::~MidiDevice()
{
    Stop();
}

std::uint64_t MidiDevice::NowMs()
{
    return zormidi::MidiPortWatch::NowMs();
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
    thread_.Start(kPortPollMs, [this, watch = zormidi::MidiPortWatch()]() mutable { PollPort(watch); });
    running_ = true;
}

void MidiDevice::Stop()
{
    running_ = false;
    thread_.Stop();
    std::lock_guard tick(tickMutex_);
    if (transport_)
        transport_->Close();
    core_.Disconnected();
    transport_.reset();
}

mirvasdk::kit::TickResult MidiDevice::Tick()
{
    std::lock_guard tick(tickMutex_);
    // Idle until found otherwise: work that appears meanwhile then makes sure the host hears.
    hostIdle_ = true;
    if (!running_ || !core_.WantsTicks())
        return mirvasdk::kit::TickResult::kIdle;
    hostIdle_ = false;
    core_.Tick(NowMs());
    return mirvasdk::kit::TickResult::kWorked;
}

void MidiDevice::ResumeTicks()
{
    if (hostIdle_ && core_.WantsTicks() && hostIdle_.exchange(false)) {
        std::uint32_t count = 0;
        (void)host_.GetChannelCount(count);
    }
}

void MidiDevice::Send(const std::uint8_t* data, std::size_t size)
{
    if (transport_)
        transport_->Send(data, size);
}

void MidiDevice::PollPort(zormidi::MidiPortWatch& watch)
{
    if (!transport_)
        return;
    std::string line;
    const auto change = watch.Poll(
        kTitle, *transport_,
        [this](const std::uint8_t* data, std::size_t size) {
            core_.HandleInput(data, size, NowMs());
            ResumeTicks();
        },
        line);
    if (change == zormidi::MidiPortWatch::Change::Lost)
        core_.Disconnected();
    if (change == zormidi::MidiPortWatch::Change::Connected) {
        core_.Connected(NowMs());
        ResumeTicks();
    }
    if (change != zormidi::MidiPortWatch::Change::None)
        reporter_(line);
}

} // namespace zormidisurface
