#include "OscSurfaceCore.h"

#include "OscFeedbackBits.h"
#include "OscGainLaw.h"

#include <zorrefapp/RefAppProfile.h>

#include <lo/lo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
constexpr float kSignalLevel = 0.01f; // -40 dB
constexpr int kMeterLeds = 16;
constexpr float kDeltaRangeDB = 200.0f;
// The convention's jog unit: a fifth of a second; with crawl, one frame.
constexpr double kJogUnitSeconds = 0.2;

std::uint32_t ReadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// liblo hands out argument pointers into the packet, aligned to 4 bytes only: values are
// copied out rather than read through its 8-byte-aligned union.
template <typename T>
T ReadArg(const void* arg)
{
    T value;
    std::memcpy(&value, arg, sizeof value);
    return value;
}

struct Args {
    const char* types;
    int argc;
    void** argv;
};

// A numeric argument of any of the usual OSC number types; booleans count as 0 and 1.
std::optional<double> Number(const Args& m, int i)
{
    if (i >= m.argc)
        return std::nullopt;
    const void* arg = m.argv[i];
    double value = 0;
    switch (m.types[i]) {
    case LO_INT32: value = ReadArg<std::int32_t>(arg); break;
    case LO_FLOAT: value = ReadArg<float>(arg); break;
    case LO_DOUBLE: value = ReadArg<double>(arg); break;
    case LO_INT64: value = static_cast<double>(ReadArg<std::int64_t>(arg)); break;
    case LO_TRUE: return 1.0;
    case LO_FALSE: return 0.0;
    default: return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole number within [lo, hi]; fractions and anything outside are refused.
std::optional<std::uint32_t> Index(const Args& m, int i, std::uint32_t lo, std::uint32_t hi)
{
    const std::optional<double> v = Number(m, i);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// Press-style messages act with no argument or a non-zero first argument; a zero is the
// key's release. A first argument that is not a number makes the message invalid.
std::optional<bool> Pressed(const Args& m)
{
    if (m.argc == 0)
        return true;
    const std::optional<double> v = Number(m, 0);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

// "12" -> 12; anything but a plain decimal number from 1 up is refused.
std::optional<std::uint32_t> PathNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Owns one liblo message (an opaque pointer in liblo's interface).
class MessagePtr {
public:
    explicit MessagePtr(lo_message message) : message_(message) {}
    ~MessagePtr()
    {
        if (message_)
            lo_message_free(message_);
    }
    MessagePtr(const MessagePtr&) = delete;
    MessagePtr& operator=(const MessagePtr&) = delete;
    lo_message get() const { return message_; }
    explicit operator bool() const { return message_ != nullptr; }

private:
    lo_message message_;
};

const char* LampPath(OscTransportLamp lamp)
{
    switch (lamp) {
    case OscTransportLamp::Stop: return "/transport_stop";
    case OscTransportLamp::Play: return "/transport_play";
    case OscTransportLamp::Record: return "/rec_enable_toggle";
    case OscTransportLamp::Rewind: return "/rewind";
    case OscTransportLamp::Forward: return "/ffwd";
    case OscTransportLamp::Cycle: return "/loop_toggle";
    case OscTransportLamp::Pause: return "/transport_pause";
    case OscTransportLamp::Count: break;
    }
    return nullptr;
}

float MeterDB(float level)
{
    return level > 0.f ? std::max(OscGainLaw::kMinimumDB, 20.f * std::log10(level)) : OscGainLaw::kMinimumDB;
}

// The gain as gain mode 1 shows it in the name's place.
std::string GainText(float dB)
{
    if (dB <= OscGainLaw::kMinimumDB)
        return "-inf dB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", static_cast<double>(dB));
    return text;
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
std::optional<double> ControlValue(StripControl control, const Args& m, int i)
{
    const std::optional<double> v = Number(m, i);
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

// "Send 3" -> 3; 0 for any other name.
std::uint32_t SendNumber(const std::string& name)
{
    static const std::string kPrefix = "Send ";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    return PathNumber(name.substr(kPrefix.size())).value_or(0);
}

} // namespace

OscSurfaceCore::OscSurfaceCore(mirvasdk::kit::SurfaceHost& host, OscFeedbackSink& sink) : host_(host), sink_(sink)
{
    OscPeer::ParseAddress(settings_.listen, listenAddress_.address);
}

// Found by name, as the host calls them, so that no component number is assumed; looked up
// once per channel (the host is asked without the lock) and kept until the layout changes.
OscSurfaceCore::ChannelComponents OscSurfaceCore::ComponentsOf(std::uint32_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto it = components_.find(channel); it != components_.end())
            return it->second;
    }
    ChannelComponents found;
    std::map<std::uint32_t, std::uint32_t> sends; // send number -> component
    for (std::uint32_t component = 0; component < kMaxComponentsLooked; ++component) {
        bool has = false;
        std::string name;
        if (!host_.HasComponent(channel, component, has) || !has || !host_.GetComponentName(channel, component, name))
            continue;
        if ((name == "Pan" || name == "Balance") && !found.pan)
            found.pan = component;
        else if (const std::uint32_t n = SendNumber(name); n != 0)
            sends.emplace(n, component);
    }
    // Send 1, 2, ... as long as they follow on.
    for (std::uint32_t n = 1; sends.count(n); ++n)
        found.sends.push_back(sends[n]);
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
                             SendSnapshot& now)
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

    // liblo validates the layout and converts to host byte order in its own copy.
    std::vector<std::uint8_t> copy(data, data + size);
    int result = 0;
    MessagePtr message(lo_message_deserialise(copy.data(), copy.size(), &result));
    if (!message)
        return false;
    const char* types = lo_message_get_types(message.get());
    const int argc = lo_message_get_argc(message.get());
    void** argv = reinterpret_cast<void**>(lo_message_get_argv(message.get()));
    if (!types)
        types = "";
    if (argc < 0 || static_cast<int>(std::strlen(types)) != argc)
        return false;

    ClientPtr client;
    bool isNew = false;
    {
        std::lock_guard lock(mutex_);
        nowMs_ = std::max(nowMs_, now);
        client = FindClientLocked(from);
        if (!client) {
            client = NewClientLocked(from, now);
            isNew = true;
        }
    }
    if (!Dispatch(path, Message{types, argc, argv}, client))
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

bool OscSurfaceCore::Dispatch(const std::string& path, const Message& m, const ClientPtr& client)
{
    static const std::string kStripPrefix = "/strip/";
    static const std::string kMasterPrefix = "/master/";
    static const std::string kSurfacePrefix = "/set_surface";
    if (path.compare(0, kStripPrefix.size(), kStripPrefix) == 0) {
        std::string rest = path.substr(kStripPrefix.size());
        static const std::string kSend = "send/";
        const bool send = rest.compare(0, kSend.size(), kSend) == 0;
        if (send)
            rest.erase(0, kSend.size());
        const std::size_t slash = rest.find('/');
        if (send) {
            std::optional<std::uint32_t> ssid;
            if (slash != std::string::npos && !(ssid = PathNumber(rest.substr(slash + 1))))
                return false;
            return DispatchStripSend(rest.substr(0, slash), ssid, m, client);
        }
        if (slash == std::string::npos)
            return DispatchStrip(rest, std::nullopt, m, client);
        const std::optional<std::uint32_t> ssid = PathNumber(rest.substr(slash + 1));
        if (!ssid)
            return false;
        return DispatchStrip(rest.substr(0, slash), ssid, m, client);
    }
    if (path.compare(0, kMasterPrefix.size(), kMasterPrefix) == 0)
        return DispatchMaster(path.substr(kMasterPrefix.size()), m, client);
    static const std::string kSelectPrefix = "/select/";
    if (path.compare(0, kSelectPrefix.size(), kSelectPrefix) == 0)
        return DispatchSelect(path.substr(kSelectPrefix.size()), m, client);
    if (path.compare(0, kSurfacePrefix.size(), kSurfacePrefix) == 0)
        return DispatchSurface(path, m, client);
    return DispatchTransport(path, m, client);
}

bool OscSurfaceCore::DispatchTransport(const std::string& path, const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    struct TransportEntry {
        const char* path;
        OscTransportAction action;
    };
    static constexpr TransportEntry kTransport[] = {
        {"/transport_play", OscTransportAction::Play},
        {"/transport_stop", OscTransportAction::Stop},
        {"/rec_enable_toggle", OscTransportAction::Record},
        {"/goto_start", OscTransportAction::GotoStart},
        {"/loop_toggle", OscTransportAction::ToggleCycle},
        {"/next_marker", OscTransportAction::GotoNext},
        {"/prev_marker", OscTransportAction::GotoPrevious},
    };
    for (const TransportEntry& entry : kTransport) {
        if (path != entry.path)
            continue;
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        if (*pressed) {
            host_.Transport(entry.action);
            EchoTransport();
        }
        return true;
    }

    if (path == "/toggle_roll") {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        if (*pressed) {
            bool rolling;
            {
                std::lock_guard lock(mutex_);
                rolling = lamps_[static_cast<std::size_t>(OscTransportLamp::Play)];
            }
            host_.Transport(rolling ? OscTransportAction::Stop : OscTransportAction::Play);
            EchoTransport();
        }
        return true;
    }

    if (path == "/ffwd" || path == "/rewind") {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        if (!*pressed)
            return true;
        const bool forward = path == "/ffwd";
        bool running;
        {
            std::lock_guard lock(mutex_);
            running = lamps_[static_cast<std::size_t>(forward ? OscTransportLamp::Forward : OscTransportLamp::Rewind)];
        }
        if (forward)
            host_.Transport(running ? OscTransportAction::EndForward : OscTransportAction::BeginForward);
        else
            host_.Transport(running ? OscTransportAction::EndRewind : OscTransportAction::BeginRewind);
        return true;
    }

    if (path == "/set_transport_speed") {
        // The host knows play, stop and fast wind: the sign and size pick the nearest.
        const std::optional<double> speed = Number(m, 0);
        if (!speed || std::fabs(*speed) > 1000.0)
            return false;
        if (*speed == 0.0)
            host_.Transport(OscTransportAction::Stop);
        else if (*speed < 0.0)
            host_.Transport(OscTransportAction::BeginRewind);
        else if (*speed > 1.0)
            host_.Transport(OscTransportAction::BeginForward);
        else
            host_.Transport(OscTransportAction::Play);
        EchoTransport();
        return true;
    }

    if (path == "/transport_speed") {
        std::lock_guard lock(mutex_);
        SendLocked(*client, "/transport_speed", {SpeedLocked()});
        return true;
    }

    if (path == "/locate") {
        // samples [roll]: the host moves by frames, so the jump is the difference. The playhead
        // is read to the millisecond and may rest between frames: the jump is not rounded to
        // whole frames, and aims a millisecond inside the target's frame, so that it lands in
        // that frame whatever the reading's rounding.
        const std::optional<double> samples = Number(m, 0);
        if (!samples || *samples < 0.0 || *samples > 1e13)
            return false;
        std::optional<double> roll;
        if (m.argc >= 2 && !(roll = Number(m, 1)))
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
            host_.Transport(OscTransportAction::Play);
        return true;
    }

    if (path == "/transport_frame") {
        double position = 0;
        if (!host_.GetPositionSeconds(position))
            return true;
        std::lock_guard lock(mutex_);
        SendLocked(*client, "/transport_frame", {static_cast<std::int64_t>(std::llround(position * kLocateSampleRate))});
        return true;
    }

    if (path == "/jog" || path == "/jump_seconds") {
        // /jog delta [crawl]: in the convention's units; /jump_seconds seconds.
        const std::optional<double> delta = Number(m, 0);
        if (!delta || std::fabs(*delta) > 1e6)
            return false;
        std::optional<double> crawl;
        if (m.argc >= 2 && !(crawl = Number(m, 1)))
            return false;
        const double seconds = path == "/jump_seconds" ? 1.0 : crawl && *crawl != 0.0 ? 1.0 / ZORREFAPP_FRAMES_PER_SECOND
                                                                                     : kJogUnitSeconds;
        if (*delta != 0.0)
            host_.Jog(static_cast<float>(*delta * seconds * ZORREFAPP_FRAMES_PER_SECOND));
        return true;
    }

    if (path == "/scrub") {
        // Ours: frames, signed.
        const std::optional<double> delta = Number(m, 0);
        if (!delta || std::fabs(*delta) > 1e6)
            return false;
        if (*delta != 0.0)
            host_.Jog(static_cast<float>(*delta));
        return true;
    }

    if (path == "/session_name") {
        // The application's project name, or an empty text when it gives none.
        std::string name;
        if (!host_.GetProjectText(ZORREFAPP_TIME_DISPLAY_PROJECT_NAME, name))
            name.clear();
        std::lock_guard lock(mutex_);
        SendLocked(*client, "/session_name", {name});
        return true;
    }

    if (path == "/marker" || path == "/goto_marker") {
        std::uint32_t count = 0;
        if (m.argc < 1)
            return false;
        std::optional<std::uint32_t> index;
        std::string name;
        if (m.types[0] == LO_STRING) {
            const std::string wanted(static_cast<const char*>(m.argv[0]));
            if (host_.GetMarkerCount(count)) {
                for (std::uint32_t i = 0; i < count && i < 100000 && !index; ++i)
                    if (host_.GetMarkerName(i, name) && name == wanted)
                        index = i;
            }
        } else {
            // Markers count from 1 on the wire, as strips do.
            const std::optional<std::uint32_t> number = Index(m, 0, 1, 0xFFFFFFFFu);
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

    std::string command;
    {
        std::lock_guard lock(mutex_);
        if (path == "/goto_end")
            command = settings_.gotoEndCommand;
        else if (path == "/add_marker")
            command = settings_.addMarkerCommand;
        else if (path == "/remove_marker")
            command = settings_.removeMarkerCommand;
        else if (path == "/save_state")
            command = settings_.saveCommand;
        else if (path == "/toggle_click")
            command = settings_.clickCommand;
        else
            command = "\n"; // none of these
    }
    if (command != "\n")
        return RunCommand(command, msg);

    if (path == "/cancel_all_solos") {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        std::uint32_t count = 0;
        if (*pressed && host_.GetChannelCount(count)) {
            for (std::uint32_t i = 0; i < count && i < kMaxChannelsWalked; ++i) {
                std::uint32_t channel = 0;
                bool solo = false;
                if (host_.GetChannelIDForIndex(i, channel) &&
                    host_.GetChannelState(channel, OscChannelState::Solo, solo) && solo)
                    host_.SetChannelState(channel, OscChannelState::Solo, false);
            }
        }
        return true;
    }

    if (path == "/bank_up" || path == "/bank_down") {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        if (*pressed) {
            std::uint32_t count = 0, size;
            host_.GetChannelCount(count);
            {
                std::lock_guard lock(mutex_);
                size = BankSizeLocked(*client, count);
            }
            MoveBank(client, path == "/bank_up" ? std::int64_t(size) : -std::int64_t(size));
        }
        return true;
    }

    if (path == "/bank_delta") {
        const std::optional<double> delta = Number(m, 0);
        if (!delta || *delta != std::floor(*delta) || std::fabs(*delta) > 1e6)
            return false;
        std::uint32_t count = 0, size;
        host_.GetChannelCount(count);
        {
            std::lock_guard lock(mutex_);
            size = BankSizeLocked(*client, count);
        }
        MoveBank(client, static_cast<std::int64_t>(*delta) * size);
        return true;
    }

    if (path == "/refresh") {
        std::lock_guard lock(mutex_);
        client->askedForFeedback = true;
        client->Forget();
        SendGlobalsLocked(*client);
        return true;
    }

    if (path == "/button") {
        const std::optional<std::uint32_t> number = Index(m, 0, 1, OscSettings::kButtonCount);
        if (!number)
            return false;
        if (m.argc >= 2) {
            const std::optional<double> press = Number(m, 1);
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
    return false;
}

// Addresses that run a host command: no argument, a press value, or a name (which the host's
// command has no use for).
bool OscSurfaceCore::RunCommand(const std::string& commandID, const Message& msg)
{
    const Args m{msg.types, msg.argc, msg.argv};
    bool run = m.argc == 0 || m.types[0] == LO_STRING;
    if (!run) {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        run = *pressed;
    }
    if (run && !commandID.empty())
        host_.ExecuteCommand(std::string(), commandID);
    return true;
}

bool OscSurfaceCore::DispatchSurface(const std::string& path, const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    // bank_size strip_types feedback fader_mode send_page_size plugin_page_size port
    static const char* const kFields[] = {"bank_size", "strip_types", "feedback", "gainmode",
                                          "send_page_size", "plugin_page_size", "port"};
    static constexpr std::uint32_t kLimits[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0xFFFFu, 0xFFFFu, 65535};
    std::optional<std::uint32_t> values[7];
    if (path == "/set_surface") {
        if (m.argc < 1)
            return false;
        for (int i = 0; i < 7 && i < m.argc; ++i)
            if (!(values[i] = Index(m, i, 0, kLimits[i])))
                return false;
    } else {
        int field = -1;
        for (int i = 0; i < 7; ++i)
            if (path == std::string("/set_surface/") + kFields[i])
                field = i;
        if (field < 0 || !(values[field] = Index(m, 0, 0, kLimits[field])))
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

bool OscSurfaceCore::DispatchStrip(const std::string& what, std::optional<std::uint32_t> pathSsid,
                                   const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    const std::optional<StripControl> control = StripControlFor(what);
    if (!control)
        return false;
    const std::optional<std::uint32_t> ssid = pathSsid ? pathSsid : Index(m, 0, 1, 0xFFFFFFFFu);
    if (!ssid)
        return false;
    const std::optional<double> value = ControlValue(*control, m, pathSsid ? 0 : 1);
    if (!value)
        return false;

    std::uint32_t count = 0, index;
    host_.GetChannelCount(count);
    {
        std::lock_guard lock(mutex_);
        if (*ssid > BankSizeLocked(*client, count))
            return false;
        index = client->bankOffset + *ssid - 1;
    }
    std::uint32_t channel = 0;
    // A strip past the last channel is empty: valid, with nothing to act on.
    if (index >= count || !host_.GetChannelIDForIndex(index, channel))
        return true;
    Apply(channel, static_cast<int>(*control), *value);
    EchoStrip(client, *ssid, channel, what);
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
            SendLevelLocked(c, ssid, cache, Section::Strip, fader, true);
        break;
    case StripControl::Trim:
        cache.trim = 0.f;
        if (values)
            SendStripLocked(c, "/strip/trimdB", ssid, 0.f);
        break;
    case StripControl::Pan:
        cache.pan = pan;
        if (values)
            SendStripLocked(c, "/strip/pan_stereo_position", ssid, pan);
        break;
    case StripControl::Mute: cache.mute = on; if (buttons) SendStripLocked(c, "/strip/mute", ssid, on); break;
    case StripControl::Solo: cache.solo = on; if (buttons) SendStripLocked(c, "/strip/solo", ssid, on); break;
    case StripControl::Rec: cache.rec = on; if (buttons) SendStripLocked(c, "/strip/recenable", ssid, on); break;
    case StripControl::Select: cache.select = on; if (buttons) SendStripLocked(c, "/strip/select", ssid, on); break;
    }
}

bool OscSurfaceCore::DispatchMaster(const std::string& what, const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    const std::optional<StripControl> control = StripControlFor(what);
    if (!control || *control == StripControl::Solo || *control == StripControl::Rec ||
        *control == StripControl::Select)
        return false;
    const std::optional<double> value = ControlValue(*control, m, 0);
    if (!value)
        return false;
    std::uint32_t master = 0;
    if (!host_.GetMasterChannelID(master))
        return true;
    Apply(master, static_cast<int>(*control), *value);
    EchoMaster(client, what);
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
            SendLevelLocked(c, 0, cache, Section::Master, fader, true);
        break;
    case StripControl::Mute:
        cache.mute = mute ? 1.f : 0.f;
        if (wanted)
            SendLocked(c, "/master/mute", {*cache.mute});
        break;
    case StripControl::Trim:
        cache.trim = 0.f;
        if (wanted)
            SendLocked(c, "/master/trimdB", {0.f});
        break;
    case StripControl::Pan:
        cache.pan = pan;
        if (wanted)
            SendLocked(c, "/master/pan_stereo_position", {pan});
        break;
    default: break;
    }
}

// The host's selected channel as one more strip; next and previous move the selection.
bool OscSurfaceCore::DispatchSelect(const std::string& what, const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    if (what == "next" || what == "prev" || what == "previous") {
        const std::optional<bool> pressed = Pressed(m);
        if (!pressed)
            return false;
        if (*pressed)
            host_.MoveSelection(what == "next" ? 1 : -1);
        return true;
    }
    if (what.rfind("send_", 0) == 0)
        return DispatchSelectSend(what.substr(5), msg, client);
    const std::optional<StripControl> control = StripControlFor(what);
    if (!control || *control == StripControl::Select)
        return false;
    const std::optional<double> value = ControlValue(*control, m, 0);
    if (!value)
        return false;
    std::uint32_t channel = 0;
    if (!host_.GetSelectedChannel(channel))
        return true; // nothing selected: valid, with nothing to act on
    Apply(channel, static_cast<int>(*control), *value);
    EchoSelect(client, static_cast<int>(*control));
    return true;
}

namespace {

// A send's value as /strip/send/... and /select/send_... carry it: gain in dB, fader a
// position 0..1, enable any number (0 off).
std::optional<double> SendValue(const std::string& what, const Args& m, int i)
{
    const std::optional<double> v = Number(m, i);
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

} // namespace

// /strip/send/gain|fader|enable strip send value (or the strip in the path); the writer
// hears what the host made of it.
bool OscSurfaceCore::DispatchStripSend(const std::string& what, std::optional<std::uint32_t> pathSsid,
                                       const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    const int first = pathSsid ? 0 : 1;
    const std::optional<std::uint32_t> ssid = pathSsid ? pathSsid : Index(m, 0, 1, 0xFFFFFFFFu);
    const std::optional<std::uint32_t> send = Index(m, first, 1, 0xFFFFu);
    const std::optional<double> value = SendValue(what, m, first + 1);
    if (!ssid || !send || !value)
        return false;
    std::uint32_t count = 0, index;
    host_.GetChannelCount(count);
    {
        std::lock_guard lock(mutex_);
        if (*ssid > BankSizeLocked(*client, count))
            return false;
        index = client->bankOffset + *ssid - 1;
    }
    std::uint32_t channel = 0;
    SendSnapshot now;
    // An empty strip or a send the channel lacks: valid, with nothing to act on.
    if (index >= count || !host_.GetChannelIDForIndex(index, channel) || !SetSend(channel, *send, what, *value, now))
        return true;
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    if (!c.Wants(feedback::kStripValues))
        return true;
    const auto echo = [&](const char* name, const Arg& v) {
        if (pathSsid)
            SendLocked(c, std::string("/strip/send/") + name + "/" + std::to_string(*ssid),
                       {static_cast<std::int32_t>(*send), v});
        else
            SendLocked(c, std::string("/strip/send/") + name,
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
bool OscSurfaceCore::DispatchSelectSend(const std::string& what, const Message& msg, const ClientPtr& client)
{
    const Args m{msg.types, msg.argc, msg.argv};
    const std::optional<std::uint32_t> send = Index(m, 0, 1, 0xFFFFu);
    const std::optional<double> value = SendValue(what, m, 1);
    if (!send || !value)
        return false;
    std::uint32_t channel = 0;
    SendSnapshot now;
    if (host_.GetSelectedChannel(channel) && SetSend(channel, *send, what, *value, now))
        EchoSelect(client, kEchoSelectSends);
    return true;
}

void OscSurfaceCore::EchoSelect(const ClientPtr& client, int control)
{
    std::uint32_t channel = 0;
    if (!host_.GetSelectedChannel(channel))
        return;
    const ChannelSnapshot strip = ReadChannel(channel, false, true, channel, true);
    std::lock_guard lock(mutex_);
    OscClientSurface& c = *client;
    ++c.echoes;
    if (c.selectedChannel != channel) {
        const std::size_t shown = c.selected.sends.size();
        c.selected = {};
        c.selected.sends.resize(shown);
        c.selectedChannel = channel;
    }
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
    DiffStripLocked(c, 0, c.selected, strip, Section::Select);
}

OscSurfaceCore::ChannelSnapshot OscSurfaceCore::ReadChannel(std::uint32_t channel, bool meters, bool haveSelected,
                                                            std::uint32_t selected, bool sends)
{
    ChannelSnapshot strip;
    strip.exists = true;
    const ChannelComponents components = ComponentsOf(channel);
    // Without a pan component the strip shows the centre, as a host without pan sounds.
    if (components.pan)
        host_.GetParameterValue(channel, *components.pan, ZORREFAPP_PAN_PARAMETER_POSITION, strip.pan);
    for (std::size_t i = 0; sends && i < components.sends.size(); ++i) {
        SendSnapshot& send = strip.sends.emplace_back();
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
    SetTransportLamp(OscTransportLamp::Play, play);
    SetTransportLamp(OscTransportLamp::Stop, stop);
    SetTransportLamp(OscTransportLamp::Record, record);
    return true;
}

void OscSurfaceCore::HostTransportLamp(OscTransportLamp lamp, bool on)
{
    const bool readBack =
        lamp == OscTransportLamp::Play || lamp == OscTransportLamp::Stop || lamp == OscTransportLamp::Record;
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
    OscPeer to{client->source.address, client->source.port};
    if (client->feedbackPort != 0)
        to.port = client->feedbackPort;
    else if (settings_.feedbackPort != 0)
        to.port = settings_.feedbackPort;
    return to;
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

void OscSurfaceCore::SendLocked(const OscClientSurface& client, const std::string& path, const std::vector<Arg>& args)
{
    OscPeer to = client.source;
    if (client.feedbackPort != 0)
        to.port = client.feedbackPort;
    else if (settings_.feedbackPort != 0)
        to.port = settings_.feedbackPort;
    // Never to anyone outside the list, whatever the client's setup says.
    if (!to.Valid() || !settings_.allow.Allows(to))
        return;
    MessagePtr message(lo_message_new());
    if (!message)
        return;
    for (const Arg& arg : args) {
        if (const std::int32_t* i = std::get_if<std::int32_t>(&arg))
            lo_message_add_int32(message.get(), *i);
        else if (const float* f = std::get_if<float>(&arg))
            lo_message_add_float(message.get(), *f);
        else if (const std::int64_t* h = std::get_if<std::int64_t>(&arg))
            lo_message_add_int64(message.get(), *h);
        else
            lo_message_add_string(message.get(), std::get<std::string>(arg).c_str());
    }
    std::size_t size = 0;
    void* bytes = lo_message_serialise(message.get(), path.c_str(), nullptr, &size);
    if (!bytes)
        return;
    sink_.Send(to, bytes, size);
    std::free(bytes);
}

void OscSurfaceCore::SendStripLocked(const OscClientSurface& client, const char* path, std::uint32_t ssid,
                                     const Arg& value)
{
    if (client.Wants(feedback::kSsidInPath))
        SendLocked(client, std::string(path) + "/" + std::to_string(ssid), {value});
    else
        SendLocked(client, path, {static_cast<std::int32_t>(ssid), value});
}

void OscSurfaceCore::SendSectionLocked(const OscClientSurface& c, Section section, std::uint32_t ssid,
                                       const char* name, const Arg& value)
{
    switch (section) {
    case Section::Strip: SendStripLocked(c, (std::string("/strip/") + name).c_str(), ssid, value); break;
    case Section::Master: SendLocked(c, std::string("/master/") + name, {value}); break;
    case Section::Select: SendLocked(c, std::string("/select/") + name, {value}); break;
    }
}

// The fader as the client's gain mode has it. A change in mode 1 shows the gain in the
// name's place until kGainNameMs have passed.
void OscSurfaceCore::SendLevelLocked(OscClientSurface& c, std::uint32_t ssid, OscClientSurface::StripCache& cache,
                                     Section section, float position, bool force)
{
    const float dB = OscGainLaw::PositionToDB(position);
    const bool changed = force || cache.fader != position;
    cache.fader = position;
    cache.gain = dB;
    if (!changed)
        return;
    if (c.SendsGain())
        SendSectionLocked(c, section, ssid, "gain", dB);
    if (c.SendsFader())
        SendSectionLocked(c, section, ssid, "fader", position);
    if (c.GainAsName()) {
        cache.name = GainText(dB);
        SendSectionLocked(c, section, ssid, "name", *cache.name);
        cache.nameBackMs = std::max<std::uint64_t>(nowMs_ + kGainNameMs, 1);
    }
}

void OscSurfaceCore::SendTransportLocked(const OscClientSurface& client, OscTransportLamp lamp)
{
    if (const char* path = LampPath(lamp); path && client.Wants(feedback::kMaster))
        SendLocked(client, path, {std::int32_t(lamps_[static_cast<std::size_t>(lamp)] ? 1 : 0)});
}

// What a client that just arrived or asked again must know beyond its strips.
void OscSurfaceCore::SendGlobalsLocked(const OscClientSurface& client)
{
    for (std::size_t i = 0; i < lamps_.size(); ++i)
        SendTransportLocked(client, static_cast<OscTransportLamp>(i));
    if (client.Wants(feedback::kMaster))
        SendLocked(client, "/transport_speed", {SpeedLocked()});
    if (client.Wants(feedback::kTimecode) && !timeDisplay_.empty())
        SendLocked(client, "/position/smpte", {timeDisplay_});
    if (client.Wants(feedback::kMaster) && markerName_)
        SendLocked(client, "/marker_name", {*markerName_});
}

float OscSurfaceCore::SpeedLocked() const
{
    const auto lamp = [&](OscTransportLamp l) { return lamps_[static_cast<std::size_t>(l)]; };
    if (lamp(OscTransportLamp::Rewind))
        return -static_cast<float>(ZORREFAPP_WIND_SPEED);
    if (lamp(OscTransportLamp::Forward))
        return static_cast<float>(ZORREFAPP_WIND_SPEED);
    return lamp(OscTransportLamp::Play) && !lamp(OscTransportLamp::Pause) ? 1.f : 0.f;
}

void OscSurfaceCore::BroadcastLocked(std::uint32_t bits, const std::string& path, const std::vector<Arg>& args)
{
    for (const ClientPtr& client : clients_)
        if (client->Wants(bits))
            SendLocked(*client, path, args);
}

void OscSurfaceCore::SetTransportLamp(OscTransportLamp lamp, bool on)
{
    if (lamp == OscTransportLamp::Count)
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

void OscSurfaceCore::DiffStripLocked(OscClientSurface& c, std::uint32_t ssid, OscClientSurface::StripCache& cache,
                                     const ChannelSnapshot& strip, Section section)
{
    const bool master = section == Section::Master;
    const bool values = c.Wants(master ? feedback::kMaster : feedback::kStripValues);
    const bool buttons = c.Wants(master ? feedback::kMaster : feedback::kStripButtons);
    const auto update = [&](auto& cached, auto value, const char* name) {
        if (cached != value) {
            cached = value;
            SendSectionLocked(c, section, ssid, name, Arg(value));
        }
    };
    // An empty strip says so: a blank name and everything at rest.
    const std::string name = strip.exists ? strip.name : " ";
    const float on = 1.f, off = 0.f;
    // The name comes back once a gain shown in its place has had its moment.
    const bool nameBack = cache.nameBackMs != 0 && nowMs_ >= cache.nameBackMs;
    if (nameBack) {
        cache.nameBackMs = 0;
        cache.name.reset();
    }
    if ((buttons || nameBack) && cache.nameBackMs == 0)
        update(cache.name, name, "name");
    if (buttons) {
        update(cache.mute, strip.mute ? on : off, "mute");
        if (!master) {
            update(cache.solo, strip.solo ? on : off, "solo");
            update(cache.rec, strip.rec ? on : off, "recenable");
        }
        if (section == Section::Strip)
            update(cache.select, strip.select ? on : off, "select");
    }
    if (values) {
        SendLevelLocked(c, ssid, cache, section, strip.exists ? strip.fader : 0.f, false);
        update(cache.trim, 0.f, "trimdB");
        update(cache.pan, strip.exists ? strip.pan : 0.f, "pan_stereo_position");
    }
    if (section == Section::Select)
        SendSelectSendsLocked(c, strip, values, buttons);
    if (section != Section::Strip)
        return;
    const float level = strip.exists ? strip.meter : 0.f;
    if (c.Wants(feedback::kMeter)) {
        // On the fader's scale unless the client counts in dB, so a meter lines up with its fader.
        const float shown = c.MetersInDB() ? MeterDB(level) : OscGainLaw::DBToPosition(MeterDB(level));
        const float step = c.MetersInDB() ? 0.1f : 0.001f;
        if (!cache.meter || std::fabs(*cache.meter - shown) > step) {
            cache.meter = shown;
            SendStripLocked(c, "/strip/meter", ssid, shown);
        }
    }
    if (c.Wants(feedback::kMeterLeds)) {
        const int lit = std::clamp(static_cast<int>(std::lround(level * kMeterLeds)), 0, kMeterLeds);
        update(cache.leds, static_cast<std::int32_t>((1u << lit) - 1u), "meter");
    }
    if (c.Wants(feedback::kSignal))
        update(cache.signal, level > kSignalLevel ? on : off, "signal");
}

// The selected channel's sends: /select/send_gain and/or send_fader (the gain mode's choice),
// send_enable and send_name, each with the send's number from 1. Sends the channel lacks
// (after the selection moved to one with fewer) are told blank and at rest once.
void OscSurfaceCore::SendSelectSendsLocked(OscClientSurface& c, const ChannelSnapshot& strip, bool values,
                                           bool buttons)
{
    std::size_t count = strip.sends.size();
    if (c.sendPageSize != 0)
        count = std::min<std::size_t>(count, c.sendPageSize);
    if (c.selected.sends.size() < count)
        c.selected.sends.resize(count);
    static const SendSnapshot kNone{" ", 0.f, 0.f};
    for (std::size_t i = 0; i < c.selected.sends.size(); ++i) {
        OscClientSurface::SendCache& cache = c.selected.sends[i];
        const SendSnapshot& send = i < count ? strip.sends[i] : kNone;
        const std::int32_t id = static_cast<std::int32_t>(i + 1);
        if (buttons && cache.name != send.name)
            SendLocked(c, "/select/send_name", {id, *(cache.name = send.name)});
        if (!values)
            continue;
        if (cache.level != send.level) {
            cache.level = send.level;
            if (c.SendsGain())
                SendLocked(c, "/select/send_gain", {id, OscGainLaw::PositionToDB(send.level)});
            if (c.SendsFader())
                SendLocked(c, "/select/send_fader", {id, send.level});
        }
        if (cache.on != send.on)
            SendLocked(c, "/select/send_enable", {id, *(cache.on = send.on)});
    }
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
        nowMs_ = std::max(nowMs_, nowMs);
        ticked_ = true;
        for (const ClientPtr& client : clients_) {
            OscClientSurface& c = *client;
            if (c.Wants(feedback::kHeartbeat)) {
                if (c.lastHeartbeatMs == 0)
                    c.lastHeartbeatMs = nowMs;
                else if (nowMs - c.lastHeartbeatMs >= kHeartbeatMs) {
                    c.lastHeartbeatMs = nowMs;
                    c.heartbeatOn = !c.heartbeatOn;
                    SendLocked(c, "/heartbeat", {c.heartbeatOn ? 1.0f : 0.0f});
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
    std::map<std::uint32_t, ChannelSnapshot> channels;
    const auto read = [&](std::uint32_t channel, ChannelSnapshot& strip) {
        strip = ReadChannel(channel, wantMeters, haveSelected, selected);
    };
    for (const auto& [offset, bankSize] : ranges) {
        const std::uint32_t size = bankSize == 0 ? std::min(count, kMaxBankSize) : bankSize;
        for (std::uint32_t i = offset; i < count && i - offset < size; ++i) {
            if (channels.count(i))
                continue;
            ChannelSnapshot& strip = channels[i];
            std::uint32_t channel = 0;
            if (host_.GetChannelIDForIndex(i, channel))
                read(channel, strip);
        }
    }
    ChannelSnapshot master;
    std::uint32_t masterID = 0;
    if (wantMaster && host_.GetMasterChannelID(masterID))
        read(masterID, master);
    master.select = false;
    ChannelSnapshot selectedStrip;
    if (wantSelect && haveSelected)
        selectedStrip = ReadChannel(selected, false, true, selected, true);
    std::string marker;
    const bool haveMarker = lookUpMarker && host_.GetProjectText(ZORREFAPP_TIME_DISPLAY_MARKER, marker);

    std::lock_guard lock(mutex_);
    if (haveMarker && markerName_ != marker) {
        markerName_ = marker;
        BroadcastLocked(feedback::kMaster, "/marker_name", {marker});
    }
    static const ChannelSnapshot kEmpty;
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
                DiffStripLocked(c, s + 1, c.strips[s], it == channels.end() ? kEmpty : it->second, Section::Strip);
            }
            if (c.Wants(feedback::kStripButtons)) {
                const std::int32_t up = c.bankOffset + size < count ? 1 : 0, down = c.bankOffset > 0 ? 1 : 0;
                if (c.bankUp != up)
                    SendLocked(c, "/bank_up", {*(c.bankUp = up)});
                if (c.bankDown != down)
                    SendLocked(c, "/bank_down", {*(c.bankDown = down)});
            }
        }
        if (c.Wants(feedback::kMaster))
            DiffStripLocked(c, 0, c.master, master, Section::Master);
        if (c.Wants(feedback::kSelect)) {
            const std::optional<std::uint32_t> now = haveSelected ? std::optional<std::uint32_t>(selected) : std::nullopt;
            if (c.selectedChannel != now) {
                const std::size_t shown = c.selected.sends.size();
                c.selected = {};
                c.selected.sends.resize(shown); // blanked if the new channel has fewer
                c.selectedChannel = now;
            }
            DiffStripLocked(c, 0, c.selected, selectedStrip, Section::Select);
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
