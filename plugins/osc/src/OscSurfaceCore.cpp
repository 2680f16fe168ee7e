#include "OscSurfaceCore.h"

#include "OscFeedbackBits.h"
#include "OscGainLaw.h"

#include <zorrefapp/RefAppProfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace zorosc {

namespace {

constexpr std::size_t kMaxPathLength = 256;
constexpr int kMaxBundleDepth = 4;
constexpr std::uint32_t kMaxChannelsWalked = 4096;
constexpr float kTrimRangeDB = 20.0f;
constexpr float kPanCentre = 0.5f;
constexpr float kDeltaRangeDB = 200.0f;
// The convention's jog unit: a fifth of a second; with crawl, one frame.
constexpr double kJogUnitSeconds = 0.2;

std::uint32_t ReadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

const char* LampPath(mirvasdk::kit::TransportLamp lamp)
{
    switch (lamp) {
    case mirvasdk::kit::TransportLamp::Stop: return "/transport_stop";
    case mirvasdk::kit::TransportLamp::Play: return "/transport_play";
    case mirvasdk::kit::TransportLamp::Record: return "/rec_enable_toggle";
    case mirvasdk::kit::TransportLamp::Rewind: return "/rewind";
    case mirvasdk::kit::TransportLamp::Forward: return "/ffwd";
    case mirvasdk::kit::TransportLamp::Cycle: return "/loop_toggle";
    case mirvasdk::kit::TransportLamp::Pause: return "/transport_pause";
    case mirvasdk::kit::TransportLamp::Count: break;
    }
    return nullptr;
}

enum class StripControl { Fader, Gain, DbDelta, Trim, Pan, Mute, Solo, Rec, Select };

std::optional<StripControl> StripControlFor(const std::string& name)
{
    static const std::map<std::string, StripControl> kControls = {
        {"fader", StripControl::Fader},       {"gain", StripControl::Gain},
        {"db_delta", StripControl::DbDelta},
        {"trimdB", StripControl::Trim},       {"pan_stereo_position", StripControl::Pan},
        {"mute", StripControl::Mute},         {"solo", StripControl::Solo},
        {"recenable", StripControl::Rec},     {"select", StripControl::Select},
    };
    const auto it = kControls.find(name);
    return it == kControls.end() ? std::nullopt : std::optional<StripControl>(it->second);
}

bool IsLevel(StripControl control)
{
    return control == StripControl::Fader || control == StripControl::Gain || control == StripControl::DbDelta;
}

std::optional<OscChannelState> StateFor(StripControl control)
{
    switch (control) {
    case StripControl::Mute: return OscChannelState::Mute;
    case StripControl::Solo: return OscChannelState::Solo;
    case StripControl::Rec: return OscChannelState::RecordArm;
    default: return std::nullopt;
    }
}

// The control's value as the client sent it, checked against the control's range.
std::optional<double> ControlValue(StripControl control, const OscArgs& m, int i)
{
    const std::optional<double> v = m.Number(i);
    if (!v)
        return std::nullopt;
    switch (control) {
    case StripControl::Fader:
    case StripControl::Pan:
        if (*v < 0.0 || *v > 1.0)
            return std::nullopt;
        break;
    case StripControl::Gain:
        if (*v > 1000.0 || *v < -1000.0)
            return std::nullopt;
        break;
    case StripControl::Trim:
        if (*v < -kTrimRangeDB || *v > kTrimRangeDB)
            return std::nullopt;
        break;
    case StripControl::DbDelta:
        if (std::fabs(*v) > kDeltaRangeDB)
            return std::nullopt;
        break;
    default: break;
    }
    return v;
}

// EchoSelect's control for a write to one of the selected channel's sends.
constexpr int kEchoSelectSends = -1;

// A send's value as /strip/send/... and /select/send_... carry it: gain in dB, fader a
// position 0..1, enable any number (0 off).
std::optional<double> SendValue(const std::string& what, const OscArgs& m, int i)
{
    const std::optional<double> v = m.Number(i);
    if (!v)
        return std::nullopt;
    if (what == "gain")
        return std::fabs(*v) <= 1000.0 ? v : std::nullopt;
    if (what == "fader")
        return *v >= 0.0 && *v <= 1.0 ? v : std::nullopt;
    if (what == "enable")
        return v;
    return std::nullopt;
}

// /set_surface's arguments in order, each also an address of its own (/set_surface/feedback).
struct SurfaceField {
    const char* name;
    std::uint32_t limit;
};
constexpr SurfaceField kSurfaceFields[] = {
    {"bank_size", 0xFFFFFFFFu}, {"strip_types", 0xFFFFFFFFu}, {"feedback", 0xFFFFFFFFu}, {"gainmode", 3},
    {"send_page_size", 0xFFFFu}, {"plugin_page_size", 0xFFFFu}, {"port", 65535},
};
constexpr std::size_t kSurfaceFieldCount = std::size(kSurfaceFields);

} // namespace

OscSurfaceCore::OscSurfaceCore(mirvasdk::kit::SurfaceHost& host, OscFeedbackSink& sink) : host_(host), writer_(sink, settings_)
{
    OscPeer::ParseAddress(settings_.listen, listenAddress_.address);
    AddAddresses();
}

