#include "OscSurfaceCore.h"

#include <lo/lo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zorosc {

namespace {

constexpr std::size_t kMaxPathLength = 256;
constexpr int kMaxBundleDepth = 4;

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

// A numeric argument of any of the usual OSC number types; booleans count as 0 and 1.
std::optional<double> Number(const char* types, int argc, void** argv, int i)
{
    if (i >= argc || !types || static_cast<int>(std::strlen(types)) <= i)
        return std::nullopt;
    const void* arg = argv[i];
    double value = 0;
    switch (types[i]) {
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
std::optional<std::uint32_t> Index(const char* types, int argc, void** argv, int i, std::uint32_t lo,
                                   std::uint32_t hi)
{
    const std::optional<double> v = Number(types, argc, argv, i);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// Press-style messages act with no argument or a non-zero first argument; a zero is the
// key's release. A first argument that is not a number makes the message invalid.
std::optional<bool> Pressed(const char* types, int argc, void** argv)
{
    if (argc == 0)
        return true;
    const std::optional<double> v = Number(types, argc, argv, 0);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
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

} // namespace

OscSurfaceCore::OscSurfaceCore(OscHostInterface& host, OscFeedbackSink& sink) : host_(host), sink_(sink) {}

bool OscSurfaceCore::HandlePacket(const void* data, std::size_t size, const OscPeer& from)
{
    if (!data || size == 0 || size > kMaxPacketSize)
        return false;
    return HandlePacketAtDepth(static_cast<const std::uint8_t*>(data), size, from, 0);
}

bool OscSurfaceCore::HandlePacketAtDepth(const std::uint8_t* data, std::size_t size, const OscPeer& from, int depth)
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
            used |= HandlePacketAtDepth(data + pos, length, from, depth + 1);
            pos += length;
        }
        return used;
    }
    return HandleMessage(data, size, from);
}

bool OscSurfaceCore::HandleMessage(const std::uint8_t* data, std::size_t size, const OscPeer& from)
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

    if (!Dispatch(path, types, argc, argv))
        return false;
    AcceptClient(from);
    return true;
}

