#include "ProjectModel.h"

#include "RefCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace zorrefapp {

namespace {

constexpr double kWindSpeed = ZORREFAPP_WIND_SPEED;
constexpr double kJogFrame = 1.0 / ProjectModel::kFramesPerSecond;
constexpr int kMaxShuttle = 4;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ProjectModel::ProjectModel(Clock clock, std::uint32_t channelCount)
    : clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      channelCount_(std::clamp<std::uint32_t>(channelCount, 1, kMaxChannelCount))
{
    static const char* const kNames[] = {"Dialog 1", "Dialog 2",  "Ambience",   "Foley",
                                         "Music L/R", "Effects", "Voice Over", "Room Tone"};
    for (std::uint32_t i = 0; i < channelCount_; ++i) {
        ChannelSnapshot channel;
        channel.id = kFirstChannelID + i;
        channel.name = i < std::size(kNames) ? kNames[i] : "Track " + std::to_string(i + 1);
        // The fixed eight have two stereo channels; the generated ones every fourth.
        channel.numChannels = i == 4 || i == 5 || (i >= std::size(kNames) && i % 4 == 3) ? 2 : 1;
        channel.panType = channel.numChannels == 2 ? ZORREFAPP_PAN_STEREO : ZORREFAPP_PAN_MONO;
        channels_.push_back(channel);
    }
    ChannelSnapshot master;
    master.id = kMasterID;
    master.name = "Master";
    master.numChannels = 2;
    master.panType = ZORREFAPP_PAN_STEREO;
    master.fader = 0.8f;
    channels_.push_back(master);
    markers_ = {{"Intro", 0.0}, {"Verse", 12.0}, {"Chorus", 28.0}, {"Bridge", 44.0}, {"Outro", 60.0}};
    anchorTime_ = Now();
}

void ProjectModel::SetChangeHandler(ChangeHandler handler)
{
    handler_ = std::move(handler);
}

double ProjectModel::Now() const
{
    return clock_();
}

double ProjectModel::SpeedLocked() const
{
    if (transport_.rewinding)
        return -kWindSpeed;
    if (transport_.forwarding)
        return kWindSpeed;
    if (shuttle_ != 0)
        return shuttle_ * std::abs(shuttle_) * 0.5; // 0.5, 2, 4.5, 8 times speed
    return transport_.playing && !transport_.paused ? 1.0 : 0.0;
}

double ProjectModel::PositionLocked(double now) const
{
    double position = anchorPosition_ + (now - anchorTime_) * SpeedLocked();
    if (transport_.cycle && SpeedLocked() > 0 && markers_.size() >= 3) {
        const double start = markers_[1].position, end = markers_[2].position;
        if (anchorPosition_ < end && position >= end && end > start)
            position = start + std::fmod(position - start, end - start);
    }
    return std::max(0.0, position);
}

void ProjectModel::AnchorLocked()
{
    const double now = Now();
    anchorPosition_ = PositionLocked(now);
    anchorTime_ = now;
}

void ProjectModel::SetPositionLocked(double seconds)
{
    anchorPosition_ = std::max(0.0, seconds);
    anchorTime_ = Now();
}

void ProjectModel::Notify(Change change) const
{
    if (handler_)
        handler_(change);
}

void ProjectModel::UpdateTransport(const std::function<void()>& change)
{
    {
        std::lock_guard lock(mutex_);
        AnchorLocked();
        change();
    }
    Notify(Change::Transport);
}

void ProjectModel::Play()
{
    UpdateTransport([&] {
        transport_.playing = true;
        transport_.paused = transport_.rewinding = transport_.forwarding = false;
        shuttle_ = 0;
    });
}

void ProjectModel::Stop()
{
    UpdateTransport([&] {
        transport_.playing = transport_.recording = transport_.paused = false;
        transport_.rewinding = transport_.forwarding = false;
        shuttle_ = 0;
    });
}

// Arms or disarms recording; the transport keeps its motion, so Play then records.
void ProjectModel::Record()
{
    UpdateTransport([&] { transport_.recording = !transport_.recording; });
}

void ProjectModel::Pause()
{
    UpdateTransport([&] {
        if (transport_.playing)
            transport_.paused = !transport_.paused;
    });
}

void ProjectModel::ToggleCycle()
{
    UpdateTransport([&] { transport_.cycle = !transport_.cycle; });
}

void ProjectModel::BeginRewind()
{
    UpdateTransport([&] {
        transport_.rewinding = true;
        transport_.forwarding = false;
    });
}

void ProjectModel::EndRewind()
{
    UpdateTransport([&] { transport_.rewinding = false; });
}

void ProjectModel::BeginForward()
{
    UpdateTransport([&] {
        transport_.forwarding = true;
        transport_.rewinding = false;
    });
}

void ProjectModel::EndForward()
{
    UpdateTransport([&] { transport_.forwarding = false; });
}

void ProjectModel::GotoStart()
{
    {
        std::lock_guard lock(mutex_);
        SetPositionLocked(0);
    }
    Notify(Change::Transport);
}

void ProjectModel::GotoNext()
{
    {
        std::lock_guard lock(mutex_);
        const double position = PositionLocked(Now());
        for (const Marker& marker : markers_) {
            if (marker.position > position + 1e-6) {
                SetPositionLocked(marker.position);
                break;
            }
        }
    }
    Notify(Change::Transport);
}

void ProjectModel::GotoPrevious()
{
    {
        std::lock_guard lock(mutex_);
        // Half a second of grace, so that a second press goes further back.
        const double position = PositionLocked(Now()) - 0.5;
        double target = 0;
        for (const Marker& marker : markers_)
            if (marker.position < position)
                target = marker.position;
        SetPositionLocked(target);
    }
    Notify(Change::Transport);
}

void ProjectModel::Shuttle(int direction)
{
    UpdateTransport([&] {
        shuttle_ = direction == 0 ? 0 : std::clamp(shuttle_ + (direction > 0 ? 1 : -1), -kMaxShuttle, kMaxShuttle);
    });
}

void ProjectModel::Jog(float steps)
{
    if (!std::isfinite(steps))
        return;
    {
        std::lock_guard lock(mutex_);
        SetPositionLocked(PositionLocked(Now()) + static_cast<double>(steps) * kJogFrame);
    }
    Notify(Change::Transport);
}

TransportSnapshot ProjectModel::GetTransport() const
{
    std::lock_guard lock(mutex_);
    TransportSnapshot snapshot = transport_;
    snapshot.position = PositionLocked(Now());
    return snapshot;
}

std::string ProjectModel::FormatTimecode(double seconds)
{
    const long long frames = static_cast<long long>(std::floor(std::max(0.0, seconds) * kFramesPerSecond + 1e-9));
    const long long totalSeconds = frames / kFramesPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", totalSeconds / 3600, (totalSeconds / 60) % 60,
                  totalSeconds % 60, frames % kFramesPerSecond);
    return text;
}