// Every address the surface answers, one row each; the families under /strip/, /master/ and
// /select/ by their prefix, their handler reading the rest.
void OscSurfaceCore::AddAddresses()
{
    OscAddressTable& t = table_;
    using A = mirvasdk::kit::TransportAction;
    t.Add("/transport_play", [this](const Call& c) { return PressTransport(c.args, A::Play); });
    t.Add("/transport_stop", [this](const Call& c) { return PressTransport(c.args, A::Stop); });
    t.Add("/rec_enable_toggle", [this](const Call& c) { return PressTransport(c.args, A::Record); });
    t.Add("/goto_start", [this](const Call& c) { return PressTransport(c.args, A::GotoStart); });
    t.Add("/loop_toggle", [this](const Call& c) { return PressTransport(c.args, A::ToggleCycle); });
    t.Add("/next_marker", [this](const Call& c) { return PressTransport(c.args, A::GotoNext); });
    t.Add("/prev_marker", [this](const Call& c) { return PressTransport(c.args, A::GotoPrevious); });
    t.Add("/toggle_roll", [this](const Call& c) { return ToggleRoll(c.args); });
    t.Add("/ffwd", [this](const Call& c) { return Wind(c.args, true); });
    t.Add("/rewind", [this](const Call& c) { return Wind(c.args, false); });
    t.Add("/set_transport_speed", [this](const Call& c) { return SetTransportSpeed(c.args); });
    t.Add("/transport_speed", [this](const Call& c) {
        std::lock_guard lock(mutex_);
        writer_.Send(*c.client, "/transport_speed", {SpeedLocked()});
        return true;
    });
    t.Add("/locate", [this](const Call& c) { return Locate(c.args); });
    t.Add("/transport_frame", [this](const Call& c) {
        double position = 0;
        return !host_.GetPositionSeconds(position) ||
               Reply(c.client, "/transport_frame", static_cast<std::int64_t>(std::llround(position * kLocateSampleRate)));
    });
    // /jog delta [crawl]: in the convention's units; /jump_seconds seconds; /scrub (ours) frames.
    t.Add("/jog", [this](const Call& c) { return Jog(c.args, false); });
    t.Add("/jump_seconds", [this](const Call& c) { return Jog(c.args, true); });
    t.Add("/scrub", [this](const Call& c) { return Scrub(c.args); });
    t.Add("/session_name", [this](const Call& c) {
        // The application's project name, or an empty text when it gives none.
        std::string name;
        if (!host_.GetTimeDisplay(ZORREFAPP_TIME_DISPLAY_PROJECT_NAME, name))
            name.clear();
        return Reply(c.client, "/session_name", name);
    });
    t.Add("/marker", [this](const Call& c) { return GotoMarker(c.args); });
    t.Add("/goto_marker", [this](const Call& c) { return GotoMarker(c.args); });
    t.Add("/goto_end", [this](const Call& c) { return RunCommand(&OscSettings::gotoEndCommand, c.args); });
    t.Add("/add_marker", [this](const Call& c) { return RunCommand(&OscSettings::addMarkerCommand, c.args); });
    t.Add("/remove_marker", [this](const Call& c) { return RunCommand(&OscSettings::removeMarkerCommand, c.args); });
    t.Add("/save_state", [this](const Call& c) { return RunCommand(&OscSettings::saveCommand, c.args); });
    t.Add("/toggle_click", [this](const Call& c) { return RunCommand(&OscSettings::clickCommand, c.args); });
    t.Add("/cancel_all_solos", [this](const Call& c) { return CancelAllSolos(c.args); });
    t.Add("/bank_up", [this](const Call& c) { return PressBank(c.args, c.client, 1); });
    t.Add("/bank_down", [this](const Call& c) { return PressBank(c.args, c.client, -1); });
    t.Add("/bank_delta", [this](const Call& c) { return BankDelta(c.args, c.client); });
    t.Add("/refresh", [this](const Call& c) { return Refresh(c.client); });
    t.Add("/button", [this](const Call& c) { return PressButton(c.args); });
    t.Add("/set_surface", [this](const Call& c) { return SetSurface(c.args, c.client, std::nullopt); });
    for (std::size_t field = 0; field < kSurfaceFieldCount; ++field)
        t.Add(std::string("/set_surface/") + kSurfaceFields[field].name,
              [this, field](const Call& c) { return SetSurface(c.args, c.client, field); });
    t.AddPrefix("/strip/send/", [this](const Call& c) { return StripSend(c); });
    t.AddPrefix("/strip/", [this](const Call& c) { return Strip(c); });
    t.AddPrefix("/master/", [this](const Call& c) { return Master(c); });
    t.Add("/select/next", [this](const Call& c) { return MoveSelection(c.args, 1); });
    t.Add("/select/prev", [this](const Call& c) { return MoveSelection(c.args, -1); });
    t.Add("/select/previous", [this](const Call& c) { return MoveSelection(c.args, -1); });
    t.AddPrefix("/select/send_", [this](const Call& c) { return SelectSend(c); });
    t.AddPrefix("/select/", [this](const Call& c) { return Select(c); });
}

// Looked up once per channel (the host is asked without the lock) and kept until the layout
// changes.
OscSurfaceCore::ChannelComponents OscSurfaceCore::ComponentsOf(std::uint32_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto it = components_.find(channel); it != components_.end())
            return it->second;
    }
    const ChannelComponents found = ChannelComponents::Find(host_, channel);
    std::lock_guard lock(mutex_);
    components_[channel] = found;
    return found;
}

// Acts on one channel as a strip, master or select address asks.
void OscSurfaceCore::Apply(std::uint32_t channel, int controlNumber, double value)
{
    const StripControl control = static_cast<StripControl>(controlNumber);
    const bool on = value != 0.0;
    float position = 0.f;
    switch (control) {
    case StripControl::Fader: host_.SetFader(channel, static_cast<float>(value)); break;
    case StripControl::Gain: host_.SetFader(channel, OscGainLaw::DBToPosition(static_cast<float>(value))); break;
    case StripControl::DbDelta:
        // An encoder's step in dB, from where the fader is now.
        if (host_.GetFader(channel, position))
            host_.SetFader(channel,
                           OscGainLaw::DBToPosition(OscGainLaw::PositionToDB(position) + static_cast<float>(value)));
        break;
    case StripControl::Select:
        if (on)
            host_.SelectChannel(channel);
        break;
    case StripControl::Pan:
        if (const std::optional<std::uint32_t> pan = ComponentsOf(channel).pan)
            host_.SetParameterValue(channel, *pan, ZORREFAPP_PAN_PARAMETER_POSITION, static_cast<float>(value));
        break;
    case StripControl::Trim: break; // the host has no trim
    default: host_.SetChannelState(channel, *StateFor(control), on); break;
    }
}

bool OscSurfaceCore::SetSend(std::uint32_t channel, std::uint32_t send, const std::string& what, double value,
                             OscSendSnapshot& now)
{
    const ChannelComponents components = ComponentsOf(channel);
    if (send == 0 || send > components.sends.size())
        return false;
    const std::uint32_t component = components.sends[send - 1];
    if (what == "enable")
        host_.SetParameterValue(channel, component, ZORREFAPP_SEND_PARAMETER_ON, value != 0.0 ? 1.f : 0.f);
    else
        host_.SetParameterValue(channel, component, ZORREFAPP_SEND_PARAMETER_LEVEL,
                                what == "gain" ? OscGainLaw::DBToPosition(static_cast<float>(value))
                                               : static_cast<float>(value));
    host_.GetParameterValue(channel, component, ZORREFAPP_SEND_PARAMETER_LEVEL, now.level);
    host_.GetParameterValue(channel, component, ZORREFAPP_SEND_PARAMETER_ON, now.on);
    now.on = now.on >= 0.5f ? 1.f : 0.f;
    return true;
}

void OscSurfaceCore::ChannelChanged(std::uint32_t, std::uint32_t what)
{
    if (what == ZORREFAPP_CHANNEL_CHANGED_FADER)
        return;
    InvalidateStrips();
}

bool OscSurfaceCore::HandlePacket(const void* data, std::size_t size, const OscPeer& from, std::uint64_t nowMs)
{
    std::string notice;
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(mutex_);
        const bool allowed = settings_.allow.Allows(from);
        if (allowed && IsOwnPortLocked(from)) {
            ++dropped_;
            return false;
        }
        if (!allowed) {
            ++dropped_;
            notice = RefuseLocked(from, nowMs);
            handler = notice_;
        }
        if (!allowed && (notice.empty() || !handler))
            return false;
    }
    if (handler) {
        handler(notice); // a refused client, said outside the lock
        return false;
    }
    if (!data || size == 0 || size > kMaxPacketSize)
        return false;
    return HandlePacketAtDepth(static_cast<const std::uint8_t*>(data), size, from, nowMs, 0);
}

// Counts a packet from outside the allow-list; returns what to say about it ("" when its
// address was said within the last minute).
std::string OscSurfaceCore::RefuseLocked(const OscPeer& from, std::uint64_t nowMs)
{
    ++refusedPackets_;
    // A flood from ever new (spoofed) sources is counted, but neither kept nor said.
    auto it = refused_.find(from.address);
    if (it == refused_.end()) {
        if (refused_.size() >= kMaxRefusedAddresses)
            return {};
        it = refused_.emplace(from.address, RefusedAddress{}).first;
    }
    RefusedAddress& r = it->second;
    ++r.packets;
    if (r.saidMs && nowMs < *r.saidMs + kRefusedNoticeMs)
        return {};
    r.saidMs = nowMs;
    return "refused " + from.AddressText() + " port " + std::to_string(from.port) + ": not an allowed client (allow=" +
           (settings_.allow.Empty() ? std::string("loopback only") : settings_.allow.Format()) + "), " +
           std::to_string(r.packets) + (r.packets == 1 ? " packet" : " packets") + " from it so far";
}

