#include "MackieDevice.h"

#include "MidiPortChoice.h"
#include "MidiPortTransport.h"
#include "UdpMidiTransport.h"


namespace zormackie {

namespace {

std::string UnitTitle(const std::string& name)
{
    return name == "main" ? "main unit" : "extender " + name.substr(3);
}

} // namespace

MackieDevice::MackieDevice(mirvasdk::kit::SurfaceHost& host, TransportFactory factory, Reporter reporter)
    : host_(host), core_(host, *this), factory_(factory ? std::move(factory) : TransportFactory(DefaultTransport)),
      reporter_(zormidi::MidiPortWatch::OrStderr(std::move(reporter)))
{
}

MackieDevice::~MackieDevice()
{
    Stop();
}

std::uint64_t MackieDevice::NowMs()
{
    return zormidi::MidiPortWatch::NowMs();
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
    // The feedback thread first: a unit may want feedback as soon as it connects.
    feedbackThread_.Start(0, [this] {
        std::lock_guard tick(tickMutex_);
        core_.Refresh(NowMs());
    });
    thread_.Start(kPortPollMs, [this, watches = std::vector<zormidi::MidiPortWatch>(transports_.size())]() mutable {
        PollUnits(watches);
    });
    running_ = true;
}

void MackieDevice::Stop()
{
    running_ = false;
    thread_.Stop();
    feedbackThread_.Stop();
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

mirvasdk::kit::TickResult MackieDevice::Tick()
{
    std::lock_guard tick(tickMutex_);
    // Idle until found otherwise: work that appears meanwhile then makes sure the host hears.
    hostIdle_ = true;
    if (!running_)
        return mirvasdk::kit::TickResult::kIdle;
    const std::uint64_t now = NowMs();
    core_.Tick(now);
    if (!core_.WantsTicks(now))
        return mirvasdk::kit::TickResult::kIdle;
    hostIdle_ = false;
    return mirvasdk::kit::TickResult::kWorked;
}

void MackieDevice::ResumeTicks()
{
    if (hostIdle_ && core_.WantsTicks(NowMs()) && hostIdle_.exchange(false)) {
        std::uint32_t count = 0;
        (void)host_.GetChannelCount(count);
    }
}

void MackieDevice::Send(std::size_t unit, const std::uint8_t* data, std::size_t size)
{
    // Called with the core's lock held; the list does not change while the thread runs.
    if (unit < transports_.size() && transports_[unit])
        transports_[unit]->Send(data, size);
}

void MackieDevice::FeedbackWanted()
{
    feedbackThread_.Wake();
}

void MackieDevice::PollUnits(std::vector<zormidi::MidiPortWatch>& watches)
{
    for (std::size_t i = 0; i < watches.size(); ++i) {
        if (!transports_[i])
            continue;
        std::string line;
        const auto change = watches[i].Poll(
            "Mackie surface " + UnitTitle(names_[i]), *transports_[i],
            [this, i](const std::uint8_t* data, std::size_t size) {
                core_.HandleInput(i, data, size, NowMs());
                ResumeTicks();
            },
            line);
        if (change == zormidi::MidiPortWatch::Change::None)
            continue;
        if (change == zormidi::MidiPortWatch::Change::Lost)
            core_.UnitDisconnected(i);
        if (change == zormidi::MidiPortWatch::Change::Connected) {
            core_.UnitConnected(i, NowMs(), transports_[i]->CableBytesPerSecond());
            const std::uint32_t pace = core_.GetPace(i);
            line += "; feedback " + (pace ? "paced at " + std::to_string(pace) + " bytes/s" : "not paced");
        }
        Report(i, line);
    }
    ResumeTicks();
}

} // namespace zormackie