std::string ProjectModel::GetTimecode() const
{
    return FormatTimecode(GetTransport().position);
}

bool ProjectModel::ChannelIDForIndex(std::uint32_t index, std::uint32_t& id) const
{
    if (index >= channelCount_)
        return false;
    id = kFirstChannelID + index;
    return true;
}

bool ProjectModel::IndexForChannelID(std::uint32_t id, std::uint32_t& index) const
{
    if (id < kFirstChannelID || id - kFirstChannelID >= channelCount_)
        return false;
    index = id - kFirstChannelID;
    return true;
}

ChannelSnapshot* ProjectModel::FindLocked(std::uint32_t id)
{
    for (ChannelSnapshot& channel : channels_)
        if (channel.id == id)
            return &channel;
    return nullptr;
}

const ChannelSnapshot* ProjectModel::FindLocked(std::uint32_t id) const
{
    return const_cast<ProjectModel*>(this)->FindLocked(id);
}

bool ProjectModel::GetChannel(std::uint32_t id, ChannelSnapshot& out) const
{
    std::lock_guard lock(mutex_);
    const ChannelSnapshot* channel = FindLocked(id);
    if (!channel)
        return false;
    out = *channel;
    return true;
}

std::vector<ChannelSnapshot> ProjectModel::GetChannels() const
{
    std::lock_guard lock(mutex_);
    return channels_;
}

bool ProjectModel::SetFader(std::uint32_t id, float value)
{
    if (!std::isfinite(value))
        return false;
    {
        std::lock_guard lock(mutex_);
        ChannelSnapshot* channel = FindLocked(id);
        if (!channel)
            return false;
        channel->fader = std::clamp(value, 0.f, 1.f);
    }
    Notify(Change::Mixer);
    return true;
}