void OscSurfaceCore::SetNoticeHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(mutex_);
    notice_ = std::move(handler);
}

OscSurfaceCore::Refused OscSurfaceCore::GetRefused() const
{
    std::lock_guard lock(mutex_);
    return {refusedPackets_, refused_.size()};
}

std::string OscSurfaceCore::RefusedText() const
{
    const Refused r = GetRefused();
    if (r.packets == 0)
        return {};
    return std::to_string(r.packets) + (r.packets == 1 ? " packet" : " packets") + " from " +
           std::to_string(r.addresses) + (r.addresses == 1 ? " client" : " clients") + " outside the allowed ones";
}

bool OscSurfaceCore::HandlePacketAtDepth(const std::uint8_t* data, std::size_t size, const OscPeer& from,
                                         std::uint64_t now, int depth)
{
    if (size % 4 != 0 || size < 4)
        return false;
    static constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
    if (size >= 8 && std::memcmp(data, kBundleTag, 8) == 0) {
        // Bundle: tag, time tag (ignored: everything runs at once), then sized elements.
        if (depth >= kMaxBundleDepth || size < 16)
            return false;
        bool used = false;
        std::size_t pos = 16;
        while (pos + 4 <= size) {
            const std::uint32_t length = ReadBigEndian32(data + pos);
            pos += 4;
            if (length == 0 || length > size - pos)
                break;
            used |= HandlePacketAtDepth(data + pos, length, from, now, depth + 1);
            pos += length;
        }
        return used;
    }
    return HandleMessage(data, size, from, now);
}

bool OscSurfaceCore::HandleMessage(const std::uint8_t* data, std::size_t size, const OscPeer& from, std::uint64_t now)
{
    if (data[0] != '/')
        return false;
    const void* nul = std::memchr(data, '\0', std::min(size, kMaxPathLength));
    if (!nul)
        return false;
    const std::string path(reinterpret_cast<const char*>(data), static_cast<const std::uint8_t*>(nul) - data);

    const std::optional<OscArgs> args = OscArgs::Unpack(data, size);
    if (!args)
        return false;

    ClientPtr client;
    bool isNew = false;
    {
        std::lock_guard lock(mutex_);
        writer_.SeeTime(now);
        client = FindClientLocked(from);
        if (!client) {
            client = NewClientLocked(from, now);
            isNew = true;
        }
    }
    if (!table_.Dispatch(path, *args, client))
        return false;
    std::lock_guard lock(mutex_);
    client->lastHeardMs = now;
    // Only a sender of valid messages becomes a client.
    if (isNew && std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        // /set_surface and /refresh have told it already.
        if (AddClientLocked(client) && path != "/refresh" && path.rfind("/set_surface", 0) != 0)
            SendGlobalsLocked(*client);
    }
    return true;
}

bool OscSurfaceCore::Reply(const ClientPtr& client, const std::string& path, const Arg& value)
{
    std::lock_guard lock(mutex_);
    writer_.Send(*client, path, {value});
    return true;
}

bool OscSurfaceCore::PressTransport(const OscArgs& m, mirvasdk::kit::TransportAction action)
{
    const std::optional<bool> pressed = m.Pressed();
    if (!pressed)
        return false;
    if (*pressed) {
        host_.Transport(action);
        EchoTransport();
    }
    return true;
}

bool OscSurfaceCore::ToggleRoll(const OscArgs& m)
{
    bool rolling;
    {
        std::lock_guard lock(mutex_);
        rolling = lamps_[static_cast<std::size_t>(mirvasdk::kit::TransportLamp::Play)];
    }
    return PressTransport(m, rolling ? mirvasdk::kit::TransportAction::Stop : mirvasdk::kit::TransportAction::Play);
}

// A press starts winding that way, the next press ends it.
bool OscSurfaceCore::Wind(const OscArgs& m, bool forward)
{
    const std::optional<bool> pressed = m.Pressed();
    if (!pressed)
        return false;
    if (!*pressed)
        return true;
    bool running;
    {
        std::lock_guard lock(mutex_);
        running = lamps_[static_cast<std::size_t>(forward ? mirvasdk::kit::TransportLamp::Forward : mirvasdk::kit::TransportLamp::Rewind)];
    }
    if (forward)
        host_.Transport(running ? mirvasdk::kit::TransportAction::EndForward : mirvasdk::kit::TransportAction::BeginForward);
    else
        host_.Transport(running ? mirvasdk::kit::TransportAction::EndRewind : mirvasdk::kit::TransportAction::BeginRewind);
    return true;
}

// The host knows play, stop and fast wind: the sign and size pick the nearest.
bool OscSurfaceCore::SetTransportSpeed(const OscArgs& m)
{
    const std::optional<double> speed = m.Number(0);
    if (!speed || std::fabs(*speed) > 1000.0)
        return false;
    if (*speed == 0.0)
        host_.Transport(mirvasdk::kit::TransportAction::Stop);
    else if (*speed < 0.0)
        host_.Transport(mirvasdk::kit::TransportAction::BeginRewind);
    else if (*speed > 1.0)
        host_.Transport(mirvasdk::kit::TransportAction::BeginForward);
    else
        host_.Transport(mirvasdk::kit::TransportAction::Play);
    EchoTransport();
    return true;
}

// samples [roll]: the host moves by frames, so the jump is the difference. The playhead is
// read to the millisecond and may rest between frames: the jump is not rounded to whole
// frames, and aims a millisecond inside the target's frame, so that it lands in that frame
// whatever the reading's rounding.
bool OscSurfaceCore::Locate(const OscArgs& m)
{
    const std::optional<double> samples = m.Number(0);
    if (!samples || *samples < 0.0 || *samples > 1e13)
        return false;
    std::optional<double> roll;
    if (m.Count() >= 2 && !(roll = m.Number(1)))
        return false;
    double position = 0;
    if (host_.GetPositionSeconds(position)) {
        constexpr double kFrame = 1.0 / ZORREFAPP_FRAMES_PER_SECOND, kReading = 0.001;
        const double target = *samples / kLocateSampleRate;
        const double frameStart = std::floor(target / kFrame + 1e-9) * kFrame;
        const double aim = std::clamp(target, frameStart + kReading, frameStart + kFrame - kReading);
        const double frames = (aim - position) * ZORREFAPP_FRAMES_PER_SECOND;
        if (std::fabs(frames) >= kReading)
            host_.Jog(static_cast<float>(frames));
    }
    if (roll && *roll != 0.0)
        host_.Transport(mirvasdk::kit::TransportAction::Play);
    return true;
}

// delta [crawl]: a jog in the convention's units (frames with crawl on), or whole seconds.
bool OscSurfaceCore::Jog(const OscArgs& m, bool seconds)
{
    const std::optional<double> delta = m.Number(0);
    if (!delta || std::fabs(*delta) > 1e6)
        return false;
    std::optional<double> crawl;
    if (m.Count() >= 2 && !(crawl = m.Number(1)))
        return false;
    const double unit = seconds ? 1.0 : crawl && *crawl != 0.0 ? 1.0 / ZORREFAPP_FRAMES_PER_SECOND : kJogUnitSeconds;
    if (*delta != 0.0)
        host_.Jog(static_cast<float>(*delta * unit * ZORREFAPP_FRAMES_PER_SECOND));
    return true;
}