bool OscSurfaceCore::Dispatch(const std::string& path, const char* types, int argc, void** argv)
{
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
        const std::optional<bool> pressed = Pressed(types, argc, argv);
        if (!pressed)
            return false;
        if (*pressed)
            host_.Transport(entry.action);
        return true;
    }

    if (path == "/ffwd" || path == "/rewind") {
        const std::optional<bool> pressed = Pressed(types, argc, argv);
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

    if (path == "/jog") {
        const std::optional<double> delta = Number(types, argc, argv, 0);
        if (!delta || std::fabs(*delta) > 1e6)
            return false;
        if (*delta != 0.0)
            host_.Jog(static_cast<float>(*delta));
        return true;
    }

    if (path == "/marker") {
        std::uint32_t count = 0;
        if (argc < 1)
            return false;
        if (types[0] == LO_STRING) {
            const std::string wanted(static_cast<const char*>(argv[0]));
            if (!host_.GetMarkerCount(count))
                return true;
            for (std::uint32_t i = 0; i < count && i < 100000; ++i) {
                std::string name;
                if (host_.GetMarkerName(i, name) && name == wanted) {
                    host_.GotoMarker(i);
                    break;
                }
            }
            return true;
        }
        // Markers count from 1 on the wire, as strips do.
        const std::optional<std::uint32_t> number = Index(types, argc, argv, 0, 1, 0xFFFFFFFFu);
        if (!number)
            return false;
        if (host_.GetMarkerCount(count) && *number <= count)
            host_.GotoMarker(*number - 1);
        return true;
    }

    if (path == "/bank_up" || path == "/bank_down") {
        const std::optional<bool> pressed = Pressed(types, argc, argv);
        if (!pressed)
            return false;
        if (!*pressed)
            return true;
        std::uint32_t count = 0;
        host_.GetChannelCount(count);
        std::lock_guard lock(mutex_);
        const std::uint32_t maxOffset = count > bankSize_ ? count - bankSize_ : 0;
        std::uint32_t offset = bankOffset_;
        if (path == "/bank_up")
            offset = std::min(maxOffset, offset + bankSize_);
        else
            offset = offset > bankSize_ ? offset - bankSize_ : 0;
        if (offset != bankOffset_) {
            bankOffset_ = offset;
            strips_ = {};
            ++stripGeneration_;
        }
        return true;
    }

    if (path == "/set_surface") {
        // bank_size [strip_types feedback fader_mode send_page plugin_page port]
        const std::optional<std::uint32_t> size = Index(types, argc, argv, 0, 0, kMaxStrips);
        if (!size)
            return false;
        std::optional<std::uint32_t> port;
        if (argc >= 7) {
            port = Index(types, argc, argv, 6, 0, 65535);
            if (!port)
                return false;
        }
        std::lock_guard lock(mutex_);
        bankSize_ = *size == 0 ? kMaxStrips : *size;
        bankOffset_ = 0;
        const OscPeer before = DestinationLocked();
        if (port)
            sessionFeedbackPort_ = static_cast<std::uint16_t>(*port);
        strips_ = {};
        ++stripGeneration_;
        if (DestinationLocked() != before)
            ResendAllLocked();
        return true;
    }

    if (path == "/refresh") {
        std::lock_guard lock(mutex_);
        ResendAllLocked();
        return true;
    }

    if (path == "/button") {
        const std::optional<std::uint32_t> number = Index(types, argc, argv, 0, 1, OscSettings::kButtonCount);
        if (!number)
            return false;
        if (argc >= 2) {
            const std::optional<double> press = Number(types, argc, argv, 1);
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

    if (path == "/master/fader") {
        const std::optional<double> value = Number(types, argc, argv, 0);
        if (!value || *value < 0.0 || *value > 1.0)
            return false;
        std::uint32_t master = 0;
        if (host_.GetMasterChannelID(master))
            host_.SetFader(master, static_cast<float>(*value));
        return true;
    }

    static const std::string kStripPrefix = "/strip/";
    if (path.compare(0, kStripPrefix.size(), kStripPrefix) == 0)
        return DispatchStrip(path.substr(kStripPrefix.size()), types, argc, argv);
    return false;
}

bool OscSurfaceCore::DispatchStrip(const std::string& what, const char* types, int argc, void** argv)
{
    std::uint32_t bankSize;
    {
        std::lock_guard lock(mutex_);
        bankSize = bankSize_;
    }
    const std::optional<std::uint32_t> ssid = Index(types, argc, argv, 0, 1, bankSize);
    if (!ssid)
        return false;
    if (what == "fader") {
        const std::optional<double> value = Number(types, argc, argv, 1);
        if (!value || *value < 0.0 || *value > 1.0)
            return false;
        if (const std::optional<std::uint32_t> channel = ChannelForStrip(*ssid))
            host_.SetFader(*channel, static_cast<float>(*value));
        return true;
    }
    const std::optional<double> value = Number(types, argc, argv, 1);
    if (!value)
        return false;
    const bool on = *value != 0.0;
    std::optional<OscChannelState> state;
    if (what == "mute")
        state = OscChannelState::Mute;
    else if (what == "solo")
        state = OscChannelState::Solo;
    else if (what == "recenable")
        state = OscChannelState::RecordArm;
    else if (what != "select")
        return false;
    const std::optional<std::uint32_t> channel = ChannelForStrip(*ssid);
    if (!channel)
        return true;
    if (state)
        host_.SetChannelState(*channel, *state, on);
    else if (on)
        host_.SelectChannel(*channel);
    return true;
}

std::optional<std::uint32_t> OscSurfaceCore::ChannelForStrip(std::uint32_t ssid)
{
    std::uint32_t index;
    {
        std::lock_guard lock(mutex_);
        if (ssid < 1 || ssid > bankSize_)
            return std::nullopt;
        index = bankOffset_ + ssid - 1;
    }
    std::uint32_t count = 0, channel = 0;
    if (!host_.GetChannelCount(count) || index >= count || !host_.GetChannelIDForIndex(index, channel))
        return std::nullopt;
    return channel;
}

void OscSurfaceCore::AcceptClient(const OscPeer& from)
{
    std::lock_guard lock(mutex_);
    if (!from.Valid() || from == client_)
        return;
    const OscPeer before = DestinationLocked();
    client_ = from;
    if (DestinationLocked() != before)
        ResendAllLocked();
}

// A new listener knows nothing yet: everything goes out again, the strips on the next tick.
void OscSurfaceCore::ResendAllLocked()
{
    strips_ = {};
    ++stripGeneration_;
    for (std::size_t i = 0; i < lamps_.size(); ++i)
        SendTransportLocked(static_cast<OscTransportLamp>(i));
    if (!timeDisplay_.empty())
        SendLocked("/position/smpte", {timeDisplay_});
}

OscPeer OscSurfaceCore::DestinationLocked() const
{
    const std::uint16_t port = sessionFeedbackPort_ ? sessionFeedbackPort_ : settings_.feedbackPort;
    if (port != 0)
        return OscPeer{0x7F000001u, port};
    return client_;
}

void OscSurfaceCore::SendLocked(const char* path, const std::vector<Arg>& args)
{
    const OscPeer to = DestinationLocked();
    if (!to.Valid())
        return;
    MessagePtr message(lo_message_new());
    if (!message)
        return;
    for (const Arg& arg : args) {
        if (const std::int32_t* i = std::get_if<std::int32_t>(&arg))
            lo_message_add_int32(message.get(), *i);
        else if (const float* f = std::get_if<float>(&arg))
            lo_message_add_float(message.get(), *f);
        else
            lo_message_add_string(message.get(), std::get<std::string>(arg).c_str());
    }
    std::size_t size = 0;
    void* bytes = lo_message_serialise(message.get(), path, nullptr, &size);
    if (!bytes)
        return;
    sink_.Send(to, bytes, size);
    std::free(bytes);
}

void OscSurfaceCore::SendTransportLocked(OscTransportLamp lamp)
{
    if (const char* path = LampPath(lamp))
        SendLocked(path, {std::int32_t(lamps_[static_cast<std::size_t>(lamp)] ? 1 : 0)});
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
    SendTransportLocked(lamp);
}

void OscSurfaceCore::SetTimeDisplay(std::uint32_t kind, const std::string& text)
{
    // /position/smpte carries timecode only.
    if (kind != ZORREFAPP_TIME_DISPLAY_TIMECODE)
        return;
    std::lock_guard lock(mutex_);
    if (text == timeDisplay_)
        return;
    timeDisplay_ = text;
    SendLocked("/position/smpte", {timeDisplay_});
}

void OscSurfaceCore::InvalidateStrips()
{
    std::lock_guard lock(mutex_);
    strips_ = {};
    ++stripGeneration_;
}

void OscSurfaceCore::Tick(std::uint64_t nowMs)
{
    std::uint32_t offset, size, generation;
    {
        std::lock_guard lock(mutex_);
        if (!ticked_) {
            ticked_ = true;
            lastHeartbeat_ = nowMs;
            lastStripRefresh_ = nowMs - kStripRefreshMs;
        }
        if (nowMs - lastHeartbeat_ >= kHeartbeatMs) {
            lastHeartbeat_ = nowMs;
            heartbeatOn_ = !heartbeatOn_;
            SendLocked("/heartbeat", {heartbeatOn_ ? 1.0f : 0.0f});
        }
        if (nowMs - lastStripRefresh_ < kStripRefreshMs || !DestinationLocked().Valid())
            return;
        lastStripRefresh_ = nowMs;
        offset = bankOffset_;
        size = bankSize_;
        generation = stripGeneration_;
    }

    // Ask the host without the lock; a bank change meanwhile makes this round stale.
    std::array<StripSnapshot, kMaxStrips> snapshot;
    std::uint32_t count = 0, selected = 0;
    const bool haveCount = host_.GetChannelCount(count);
    const bool haveSelected = host_.GetSelectedChannel(selected);
    for (std::uint32_t s = 0; s < size; ++s) {
        StripSnapshot& strip = snapshot[s];
        std::uint32_t channel = 0;
        if (!haveCount || offset + s >= count || !host_.GetChannelIDForIndex(offset + s, channel))
            continue;
        strip.exists = true;
        host_.GetChannelName(channel, strip.name);
        host_.GetFader(channel, strip.fader);
        host_.GetMeter(channel, strip.meter);
        host_.GetChannelState(channel, OscChannelState::Mute, strip.mute);
        host_.GetChannelState(channel, OscChannelState::Solo, strip.solo);
        host_.GetChannelState(channel, OscChannelState::RecordArm, strip.rec);
        strip.select = haveSelected && selected == channel;
    }

    std::lock_guard lock(mutex_);
    if (generation != stripGeneration_)
        return;
    for (std::uint32_t s = 0; s < size; ++s) {
        const StripSnapshot& strip = snapshot[s];
        StripCache& cache = strips_[s];
        const std::int32_t ssid = static_cast<std::int32_t>(s + 1);
        if (cache.name != strip.name) {
            cache.name = strip.name;
            SendLocked("/strip/name", {ssid, strip.name});
        }
        if (cache.fader != strip.fader) {
            cache.fader = strip.fader;
            SendLocked("/strip/fader", {ssid, strip.fader});
        }
        const std::pair<std::optional<bool>*, std::pair<bool, const char*>> states[] = {
            {&cache.mute, {strip.mute, "/strip/mute"}},
            {&cache.solo, {strip.solo, "/strip/solo"}},
            {&cache.rec, {strip.rec, "/strip/recenable"}},
            {&cache.select, {strip.select, "/strip/select"}},
        };
        for (const auto& [cached, value] : states) {
            if (*cached != value.first) {
                *cached = value.first;
                SendLocked(value.second, {ssid, std::int32_t(value.first ? 1 : 0)});
            }
        }
        if (strip.exists && (!cache.meter || std::fabs(*cache.meter - strip.meter) > 0.001f)) {
            cache.meter = strip.meter;
            SendLocked("/strip/meter", {ssid, strip.meter});
        }
    }
}

std::string OscSurfaceCore::GetSettingsText() const
{
    std::lock_guard lock(mutex_);
    return settings_.Format();
}

std::uint16_t OscSurfaceCore::ApplySettings(const std::string& text)
{
    std::lock_guard lock(mutex_);
    settings_ = OscSettings::Parse(text);
    return settings_.port;
}

std::uint16_t OscSurfaceCore::GetPort() const
{
    std::lock_guard lock(mutex_);
    return settings_.port;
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

OscPeer OscSurfaceCore::GetClient() const
{
    std::lock_guard lock(mutex_);
    return client_;
}

std::uint32_t OscSurfaceCore::GetBankOffset() const
{
    std::lock_guard lock(mutex_);
    return bankOffset_;
}

std::uint32_t OscSurfaceCore::GetBankSize() const
{
    std::lock_guard lock(mutex_);
    return bankSize_;
}

} // namespace zorosc