bool ProjectModel::SetState(std::uint32_t id, ChannelState state, bool value)
{
    {
        std::lock_guard lock(mutex_);
        ChannelSnapshot* channel = FindLocked(id);
        if (!channel)
            return false;
        switch (state) {
        case ChannelState::Mute: channel->mute = value; break;
        case ChannelState::Solo: channel->solo = value; break;
        case ChannelState::RecordArm: channel->recordArm = value; break;
        default: return false;
        }
    }
    Notify(Change::Mixer);
    return true;
}

bool ProjectModel::GetState(std::uint32_t id, ChannelState state, bool& value) const
{
    std::lock_guard lock(mutex_);
    const ChannelSnapshot* channel = FindLocked(id);
    if (!channel)
        return false;
    switch (state) {
    case ChannelState::Mute: value = channel->mute; return true;
    case ChannelState::Solo: value = channel->solo; return true;
    case ChannelState::RecordArm: value = channel->recordArm; return true;
    }
    return false;
}

bool ProjectModel::AnySolo() const
{
    std::lock_guard lock(mutex_);
    return std::any_of(channels_.begin(), channels_.end(), [](const ChannelSnapshot& c) { return c.solo; });
}

bool ProjectModel::Select(std::uint32_t id)
{
    {
        std::lock_guard lock(mutex_);
        if (!FindLocked(id))
            return false;
        selected_ = id;
    }
    Notify(Change::Selection);
    return true;
}

void ProjectModel::SelectRelative(int steps)
{
    {
        std::lock_guard lock(mutex_);
        std::uint32_t index = 0;
        if (!IndexForChannelID(selected_, index))
            index = 0;
        const int next = std::clamp(static_cast<int>(index) + steps, 0, static_cast<int>(channelCount_) - 1);
        selected_ = kFirstChannelID + static_cast<std::uint32_t>(next);
    }
    Notify(Change::Selection);
}

std::uint32_t ProjectModel::GetSelected() const
{
    std::lock_guard lock(mutex_);
    return selected_;
}

bool ProjectModel::GetMeters(std::uint32_t id, std::uint32_t count, float* out) const
{
    std::lock_guard lock(mutex_);
    const ChannelSnapshot* channel = FindLocked(id);
    if (!channel || !out || count > channel->numChannels)
        return false;
    const double now = Now();
    const bool anySolo =
        std::any_of(channels_.begin(), channels_.end(), [](const ChannelSnapshot& c) { return c.solo; });
    const bool audible = transport_.playing && !transport_.paused && !channel->mute &&
                         (!anySolo || channel->solo || channel->id == kMasterID);
    // A synthetic programme: each channel and side swings at its own slow rate.
    for (std::uint32_t side = 0; side < count; ++side) {
        const double rate = 0.7 + 0.13 * (channel->id % 16) + 0.31 * side;
        const double level = 0.55 + 0.45 * std::sin(now * rate * 6.2831853);
        out[side] = audible ? static_cast<float>(level * channel->fader) : 0.f;
    }
    return true;
}

bool ProjectModel::HasComponent(const ChannelSnapshot& channel, std::uint32_t component)
{
    if (component == ZORREFAPP_COMPONENT_EQ || component == ZORREFAPP_COMPONENT_PAN)
        return true;
    // The master sends nowhere.
    return (component == ZORREFAPP_COMPONENT_SEND_1 || component == ZORREFAPP_COMPONENT_SEND_2) &&
           channel.id != kMasterID;
}

std::string ProjectModel::ComponentName(const ChannelSnapshot& channel, std::uint32_t component)
{
    if (!HasComponent(channel, component))
        return std::string();
    switch (component) {
    case ZORREFAPP_COMPONENT_EQ: return "Channel EQ";
    case ZORREFAPP_COMPONENT_PAN: return channel.panType == ZORREFAPP_PAN_STEREO ? "Balance" : "Pan";
    default: return "Send " + std::to_string(component - ZORREFAPP_COMPONENT_SEND_1 + 1);
    }
}

std::uint32_t ProjectModel::ParameterCount(std::uint32_t component)
{
    switch (component) {
    case ZORREFAPP_COMPONENT_EQ: return kParameterCount;
    case ZORREFAPP_COMPONENT_PAN: return ZORREFAPP_PAN_PARAMETER_COUNT;
    case ZORREFAPP_COMPONENT_SEND_1:
    case ZORREFAPP_COMPONENT_SEND_2: return ZORREFAPP_SEND_PARAMETER_COUNT;
    default: return 0;
    }
}