bool OscSurfaceCore::Scrub(const OscArgs& m)
{
    const std::optional<double> delta = m.Number(0);
    if (!delta || std::fabs(*delta) > 1e6)
        return false;
    if (*delta != 0.0)
        host_.Jog(static_cast<float>(*delta));
    return true;
}

// A marker by its name, or by its number from 1 on the wire, as strips count.
bool OscSurfaceCore::GotoMarker(const OscArgs& m)
{
    std::uint32_t count = 0;
    if (m.Count() < 1)
        return false;
    std::optional<std::uint32_t> index;
    std::string name;
    if (m.IsString(0)) {
        const std::string wanted = m.String(0);
        if (host_.GetMarkerCount(count)) {
            for (std::uint32_t i = 0; i < count && i < 100000 && !index; ++i)
                if (host_.GetMarkerName(i, name) && name == wanted)
                    index = i;
        }
    } else {
        const std::optional<std::uint32_t> number = m.Index(0, 1, 0xFFFFFFFFu);
        if (!number)
            return false;
        if (host_.GetMarkerCount(count) && *number <= count && host_.GetMarkerName(*number - 1, name))
            index = *number - 1;
    }
    if (index) {
        host_.GotoMarker(*index);
        std::lock_guard lock(mutex_);
        markerName_ = name;
        BroadcastLocked(feedback::kMaster, "/marker_name", {name});
    }
    return true;
}

// Addresses that run the host command the settings name: no argument, a press value, or a
// name (which the host's command has no use for).
bool OscSurfaceCore::RunCommand(std::string OscSettings::*command, const OscArgs& m)
{
    std::string commandID;
    {
        std::lock_guard lock(mutex_);
        commandID = settings_.*command;
    }
    bool run = m.Count() == 0 || m.IsString(0);
    if (!run) {
        const std::optional<bool> pressed = m.Pressed();
        if (!pressed)
            return false;
        run = *pressed;
    }
    if (run && !commandID.empty())
        host_.ExecuteCommand(std::string(), commandID);
    return true;
}

bool OscSurfaceCore::CancelAllSolos(const OscArgs& m)
{
    const std::optional<bool> pressed = m.Pressed();
    if (!pressed)
        return false;
    std::uint32_t count = 0;
    if (*pressed && host_.GetChannelCount(count)) {
        for (std::uint32_t i = 0; i < count && i < kMaxChannelsWalked; ++i) {
            std::uint32_t channel = 0;
            bool solo = false;
            if (host_.GetChannelIDForIndex(i, channel) && host_.GetChannelState(channel, OscChannelState::Solo, solo) &&
                solo)
                host_.SetChannelState(channel, OscChannelState::Solo, false);
        }
    }
    return true;
}

std::uint32_t OscSurfaceCore::BankSize(const ClientPtr& client)
{
    std::uint32_t count = 0;
    host_.GetChannelCount(count);
    std::lock_guard lock(mutex_);
    return BankSizeLocked(*client, count);
}

bool OscSurfaceCore::PressBank(const OscArgs& m, const ClientPtr& client, int direction)
{
    const std::optional<bool> pressed = m.Pressed();
    if (!pressed)
        return false;
    if (*pressed)
        MoveBank(client, direction * std::int64_t(BankSize(client)));
    return true;
}

bool OscSurfaceCore::BankDelta(const OscArgs& m, const ClientPtr& client)
{
    const std::optional<double> delta = m.Number(0);
    if (!delta || *delta != std::floor(*delta) || std::fabs(*delta) > 1e6)
        return false;
    MoveBank(client, static_cast<std::int64_t>(*delta) * BankSize(client));
    return true;
}

bool OscSurfaceCore::Refresh(const ClientPtr& client)
{
    std::lock_guard lock(mutex_);
    client->askedForFeedback = true;
    client->Forget();
    SendGlobalsLocked(*client);
    return true;
}

// button [press]: a user button's command, on the press.
bool OscSurfaceCore::PressButton(const OscArgs& m)
{
    const std::optional<std::uint32_t> number = m.Index(0, 1, OscSettings::kButtonCount);
    if (!number)
        return false;
    if (m.Count() >= 2) {
        const std::optional<double> press = m.Number(1);
        if (!press)
            return false;
        if (*press == 0.0)
            return true;
    }
    OscSettings::Button button;
    {
        std::lock_guard lock(mutex_);
        button = settings_.buttons[*number - 1];
    }
    if (!button.commandID.empty())
        host_.ExecuteCommand(button.commandData, button.commandID);
    return true;
}

// /set_surface bank_size strip_types feedback gainmode send_page_size plugin_page_size port
// (leading ones at least), or one field by its own address.
bool OscSurfaceCore::SetSurface(const OscArgs& m, const ClientPtr& client, std::optional<std::size_t> field)
{
    std::optional<std::uint32_t> values[kSurfaceFieldCount];
    if (field) {
        if (!(values[*field] = m.Index(0, 0, kSurfaceFields[*field].limit)))
            return false;
    } else {
        if (m.Count() < 1)
            return false;
        for (int i = 0; i < static_cast<int>(kSurfaceFieldCount) && i < m.Count(); ++i)
            if (!(values[i] = m.Index(i, 0, kSurfaceFields[i].limit)))
                return false;
    }

    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    c.askedForFeedback = true;
    const OscPeer before = DestinationLocked(client);
    if (values[0])
        c.bankSize = std::min(*values[0], kMaxBankSize);
    if (values[1])
        c.stripTypes = *values[1];
    if (values[2])
        c.feedback = *values[2];
    if (values[3])
        c.gainMode = *values[3];
    if (values[4])
        c.sendPageSize = *values[4];
    if (values[5])
        c.pluginPageSize = *values[5];
    // Feedback to the surface's own port would come back in as commands: that port is refused.
    if (values[6] && !IsOwnPortLocked(OscPeer{c.source.address, static_cast<std::uint16_t>(*values[6])}))
        c.feedbackPort = static_cast<std::uint16_t>(*values[6]);
    if (values[0])
        c.bankOffset = 0;
    c.Forget();
    if (DestinationLocked(client) != before) {
        if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
            DropDuplicatesLocked(client);
    }
    SendGlobalsLocked(c);
    return true;
}

// /strip/NAME strip value, or /strip/NAME/strip value.
bool OscSurfaceCore::Strip(const Call& call)
{
    const std::size_t slash = call.rest.find('/');
    if (slash == std::string::npos)
        return DispatchStrip(call.rest, std::nullopt, call.args, call.client);
    const std::optional<std::uint32_t> ssid = OscAddressTable::PathNumber(call.rest.substr(slash + 1));
    return ssid && DispatchStrip(call.rest.substr(0, slash), ssid, call.args, call.client);
}

// /strip/send/NAME strip send value, or /strip/send/NAME/strip send value.
bool OscSurfaceCore::StripSend(const Call& call)
{
    const std::size_t slash = call.rest.find('/');
    std::optional<std::uint32_t> ssid;
    if (slash != std::string::npos && !(ssid = OscAddressTable::PathNumber(call.rest.substr(slash + 1))))
        return false;
    return DispatchStripSend(call.rest.substr(0, slash), ssid, call.args, call.client);
}

bool OscSurfaceCore::StripChannel(const ClientPtr& client, std::uint32_t ssid, std::optional<std::uint32_t>& channel)
{
    std::uint32_t count = 0, index;
    host_.GetChannelCount(count);
    {
        std::lock_guard lock(mutex_);
        if (ssid > BankSizeLocked(*client, count))
            return false;
        index = client->bankOffset + ssid - 1;
    }
    std::uint32_t id = 0;
    // A strip past the last channel is empty: valid, with nothing to act on.
    if (index < count && host_.GetChannelIDForIndex(index, id))
        channel = id;
    return true;
}

bool OscSurfaceCore::DispatchStrip(const std::string& what, std::optional<std::uint32_t> pathSsid, const OscArgs& m,
                                   const ClientPtr& client)
{
    const std::optional<StripControl> control = StripControlFor(what);
    if (!control)
        return false;
    const std::optional<std::uint32_t> ssid = pathSsid ? pathSsid : m.Index(0, 1, 0xFFFFFFFFu);
    if (!ssid)
        return false;
    const std::optional<double> value = ControlValue(*control, m, pathSsid ? 0 : 1);
    std::optional<std::uint32_t> channel;
    if (!value || !StripChannel(client, *ssid, channel))
        return false;
    if (channel) {
        Apply(*channel, static_cast<int>(*control), *value);
        EchoStrip(client, *ssid, *channel, what);
    }
    return true;
}

// The client hears at once what the host made of its write, read back from the host.
void OscSurfaceCore::EchoStrip(const ClientPtr& client, std::uint32_t ssid, std::uint32_t channel,
                               const std::string& what)
{
    const StripControl control = *StripControlFor(what);
    float fader = 0.f;
    bool state = false;
    std::uint32_t selected = 0;
    bool known = true;
    float pan = kPanCentre;
    if (IsLevel(control))
        known = host_.GetFader(channel, fader);
    else if (control == StripControl::Pan) {
        if (const std::optional<std::uint32_t> component = ComponentsOf(channel).pan)
            known = host_.GetParameterValue(channel, *component, ZORREFAPP_PAN_PARAMETER_POSITION, pan);
    } else if (control == StripControl::Select)
        known = host_.GetSelectedChannel(selected), state = selected == channel;
    else if (const std::optional<OscChannelState> s = StateFor(control))
        known = host_.GetChannelState(channel, *s, state);
    if (!known)
        return;

    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    // A tick on the host's thread that read the host before this write must not tell the
    // writer its old value.
    ++c.echoes;
    OscClientSurface::StripCache scratch;
    OscClientSurface::StripCache& cache = ssid - 1 < c.strips.size() ? c.strips[ssid - 1] : scratch;
    const bool values = c.Wants(feedback::kStripValues), buttons = c.Wants(feedback::kStripButtons);
    const float on = state ? 1.f : 0.f;
    switch (control) {
    case StripControl::Fader:
    case StripControl::Gain:
    case StripControl::DbDelta:
        // In the client's gain mode, whichever address it wrote to.
        if (values)
            writer_.SendLevel(c, ssid, cache, Section::Strip, fader, true);
        break;
    case StripControl::Trim:
        cache.trim = 0.f;
        if (values)
            writer_.SendStrip(c, "/strip/trimdB", ssid, 0.f);
        break;
    case StripControl::Pan:
        cache.pan = pan;
        if (values)
            writer_.SendStrip(c, "/strip/pan_stereo_position", ssid, pan);
        break;
    case StripControl::Mute: cache.mute = on; if (buttons) writer_.SendStrip(c, "/strip/mute", ssid, on); break;
    case StripControl::Solo: cache.solo = on; if (buttons) writer_.SendStrip(c, "/strip/solo", ssid, on); break;
    case StripControl::Rec: cache.rec = on; if (buttons) writer_.SendStrip(c, "/strip/recenable", ssid, on); break;
    case StripControl::Select: cache.select = on; if (buttons) writer_.SendStrip(c, "/strip/select", ssid, on); break;
    }
}

// /master/NAME value.
bool OscSurfaceCore::Master(const Call& call)
{
    const std::string& what = call.rest;
    const std::optional<StripControl> control = StripControlFor(what);
    if (!control || *control == StripControl::Solo || *control == StripControl::Rec ||
        *control == StripControl::Select)
        return false;
    const std::optional<double> value = ControlValue(*control, call.args, 0);
    if (!value)
        return false;
    std::uint32_t master = 0;
    if (!host_.GetMasterChannelID(master))
        return true;
    Apply(master, static_cast<int>(*control), *value);
    EchoMaster(call.client, what);
    return true;
}

void OscSurfaceCore::EchoMaster(const ClientPtr& client, const std::string& what)
{
    const StripControl control = *StripControlFor(what);
    std::uint32_t master = 0;
    float fader = 0.f;
    bool mute = false;
    if (!host_.GetMasterChannelID(master))
        return;
    if (IsLevel(control) && !host_.GetFader(master, fader))
        return;
    if (control == StripControl::Mute && !host_.GetChannelState(master, OscChannelState::Mute, mute))
        return;
    float pan = kPanCentre;
    if (control == StripControl::Pan)
        if (const std::optional<std::uint32_t> component = ComponentsOf(master).pan;
            component && !host_.GetParameterValue(master, *component, ZORREFAPP_PAN_PARAMETER_POSITION, pan))
            return;
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    ++c.echoes;
    OscClientSurface::StripCache& cache = c.master;
    const bool wanted = c.Wants(feedback::kMaster);
    switch (control) {
    case StripControl::Fader:
    case StripControl::Gain:
    case StripControl::DbDelta:
        if (wanted)
            writer_.SendLevel(c, 0, cache, Section::Master, fader, true);
        break;
    case StripControl::Mute:
        cache.mute = mute ? 1.f : 0.f;
        if (wanted)
            writer_.Send(c, "/master/mute", {*cache.mute});
        break;
    case StripControl::Trim:
        cache.trim = 0.f;
        if (wanted)
            writer_.Send(c, "/master/trimdB", {0.f});
        break;
    case StripControl::Pan:
        cache.pan = pan;
        if (wanted)
            writer_.Send(c, "/master/pan_stereo_position", {pan});
        break;
    default: break;
    }
}

bool OscSurfaceCore::MoveSelection(const OscArgs& m, int direction)
{
    const std::optional<bool> pressed = m.Pressed();
    if (!pressed)
        return false;
    if (*pressed)
        host_.MoveSelection(direction);
    return true;
}

// The host's selected channel as one more strip: /select/NAME value.
bool OscSurfaceCore::Select(const Call& call)
{
    const std::optional<StripControl> control = StripControlFor(call.rest);
    if (!control || *control == StripControl::Select)
        return false;
    const std::optional<double> value = ControlValue(*control, call.args, 0);
    if (!value)
        return false;
    std::uint32_t channel = 0;
    if (!host_.GetSelectedChannel(channel))
        return true; // nothing selected: valid, with nothing to act on
    Apply(channel, static_cast<int>(*control), *value);
    EchoSelect(call.client, static_cast<int>(*control));
    return true;
}