std::string ProjectModel::ParameterName(std::uint32_t component, std::uint32_t parameter)
{
    static const char* const kEq[kParameterCount] = {"Low Gain", "Mid Gain", "High Gain"};
    if (parameter >= ParameterCount(component))
        return std::string();
    if (component == ZORREFAPP_COMPONENT_EQ)
        return kEq[parameter];
    if (component == ZORREFAPP_COMPONENT_PAN)
        return "Position";
    return parameter == ZORREFAPP_SEND_PARAMETER_LEVEL ? "Level" : "On";
}

bool ProjectModel::ParameterValue(const ChannelSnapshot& channel, std::uint32_t component, std::uint32_t parameter,
                                  float& value)
{
    if (!HasComponent(channel, component) || parameter >= ParameterCount(component))
        return false;
    if (component == ZORREFAPP_COMPONENT_EQ)
        value = channel.eq[parameter];
    else if (component == ZORREFAPP_COMPONENT_PAN)
        value = channel.pan;
    else if (const std::uint32_t send = component - ZORREFAPP_COMPONENT_SEND_1; parameter == ZORREFAPP_SEND_PARAMETER_LEVEL)
        value = channel.sendLevel[send];
    else
        value = channel.sendOn[send] ? 1.f : 0.f;
    return true;
}

std::string ProjectModel::ParameterDisplay(const ChannelSnapshot& channel, std::uint32_t component,
                                           std::uint32_t parameter)
{
    float value = 0;
    if (!ParameterValue(channel, component, parameter, value))
        return std::string();
    char text[32];
    if (component == ZORREFAPP_COMPONENT_EQ) {
        std::snprintf(text, sizeof text, "%+.1f dB", (value - 0.5f) * 24.f);
    } else if (component == ZORREFAPP_COMPONENT_PAN) {
        const long percent = std::lround((value - 0.5f) * 200.f);
        if (percent == 0)
            std::snprintf(text, sizeof text, "C");
        else
            std::snprintf(text, sizeof text, "%c%ld", percent < 0 ? 'L' : 'R', std::labs(percent));
    } else if (parameter == ZORREFAPP_SEND_PARAMETER_ON) {
        std::snprintf(text, sizeof text, "%s", value >= 0.5f ? "On" : "Off");
    } else {
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    }
    return text;
}

bool ProjectModel::SetParameter(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value)
{
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, 0.f, 1.f);
    {
        std::lock_guard lock(mutex_);
        ChannelSnapshot* channel = FindLocked(id);
        if (!channel || !HasComponent(*channel, component) || parameter >= ParameterCount(component))
            return false;
        if (component == ZORREFAPP_COMPONENT_EQ)
            channel->eq[parameter] = value;
        else if (component == ZORREFAPP_COMPONENT_PAN)
            channel->pan = value;
        else if (const std::uint32_t send = component - ZORREFAPP_COMPONENT_SEND_1;
                 parameter == ZORREFAPP_SEND_PARAMETER_LEVEL)
            channel->sendLevel[send] = value;
        else
            channel->sendOn[send] = value >= 0.5f;
    }
    Notify(Change::Mixer);
    return true;
}

bool ProjectModel::SetComponentBypass(std::uint32_t id, std::uint32_t component, bool bypass)
{
    {
        std::lock_guard lock(mutex_);
        ChannelSnapshot* channel = FindLocked(id);
        if (!channel || !HasComponent(*channel, component) || component == ZORREFAPP_COMPONENT_PAN)
            return false;
        if (component == ZORREFAPP_COMPONENT_EQ)
            channel->eqBypass = bypass;
        else
            channel->sendOn[component - ZORREFAPP_COMPONENT_SEND_1] = !bypass;
    }
    Notify(Change::Mixer);
    return true;
}

bool ProjectModel::ComponentBypass(const ChannelSnapshot& channel, std::uint32_t component, bool& bypass)
{
    if (!HasComponent(channel, component) || component == ZORREFAPP_COMPONENT_PAN)
        return false;
    bypass = component == ZORREFAPP_COMPONENT_EQ ? channel.eqBypass
                                                 : !channel.sendOn[component - ZORREFAPP_COMPONENT_SEND_1];
    return true;
}

bool ProjectModel::SetEqShown(std::uint32_t id, bool shown)
{
    std::lock_guard lock(mutex_);
    ChannelSnapshot* channel = FindLocked(id);
    if (!channel)
        return false;
    channel->eqShown = shown;
    return true;
}