// /strip/send/gain|fader|enable strip send value (or the strip in the path); the writer
// hears what the host made of it.
bool OscSurfaceCore::DispatchStripSend(const std::string& what, std::optional<std::uint32_t> pathSsid,
                                       const OscArgs& m, const ClientPtr& client)
{
    const int first = pathSsid ? 0 : 1;
    const std::optional<std::uint32_t> ssid = pathSsid ? pathSsid : m.Index(0, 1, 0xFFFFFFFFu);
    const std::optional<std::uint32_t> send = m.Index(first, 1, 0xFFFFu);
    const std::optional<double> value = SendValue(what, m, first + 1);
    std::optional<std::uint32_t> channel;
    if (!ssid || !send || !value || !StripChannel(client, *ssid, channel))
        return false;
    OscSendSnapshot now;
    // An empty strip or a send the channel lacks: valid, with nothing to act on.
    if (!channel || !SetSend(*channel, *send, what, *value, now))
        return true;
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    if (!c.Wants(feedback::kStripValues))
        return true;
    const auto echo = [&](const char* name, const Arg& v) {
        if (pathSsid)
            writer_.Send(c, std::string("/strip/send/") + name + "/" + std::to_string(*ssid),
                       {static_cast<std::int32_t>(*send), v});
        else
            writer_.Send(c, std::string("/strip/send/") + name,
                       {static_cast<std::int32_t>(*ssid), static_cast<std::int32_t>(*send), v});
    };
    if (what == "enable")
        echo("enable", now.on);
    else {
        if (c.SendsGain())
            echo("gain", OscGainLaw::PositionToDB(now.level));
        if (c.SendsFader())
            echo("fader", now.level);
    }
    return true;
}

// /select/send_gain|send_fader|send_enable send value, on the host's selected channel.
bool OscSurfaceCore::SelectSend(const Call& call)
{
    const std::optional<std::uint32_t> send = call.args.Index(0, 1, 0xFFFFu);
    const std::optional<double> value = SendValue(call.rest, call.args, 1);
    if (!send || !value)
        return false;
    std::uint32_t channel = 0;
    OscSendSnapshot now;
    if (host_.GetSelectedChannel(channel) && SetSend(channel, *send, call.rest, *value, now))
        EchoSelect(call.client, kEchoSelectSends);
    return true;
}

void OscSurfaceCore::EchoSelect(const ClientPtr& client, int control)
{
    std::uint32_t channel = 0;
    if (!host_.GetSelectedChannel(channel))
        return;
    const OscChannelSnapshot strip = ReadChannel(channel, false, true, channel, true);
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    ++c.echoes;
    FollowSelectionLocked(c, channel);
    // The writer hears its own value even when it did not change.
    switch (control == kEchoSelectSends ? StripControl::Select : static_cast<StripControl>(control)) {
    case StripControl::Mute: c.selected.mute.reset(); break;
    case StripControl::Solo: c.selected.solo.reset(); break;
    case StripControl::Rec: c.selected.rec.reset(); break;
    case StripControl::Trim: c.selected.trim.reset(); break;
    case StripControl::Pan: c.selected.pan.reset(); break;
    case StripControl::Select: // a send's value: every send is told again
        for (OscClientSurface::SendCache& send : c.selected.sends)
            send.level.reset(), send.on.reset();
        break;
    default: c.selected.fader.reset(); break;
    }
    writer_.DiffStrip(c, 0, c.selected, strip, Section::Select);
}

OscChannelSnapshot OscSurfaceCore::ReadChannel(std::uint32_t channel, bool meters, bool haveSelected,
                                                            std::uint32_t selected, bool sends)
{
    OscChannelSnapshot strip;
    strip.exists = true;
    const ChannelComponents components = ComponentsOf(channel);
    // Without a pan component the strip shows the centre, as a host without pan sounds.
    if (components.pan)
        host_.GetParameterValue(channel, *components.pan, ZORREFAPP_PAN_PARAMETER_POSITION, strip.pan);
    for (std::size_t i = 0; sends && i < components.sends.size(); ++i) {
        OscSendSnapshot& send = strip.sends.emplace_back();
        host_.GetComponentName(channel, components.sends[i], send.name);
        host_.GetParameterValue(channel, components.sends[i], ZORREFAPP_SEND_PARAMETER_LEVEL, send.level);
        host_.GetParameterValue(channel, components.sends[i], ZORREFAPP_SEND_PARAMETER_ON, send.on);
        send.on = send.on >= 0.5f ? 1.f : 0.f;
    }
    host_.GetChannelName(channel, strip.name);
    host_.GetFader(channel, strip.fader);
    host_.GetChannelState(channel, OscChannelState::Mute, strip.mute);
    host_.GetChannelState(channel, OscChannelState::Solo, strip.solo);
    host_.GetChannelState(channel, OscChannelState::RecordArm, strip.rec);
    if (meters)
        host_.GetMeter(channel, strip.meter);
    strip.select = haveSelected && selected == channel;
    return strip;
}

// Clients hear the transport's new state at once, read back from the host, rather than when
// the host's notification comes round; that notification then changes nothing.
bool OscSurfaceCore::EchoTransport()
{
    std::lock_guard transport(transportMutex_);
    bool play = false, stop = false, record = false;
    if (!host_.GetTransportState(play, stop, record))
        return false;
    SetTransportLamp(mirvasdk::kit::TransportLamp::Play, play);
    SetTransportLamp(mirvasdk::kit::TransportLamp::Stop, stop);
    SetTransportLamp(mirvasdk::kit::TransportLamp::Record, record);
    return true;
}

void OscSurfaceCore::HostTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on)
{
    const bool readBack =
        lamp == mirvasdk::kit::TransportLamp::Play || lamp == mirvasdk::kit::TransportLamp::Stop || lamp == mirvasdk::kit::TransportLamp::Record;
    if (!readBack || !EchoTransport())
        SetTransportLamp(lamp, on);
}

void OscSurfaceCore::MoveBank(const ClientPtr& client, std::int64_t strips)
{
    std::uint32_t count = 0;
    host_.GetChannelCount(count);
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    const std::uint32_t size = BankSizeLocked(c, count);
    const std::int64_t maxOffset = count > size ? std::int64_t(count) - size : 0;
    const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t(c.bankOffset) + strips, 0, maxOffset);
    if (offset != c.bankOffset) {
        c.bankOffset = static_cast<std::uint32_t>(offset);
        c.Forget();
    }
}

OscSurfaceCore::ClientPtr OscSurfaceCore::FindClientLocked(const OscPeer& from) const
{
    for (const ClientPtr& c : clients_)
        if (c->source == from)
            return c;
    // With a fixed feedback port a client is known by its address: every sender there feeds
    // the same surface, as the convention's manual port mode does.
    if (settings_.feedbackPort != 0)
        for (const ClientPtr& c : clients_)
            if (c->source.address == from.address && c->feedbackPort == 0)
                return c;
    return nullptr;
}

OscSurfaceCore::ClientPtr OscSurfaceCore::NewClientLocked(const OscPeer& from, std::uint64_t now) const
{
    auto client = std::make_shared<OscClientSurface>();
    client->source = from;
    client->lastHeardMs = now;
    client->feedback = settings_.defaultFeedback;
    return client;
}

// When full, the longest idle sender that never asked for feedback makes way; a surface that
// asked goes only for another that asks. A one-shot sender that finds every place taken by
// such surfaces is served without becoming a client.
bool OscSurfaceCore::AddClientLocked(const ClientPtr& client)
{
    const auto older = [](const ClientPtr& a, const ClientPtr& b) {
        return std::tie(a->lastHeardMs, a->serial) < std::tie(b->lastHeardMs, b->serial);
    };
    client->serial = nextSerial_++;
    DropDuplicatesLocked(client);
    while (!clients_.empty() && clients_.size() >= settings_.maxClients) {
        auto oldest = clients_.end();
        for (auto it = clients_.begin(); it != clients_.end(); ++it)
            if (!(*it)->askedForFeedback && (oldest == clients_.end() || older(*it, *oldest)))
                oldest = it;
        if (oldest == clients_.end()) {
            if (!client->askedForFeedback)
                return false;
            oldest = std::min_element(clients_.begin(), clients_.end(), older);
        }
        clients_.erase(oldest);
    }
    clients_.push_back(client);
    return true;
}

// One destination, one surface: a client that now sends its feedback where another's goes
// replaces it, so nothing is told twice.
void OscSurfaceCore::DropDuplicatesLocked(const ClientPtr& client)
{
    const OscPeer destination = DestinationLocked(client);
    std::erase_if(clients_, [&](const ClientPtr& other) {
        return other != client && DestinationLocked(other) == destination;
    });
}

OscPeer OscSurfaceCore::DestinationLocked(const ClientPtr& client) const
{
    return writer_.Destination(*client);
}

void OscSurfaceCore::FollowSelectionLocked(OscClientSurface& c, std::optional<std::uint32_t> channel)
{
    if (c.selectedChannel == channel)
        return;
    const std::size_t shown = c.selected.sends.size();
    c.selected = {};
    c.selected.sends.resize(shown);
    c.selectedChannel = channel;
}

bool OscSurfaceCore::IsOwnPortLocked(const OscPeer& peer) const
{
    const std::uint16_t own = boundPort_ ? boundPort_ : settings_.port;
    return peer.port == own && (peer.IsLoopback() || peer.address == listenAddress_.address);
}

std::uint32_t OscSurfaceCore::BankSizeLocked(const OscClientSurface& client, std::uint32_t channelCount) const
{
    return client.bankSize == 0 ? std::min(channelCount, kMaxBankSize) : client.bankSize;
}

void OscSurfaceCore::SendTransportLocked(const OscClientSurface& client, mirvasdk::kit::TransportLamp lamp)
{
    if (const char* path = LampPath(lamp); path && client.Wants(feedback::kMaster))
        writer_.Send(client, path, {std::int32_t(lamps_[static_cast<std::size_t>(lamp)] ? 1 : 0)});
}

// What a client that just arrived or asked again must know beyond its strips.
void OscSurfaceCore::SendGlobalsLocked(const OscClientSurface& client)
{
    for (std::size_t i = 0; i < lamps_.size(); ++i)
        SendTransportLocked(client, static_cast<mirvasdk::kit::TransportLamp>(i));
    if (client.Wants(feedback::kMaster))
        writer_.Send(client, "/transport_speed", {SpeedLocked()});
    if (client.Wants(feedback::kTimecode) && !timeDisplay_.empty())
        writer_.Send(client, "/position/smpte", {timeDisplay_});
    if (client.Wants(feedback::kMaster) && markerName_)
        writer_.Send(client, "/marker_name", {*markerName_});
}

float OscSurfaceCore::SpeedLocked() const
{
    const auto lamp = [&](mirvasdk::kit::TransportLamp l) { return lamps_[static_cast<std::size_t>(l)]; };
    if (lamp(mirvasdk::kit::TransportLamp::Rewind))
        return -static_cast<float>(ZORREFAPP_WIND_SPEED);
    if (lamp(mirvasdk::kit::TransportLamp::Forward))
        return static_cast<float>(ZORREFAPP_WIND_SPEED);
    return lamp(mirvasdk::kit::TransportLamp::Play) && !lamp(mirvasdk::kit::TransportLamp::Pause) ? 1.f : 0.f;
}

void OscSurfaceCore::BroadcastLocked(std::uint32_t bits, const std::string& path, const std::vector<Arg>& args)
{
    for (const ClientPtr& client : clients_)
        if (client->Wants(bits))
            writer_.Send(*client, path, args);
}

void OscSurfaceCore::SetTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on)
{
    if (lamp == mirvasdk::kit::TransportLamp::Count)
        return;
    std::lock_guard lock(mutex_);
    bool& current = lamps_[static_cast<std::size_t>(lamp)];
    if (current == on)
        return;
    current = on;
    for (const ClientPtr& client : clients_)
        SendTransportLocked(*client, lamp);
    const float speed = SpeedLocked();
    if (speed != lastSpeed_) {
        lastSpeed_ = speed;
        BroadcastLocked(feedback::kMaster, "/transport_speed", {speed});
    }
}

void OscSurfaceCore::SetTimeDisplay(std::uint32_t kind, const std::string& text)
{
    if (kind != ZORREFAPP_TIME_DISPLAY_TIMECODE)
        return;
    std::lock_guard lock(mutex_);
    if (text == timeDisplay_)
        return;
    timeDisplay_ = text;
    markerStale_ = true;
    BroadcastLocked(feedback::kTimecode, "/position/smpte", {timeDisplay_});
}

void OscSurfaceCore::InvalidateStrips()
{
    std::lock_guard lock(mutex_);
    components_.clear();
    for (const ClientPtr& client : clients_)
        client->Forget();
}

std::uint64_t OscSurfaceCore::Tick(std::uint64_t nowMs)
{
    return TickAt(nowMs, false);
}