bool ProjectModel::SetAutomationMode(std::uint32_t id, std::uint32_t mode)
{
    std::lock_guard lock(mutex_);
    ChannelSnapshot* channel = FindLocked(id);
    if (!channel || mode > 3)
        return false;
    channel->automationMode = mode;
    return true;
}

std::uint32_t ProjectModel::GetMarkerCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(markers_.size());
}

bool ProjectModel::GetMarkerName(std::uint32_t index, std::string& name) const
{
    std::lock_guard lock(mutex_);
    if (index >= markers_.size())
        return false;
    name = markers_[index].name;
    return true;
}

std::string ProjectModel::MarkerAtPlayhead() const
{
    std::lock_guard lock(mutex_);
    // The grace of a microsecond: a jump to a marker lands on it, not just before.
    const double position = PositionLocked(Now()) + 1e-6;
    std::string name;
    for (const Marker& marker : markers_)
        if (marker.position <= position)
            name = marker.name;
    return name;
}

bool ProjectModel::GotoMarker(std::uint32_t index)
{
    {
        std::lock_guard lock(mutex_);
        if (index >= markers_.size())
            return false;
        SetPositionLocked(markers_[index].position);
    }
    Notify(Change::Transport);
    return true;
}

bool ProjectModel::ExecuteCommand(const std::string& commandID)
{
    const std::vector<RefCommand>& commands = RefCommandList();
    if (std::none_of(commands.begin(), commands.end(),
                     [&](const RefCommand& c) { return c.commandID == commandID; }))
        return false;
    {
        std::lock_guard lock(mutex_);
        lastCommand_ = commandID;
    }
    const std::uint32_t selected = GetSelected();
    auto toggle = [&](ChannelState state) {
        bool value = false;
        if (GetState(selected, state, value))
            SetState(selected, state, !value);
    };
    if (commandID == "transport.play") Play();
    else if (commandID == "transport.stop") Stop();
    else if (commandID == "transport.record") Record();
    else if (commandID == "transport.pause") Pause();
    else if (commandID == "transport.gotoStart") GotoStart();
    else if (commandID == "transport.gotoEnd") GotoMarker(GetMarkerCount() - 1);
    else if (commandID == "transport.toggleCycle") ToggleCycle();
    else if (commandID == "transport.nextMarker") GotoNext();
    else if (commandID == "transport.prevMarker") GotoPrevious();
    else if (commandID == "transport.nudgeForward") Jog(kFramesPerSecond);
    else if (commandID == "transport.nudgeBack") Jog(-kFramesPerSecond);
    else if (commandID == "marker.add" || commandID == "marker.removeLast") {
        {
            std::lock_guard lock(mutex_);
            if (commandID == "marker.add") {
                const double at = PositionLocked(Now());
                markers_.push_back({"Marker " + std::to_string(markers_.size() + 1), at});
                std::stable_sort(markers_.begin(), markers_.end(),
                                 [](const Marker& a, const Marker& b) { return a.position < b.position; });
            } else if (markers_.size() > 1) {
                markers_.pop_back();
            }
        }
        Notify(Change::Markers);
    }
    else if (commandID == "mixer.muteSelected") toggle(ChannelState::Mute);
    else if (commandID == "mixer.soloSelected") toggle(ChannelState::Solo);
    else if (commandID == "mixer.armSelected") toggle(ChannelState::RecordArm);
    else if (commandID == "mixer.clearSolo" || commandID == "mixer.clearMute" || commandID == "mixer.resetFaders") {
        {
            std::lock_guard lock(mutex_);
            for (ChannelSnapshot& channel : channels_) {
                if (commandID == "mixer.clearSolo") channel.solo = false;
                else if (commandID == "mixer.clearMute") channel.mute = false;
                else channel.fader = 0.75f;
            }
        }
        Notify(Change::Mixer);
    }
    else if (commandID == "mixer.selectNext") SelectRelative(1);
    else if (commandID == "mixer.selectPrevious") SelectRelative(-1);
    else if (commandID == "mixer.bypassEffect") {
        ChannelSnapshot channel;
        if (GetChannel(selected, channel))
            SetComponentBypass(selected, ZORREFAPP_COMPONENT_EQ, !channel.eqBypass);
    }
    // Edit, view and file commands have nothing to act on in the simulation; they are
    // recorded as the last command run.
    return true;
}

std::string ProjectModel::GetLastCommand() const
{
    std::lock_guard lock(mutex_);
    return lastCommand_;
}

} // namespace zorrefapp