// hostRhythm: the host's tick keeps its own time, a little early or late; its ticks are not
// held to kTickMs after the last (a tick 9.9 ms after the last would wait 10 ms more).
std::uint64_t OscSurfaceCore::TickAt(std::uint64_t nowMs, bool hostRhythm)
{
    constexpr std::uint32_t kStripBits = feedback::kStripButtons | feedback::kStripValues | feedback::kMeter |
                                         feedback::kMeterLeds | feedback::kSignal;
    constexpr std::uint32_t kPeriodicBits = kStripBits | feedback::kMaster | feedback::kHeartbeat | feedback::kSelect;
    struct Planned {
        ClientPtr client;
        std::uint32_t generation, echoes;
    };
    std::vector<Planned> planned;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // [offset, size] per client, 0 size = all
    bool wantMaster = false, wantMeters = false, wantSelect = false, lookUpMarker = false;
    {
        std::lock_guard lock(mutex_);
        bool periodic = false;
        for (const ClientPtr& client : clients_)
            periodic |= client->Wants(kPeriodicBits);
        if (!periodic) {
            ticked_ = false;
            return kNever;
        }
        if (!hostRhythm && ticked_ && nowMs < lastTick_ + kTickMs)
            return lastTick_ + kTickMs;
        lastTick_ = nowMs;
        writer_.SeeTime(nowMs);
        ticked_ = true;
        for (const ClientPtr& client : clients_) {
            OscClientSurface& c = *client;
            if (c.Wants(feedback::kHeartbeat)) {
                if (c.lastHeartbeatMs == 0)
                    c.lastHeartbeatMs = nowMs;
                else if (nowMs - c.lastHeartbeatMs >= kHeartbeatMs) {
                    c.lastHeartbeatMs = nowMs;
                    c.heartbeatOn = !c.heartbeatOn;
                    writer_.Send(c, "/heartbeat", {c.heartbeatOn ? 1.0f : 0.0f});
                }
            }
            if (!c.Wants(kStripBits | feedback::kMaster | feedback::kSelect))
                continue;
            planned.push_back({client, c.generation, c.echoes});
            if (c.Wants(kStripBits))
                ranges.emplace_back(c.bankOffset, c.bankSize);
            wantMaster |= c.Wants(feedback::kMaster);
            wantSelect |= c.Wants(feedback::kSelect);
            wantMeters |= c.Wants(feedback::kMeter | feedback::kMeterLeds | feedback::kSignal);
        }
        // The playhead moved: the marker it is at may be another.
        lookUpMarker = wantMaster && markerStale_;
        markerStale_ = markerStale_ && !lookUpMarker;
    }
    if (planned.empty())
        return nowMs + kTickMs;

    // Ask the host without the lock, each channel once however many clients show it.
    std::uint32_t count = 0, selected = 0;
    const bool haveCount = host_.GetChannelCount(count);
    if (!haveCount)
        count = 0;
    const bool haveSelected = host_.GetSelectedChannel(selected);
    std::map<std::uint32_t, OscChannelSnapshot> channels;
    const auto read = [&](std::uint32_t channel, OscChannelSnapshot& strip) {
        strip = ReadChannel(channel, wantMeters, haveSelected, selected);
    };
    for (const auto& [offset, bankSize] : ranges) {
        const std::uint32_t size = bankSize == 0 ? std::min(count, kMaxBankSize) : bankSize;
        for (std::uint32_t i = offset; i < count && i - offset < size; ++i) {
            if (channels.count(i))
                continue;
            OscChannelSnapshot& strip = channels[i];
            std::uint32_t channel = 0;
            if (host_.GetChannelIDForIndex(i, channel))
                read(channel, strip);
        }
    }
    OscChannelSnapshot master;
    std::uint32_t masterID = 0;
    if (wantMaster && host_.GetMasterChannelID(masterID))
        read(masterID, master);
    master.select = false;
    OscChannelSnapshot selectedStrip;
    if (wantSelect && haveSelected)
        selectedStrip = ReadChannel(selected, false, true, selected, true);
    std::string marker;
    const bool haveMarker = lookUpMarker && host_.GetTimeDisplay(ZORREFAPP_TIME_DISPLAY_MARKER, marker);

    std::lock_guard lock(mutex_);
    if (haveMarker && markerName_ != marker) {
        markerName_ = marker;
        BroadcastLocked(feedback::kMaster, "/marker_name", {marker});
    }
    static const OscChannelSnapshot kEmpty;
    for (const Planned& p : planned) {
        OscClientSurface& c = *p.client;
        // A bank change, a reset or an echo of its own write meanwhile makes this round stale
        // for that client (its next round tells it what this one would have).
        if (c.generation != p.generation || c.echoes != p.echoes ||
            std::find(clients_.begin(), clients_.end(), p.client) == clients_.end())
            continue;
        if (c.Wants(kStripBits)) {
            const std::uint32_t size = BankSizeLocked(c, count);
            c.strips.resize(size);
            for (std::uint32_t s = 0; s < size; ++s) {
                const auto it = channels.find(c.bankOffset + s);
                writer_.DiffStrip(c, s + 1, c.strips[s], it == channels.end() ? kEmpty : it->second, Section::Strip);
            }
            if (c.Wants(feedback::kStripButtons)) {
                const std::int32_t up = c.bankOffset + size < count ? 1 : 0, down = c.bankOffset > 0 ? 1 : 0;
                if (c.bankUp != up)
                    writer_.Send(c, "/bank_up", {*(c.bankUp = up)});
                if (c.bankDown != down)
                    writer_.Send(c, "/bank_down", {*(c.bankDown = down)});
            }
        }
        if (c.Wants(feedback::kMaster))
            writer_.DiffStrip(c, 0, c.master, master, Section::Master);
        if (c.Wants(feedback::kSelect)) {
            const std::optional<std::uint32_t> now = haveSelected ? std::optional<std::uint32_t>(selected) : std::nullopt;
            FollowSelectionLocked(c, now);
            writer_.DiffStrip(c, 0, c.selected, selectedStrip, Section::Select);
        }
    }
    return lastTick_ + kTickMs;
}

std::uint64_t OscSurfaceCore::HostTick(std::uint64_t nowMs)
{
    {
        std::lock_guard lock(mutex_);
        lastHostTick_ = nowMs;
    }
    return TickAt(nowMs, true);
}

bool OscSurfaceCore::HostTicks(std::uint64_t nowMs) const
{
    std::lock_guard lock(mutex_);
    return lastHostTick_ && nowMs < *lastHostTick_ + kHostTickGraceMs;
}

std::string OscSurfaceCore::GetSettingsText() const
{
    std::lock_guard lock(mutex_);
    return settings_.Format();
}

OscSettings OscSurfaceCore::GetSettings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> OscSurfaceCore::ApplySettings(const std::string& text)
{
    std::vector<std::string> messages;
    std::lock_guard lock(mutex_);
    const OscSettings before = settings_;
    settings_ = OscSettings::Parse(text, before, &messages);
    OscPeer::ParseAddress(settings_.listen, listenAddress_.address);
    // Clients the new list no longer allows are gone; the rest may now have another
    // destination and hear everything again.
    std::erase_if(clients_, [&](const ClientPtr& c) { return !settings_.allow.Allows(c->source); });
    if (settings_.feedbackPort != before.feedbackPort) {
        for (const ClientPtr& c : clients_) {
            c->Forget();
            SendGlobalsLocked(*c);
        }
    }
    // Fewer places: one-shot senders go first, then the earliest surfaces.
    while (clients_.size() > settings_.maxClients) {
        const auto oneShot = std::find_if(clients_.begin(), clients_.end(),
                                          [](const ClientPtr& c) { return !c->askedForFeedback; });
        clients_.erase(oneShot != clients_.end() ? oneShot : clients_.begin());
    }
    return messages;
}

std::uint16_t OscSurfaceCore::GetPort() const
{
    std::lock_guard lock(mutex_);
    return settings_.port;
}

void OscSurfaceCore::SetBoundPort(std::uint16_t port)
{
    std::lock_guard lock(mutex_);
    boundPort_ = port;
}

OscSettings::Button OscSurfaceCore::GetButton(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < settings_.buttons.size() ? settings_.buttons[index] : OscSettings::Button{};
}

void OscSurfaceCore::SetButton(std::size_t index, const OscSettings::Button& button)
{
    std::lock_guard lock(mutex_);
    if (index < settings_.buttons.size())
        settings_.buttons[index] = button;
}

std::vector<OscSurfaceCore::ClientInfo> OscSurfaceCore::GetClients() const
{
    std::lock_guard lock(mutex_);
    std::vector<ClientInfo> out;
    for (const ClientPtr& c : clients_)
        out.push_back({c->source, DestinationLocked(c), c->bankOffset, c->bankSize, c->feedback});
    return out;
}

std::optional<OscSurfaceCore::ClientInfo> OscSurfaceCore::GetClient(const OscPeer& source) const
{
    for (const ClientInfo& info : GetClients())
        if (info.source == source)
            return info;
    return std::nullopt;
}

std::uint64_t OscSurfaceCore::DroppedPackets() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

} // namespace zorosc
