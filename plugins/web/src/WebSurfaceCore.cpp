#include "WebSurfaceCore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace zorweb {

using Json = nlohmann::json;

struct WebSurfaceCore::Request {
    const Json& json;

    // A field of the wanted kind, or false when absent or of another kind.
    bool Int(const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) const
    {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number_integer())
            return false;
        const std::int64_t value = it->get<std::int64_t>();
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
            return false;
        if (value < lo || value > hi)
            return false;
        out = value;
        return true;
    }
    bool Bool(const char* key, bool& out) const
    {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_boolean())
            return false;
        out = it->get<bool>();
        return true;
    }
    bool Number(const char* key, double& out) const
    {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return false;
        out = it->get<double>();
        return std::isfinite(out);
    }
    bool String(const char* key, std::string& out) const
    {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    }
    bool Has(const char* key) const { return json.contains(key); }
};

namespace {

constexpr const char* kLampNames[] = {"stop", "play", "record", "rewind", "forward", "cycle", "pause"};
static_assert(std::size(kLampNames) == static_cast<std::size_t>(mirvasdk::kit::TransportLamp::Count));

struct TransportRow {
    const char* name;
    mirvasdk::kit::TransportAction action;
};
constexpr TransportRow kTransport[] = {
    {"play", mirvasdk::kit::TransportAction::Play},
    {"stop", mirvasdk::kit::TransportAction::Stop},
    {"record", mirvasdk::kit::TransportAction::Record},
    {"rewind_begin", mirvasdk::kit::TransportAction::BeginRewind},
    {"rewind_end", mirvasdk::kit::TransportAction::EndRewind},
    {"forward_begin", mirvasdk::kit::TransportAction::BeginForward},
    {"forward_end", mirvasdk::kit::TransportAction::EndForward},
    {"start", mirvasdk::kit::TransportAction::GotoStart},
    {"cycle", mirvasdk::kit::TransportAction::ToggleCycle},
    {"next", mirvasdk::kit::TransportAction::GotoNext},
    {"previous", mirvasdk::kit::TransportAction::GotoPrevious},
};

constexpr const char* kRefusalNames[] = {"address", "token", "origin", "full"};
static_assert(std::size(kRefusalNames) == static_cast<std::size_t>(WebRefusal::Count));

// Values the page shows with four decimals; smaller moves are not news.
bool Moved(float a, float b)
{
    return std::fabs(a - b) >= 0.0001f;
}

float Rounded(float v)
{
    return std::round(v * 10000.f) / 10000.f;
}

// Name, fader and meter of a channel, as the page shows them.
template <typename Strip>
void ReadStrip(mirvasdk::kit::SurfaceHost& host, Strip& strip)
{
    host.GetChannelName(strip.id, strip.name);
    host.GetFader(strip.id, strip.fader);
    host.GetMeter(strip.id, strip.meter);
    strip.fader = Rounded(std::clamp(strip.fader, 0.f, 1.f));
    strip.meter = Rounded(std::clamp(std::isfinite(strip.meter) ? strip.meter : 0.f, 0.f, 1.f));
}

std::string Dump(const Json& json)
{
    // Names come from the host: bad UTF-8 in one becomes U+FFFD rather than an exception.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

WebSurfaceCore::WebSurfaceCore(mirvasdk::kit::SurfaceHost& host) : host_(host) {}

bool WebSurfaceCore::Open(ClientID id)
{
    std::lock_guard lock(mutex_);
    if (clients_.size() >= settings_.maxClients) {
        ++counters_.refused[static_cast<std::size_t>(WebRefusal::Full)];
        return false;
    }
    clients_[id] = Client();
    return true;
}

void WebSurfaceCore::Close(ClientID id)
{
    std::lock_guard lock(mutex_);
    clients_.erase(id);
}

bool WebSurfaceCore::HasClients() const
{
    std::lock_guard lock(mutex_);
    return !clients_.empty();
}

std::size_t WebSurfaceCore::ClientCount() const
{
    std::lock_guard lock(mutex_);
    return clients_.size();
}

void WebSurfaceCore::CountOversized()
{
    std::lock_guard lock(mutex_);
    ++counters_.oversized;
}

void WebSurfaceCore::CountUnexpected()
{
    std::lock_guard lock(mutex_);
    ++counters_.unexpected;
}

void WebSurfaceCore::CountRefused(WebRefusal why)
{
    std::lock_guard lock(mutex_);
    ++counters_.refused[static_cast<std::size_t>(why)];
}

WebSurfaceCore::Counters WebSurfaceCore::GetCounters() const
{
    std::lock_guard lock(mutex_);
    return counters_;
}

bool WebSurfaceCore::HandleMessage(ClientID id, std::string_view text, std::vector<Outgoing>& out)
{
    if (text.size() > kMaxMessageSize) {
        CountOversized();
        return false;
    }
    // No exceptions: a parse error is a discarded value. The parser keeps its own stack, so
    // deep nesting costs memory within the size limit, not the thread's stack.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("type") || !json["type"].is_string()) {
        std::lock_guard lock(mutex_);
        ++counters_.malformed;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (!clients_.count(id)) {
            ++counters_.unexpected;
            return false;
        }
    }
    if (!Dispatch(id, Request{json}, out)) {
        CountUnexpected();
        return false;
    }
    return true;
}

bool WebSurfaceCore::ChannelAt(ClientID id, const Request& request, std::uint32_t& channelID, bool masterToo)
{
    if (masterToo && request.json.contains("strip") && request.json["strip"] == "master")
        return host_.GetMasterChannelID(channelID);
    std::int64_t strip = 0;
    if (!request.Int("strip", 0, kMaxBankSize - 1, strip))
        return false;
    std::uint32_t offset = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = clients_.find(id);
        if (it == clients_.end() || strip >= it->second.size)
            return false;
        offset = it->second.offset;
    }
    std::uint32_t count = 0;
    const std::uint64_t index = offset + static_cast<std::uint64_t>(strip);
    return host_.GetChannelCount(count) && index < count &&
           host_.GetChannelIDForIndex(static_cast<std::uint32_t>(index), channelID);
}

bool WebSurfaceCore::Dispatch(ClientID id, const Request& request, std::vector<Outgoing>& out)
{
    using Handler = std::function<bool()>;
    std::string type;
    request.String("type", type);
    const auto state = [&](WebChannelState which) {
        bool value = false;
        std::uint32_t channel = 0;
        if (!request.Bool("value", value) || !ChannelAt(id, request, channel, which == WebChannelState::Mute))
            return false;
        host_.SetChannelState(channel, which, value);
        return true;
    };
    // One row per message type.
    const std::pair<const char*, Handler> table[] = {
        {"transport",
         [&] {
             std::string action;
             if (!request.String("action", action))
                 return false;
             for (const TransportRow& row : kTransport)
                 if (action == row.name) {
                     host_.Transport(row.action);
                     return true;
                 }
             return false;
         }},
        {"fader",
         [&] {
             double value = 0;
             std::uint32_t channel = 0;
             if (!request.Number("value", value) || value < 0.0 || value > 1.0 ||
                 !ChannelAt(id, request, channel, true))
                 return false;
             host_.SetFader(channel, static_cast<float>(value));
             return true;
         }},
        {"mute", [&] { return state(WebChannelState::Mute); }},
        {"solo", [&] { return state(WebChannelState::Solo); }},
        {"rec", [&] { return state(WebChannelState::RecordArm); }},
        {"select",
         [&] {
             std::uint32_t channel = 0;
             if (!ChannelAt(id, request, channel))
                 return false;
             host_.SelectChannel(channel);
             return true;
         }},
        {"bank",
         [&] {
             std::int64_t offset = -1, size = -1, move = 0;
             if ((request.Has("offset") && !request.Int("offset", 0, 1 << 20, offset)) ||
                 (request.Has("size") && !request.Int("size", 1, kMaxBankSize, size)) ||
                 (request.Has("move") && !request.Int("move", -(1 << 20), 1 << 20, move)))
                 return false;
             std::uint32_t count = 0;
             host_.GetChannelCount(count);
             std::lock_guard lock(mutex_);
             const auto it = clients_.find(id);
             if (it == clients_.end())
                 return false;
             Client& client = it->second;
             if (size > 0)
                 client.size = static_cast<std::uint32_t>(size);
             std::int64_t next = offset >= 0 ? offset : static_cast<std::int64_t>(client.offset) + move;
             // The last bank may be short, never empty.
             next = std::clamp<std::int64_t>(next, 0, count > 0 ? count - 1 : 0);
             client.offset = static_cast<std::uint32_t>(next);
             client.full = true;
             return true;
         }},
        {"button",
         [&] {
             std::int64_t index = 0;
             if (!request.Int("index", 0, WebSettings::kButtonCount - 1, index))
                 return false;
             const WebSettings::Button button = GetButton(static_cast<std::size_t>(index));
             if (!button.commandID.empty())
                 host_.ExecuteCommand(button.commandData, button.commandID);
             return true;
         }},
        {"marker",
         [&] {
             std::int64_t index = 0;
             std::uint32_t count = 0;
             if (!request.Int("index", 0, kMaxMarkers - 1, index) || !host_.GetMarkerCount(count) || index >= count)
                 return false;
             host_.GotoMarker(static_cast<std::uint32_t>(index));
             return true;
         }},
        {"refresh",
         [&] {
             std::lock_guard lock(mutex_);
             const auto it = clients_.find(id);
             if (it != clients_.end())
                 it->second.full = true;
             return it != clients_.end();
         }},
        {"ping",
         [&] {
             Json reply{{"type", "pong"}};
             if (request.Has("id")) {
                 const Json& tag = request.json["id"];
                 if (!tag.is_number() && !(tag.is_string() && tag.get_ref<const std::string&>().size() <= 64))
                     return false;
                 reply["id"] = tag;
             }
             out.push_back({id, Dump(reply)});
             return true;
         }},
        {"stats",
         [&] {
             std::lock_guard lock(mutex_);
             out.push_back({id, StatsLocked()});
             return true;
         }},
    };
    for (const auto& [name, handler] : table)
        if (type == name)
            return handler();
    return false;
}

bool WebSurfaceCore::DiffStrip(const Strip& now, Strip& sent, bool full, bool meters, bool master, Json& out)
{
    if (full || now.exists != sent.exists || now.id != sent.id) {
        out["exists"] = now.exists;
        out["id"] = now.id;
    }
    if (!now.exists) {
        sent = now;
        return false;
    }
    const bool fresh = full || !sent.exists || now.id != sent.id;
    if (fresh || now.name != sent.name)
        out["name"] = now.name;
    if (fresh || Moved(now.fader, sent.fader))
        out["fader"] = now.fader;
    if (!now.hasMute) {
        if (!fresh && sent.hasMute)
            out["mute"] = nullptr; // the host stopped answering for it: the page hides it
    } else if (fresh || now.mute != sent.mute || !sent.hasMute) {
        out["mute"] = now.mute;
    }
    if (!master) {
        if (fresh || now.solo != sent.solo)
            out["solo"] = now.solo;
        if (fresh || now.rec != sent.rec)
            out["rec"] = now.rec;
        if (fresh || now.select != sent.select)
            out["select"] = now.select;
    }
    const float meterWas = sent.meter;
    sent = now;
    if (fresh || (meters && Moved(now.meter, meterWas))) {
        out["meter"] = now.meter;
        return true;
    }
    sent.meter = meterWas; // not sent yet: the next turn compares with what the page shows
    return false;
}

std::string WebSurfaceCore::StatsLocked() const
{
    Json refused = Json::object();
    for (std::size_t i = 0; i < counters_.refused.size(); ++i)
        refused[kRefusalNames[i]] = counters_.refused[i];
    return Dump(Json{{"type", "stats"},
                     {"clients", clients_.size()},
                     {"ignored",
                      {{"malformed", counters_.malformed},
                       {"oversized", counters_.oversized},
                       {"unexpected", counters_.unexpected}}},
                     {"refused", refused}});
}

void WebSurfaceCore::Poll(std::uint64_t nowMs, std::vector<Outgoing>& out)
{
    std::lock_guard pollLock(pollMutex_);
    std::set<std::uint32_t> wanted;
    bool markersDirty = false;
    {
        std::lock_guard lock(mutex_);
        if (clients_.empty())
            return;
        for (const auto& [id, client] : clients_)
            for (std::uint32_t i = 0; i < client.size; ++i)
                wanted.insert(client.offset + i);
        markersDirty = std::exchange(markersDirty_, false);
    }

    // The host's answers, read without the lock.
    std::uint32_t count = 0;
    host_.GetChannelCount(count);
    std::uint32_t selected = 0;
    const bool haveSelected = host_.GetSelectedChannel(selected);
    std::map<std::uint32_t, Strip> strips;
    for (const std::uint32_t index : wanted) {
        if (index >= count)
            break;
        Strip strip;
        if (!host_.GetChannelIDForIndex(index, strip.id))
            continue;
        strip.exists = true;
        ReadStrip(host_, strip);
        host_.GetChannelState(strip.id, WebChannelState::Mute, strip.mute);
        host_.GetChannelState(strip.id, WebChannelState::Solo, strip.solo);
        host_.GetChannelState(strip.id, WebChannelState::RecordArm, strip.rec);
        strip.select = haveSelected && selected == strip.id;
        strips[index] = strip;
    }
    Strip master;
    if (host_.GetMasterChannelID(master.id)) {
        master.exists = true;
        ReadStrip(host_, master);
        master.hasMute = host_.GetChannelState(master.id, WebChannelState::Mute, master.mute);
    } else {
        master.id = 0;
    }
    std::vector<std::string> markers;
    if (markersDirty) {
        std::uint32_t markerCount = 0;
        host_.GetMarkerCount(markerCount);
        for (std::uint32_t i = 0; i < std::min(markerCount, kMaxMarkers); ++i) {
            std::string name;
            host_.GetMarkerName(i, name);
            markers.push_back(name);
        }
    }

    std::lock_guard lock(mutex_);
    if (markersDirty && markers != markers_) {
        markers_ = std::move(markers);
        ++markersSerial_;
    }
    for (auto& [id, client] : clients_) {
        const bool full = std::exchange(client.full, false);
        Json message{{"type", full ? "state" : "update"}};
        if (full || client.lamps != lamps_) {
            Json transport = Json::object();
            for (std::size_t i = 0; i < lamps_.size(); ++i)
                transport[kLampNames[i]] = lamps_[i];
            message["transport"] = transport;
            client.lamps = lamps_;
        }
        if (full || client.time != time_) {
            message["time"] = time_;
            client.time = time_;
        }
        if (full || client.channels != count) {
            message["bank"] = {{"offset", client.offset}, {"size", client.size}, {"channels", count}};
            client.channels = count;
        }
        const bool meters = full || nowMs >= client.meterMs + kMeterIntervalMs || nowMs < client.meterMs;
        bool meterSent = false;
        if (full)
            client.strips.assign(client.size, Strip());
        client.strips.resize(client.size);
        Json changed = Json::array();
        for (std::uint32_t i = 0; i < client.size; ++i) {
            const auto found = strips.find(client.offset + i);
            const Strip now = found == strips.end() ? Strip() : found->second;
            Json strip{{"strip", i}, {"channel", client.offset + i}};
            meterSent |= DiffStrip(now, client.strips[i], full, meters, false, strip);
            if (strip.size() > 2)
                changed.push_back(strip);
        }
        if (!changed.empty())
            message["strips"] = changed;
        Json masterChanged = Json::object();
        meterSent |= DiffStrip(master, client.master, full, meters, true, masterChanged);
        if (!masterChanged.empty())
            message["master"] = masterChanged;
        if (meterSent)
            client.meterMs = nowMs;
        if (full) {
            Json buttons = Json::array();
            for (std::size_t i = 0; i < settings_.buttons.size(); ++i)
                buttons.push_back({{"index", i},
                                   {"name", "User " + std::to_string(i + 1)},
                                   {"assigned", !settings_.buttons[i].commandID.empty()}});
            message["buttons"] = buttons;
        }
        if (full || client.markersSerial != markersSerial_) {
            Json list = Json::array();
            for (std::size_t i = 0; i < markers_.size(); ++i)
                list.push_back({{"index", i}, {"name", markers_[i]}});
            message["markers"] = list;
            client.markersSerial = markersSerial_;
        }
        if (message.size() > 1)
            out.push_back({id, Dump(message)});
    }
}

void WebSurfaceCore::SetTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on)
{
    std::lock_guard lock(mutex_);
    lamps_[static_cast<std::size_t>(lamp)] = on;
}

void WebSurfaceCore::SetTimeDisplay(const std::string& text)
{
    std::lock_guard lock(mutex_);
    time_ = text.substr(0, 64);
}

void WebSurfaceCore::EnsureToken()
{
    std::lock_guard lock(mutex_);
    if (settings_.token.empty())
        settings_.token = WebSettings::NewToken();
}

void WebSurfaceCore::InvalidateMarkers()
{
    std::lock_guard lock(mutex_);
    markersDirty_ = true;
}

std::string WebSurfaceCore::GetSettingsText() const
{
    std::lock_guard lock(mutex_);
    return settings_.Format();
}

WebSettings WebSurfaceCore::GetSettings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> WebSurfaceCore::ApplySettings(const std::string& text)
{
    std::vector<std::string> messages;
    std::lock_guard lock(mutex_);
    settings_ = WebSettings::Parse(text, settings_, &messages);
    return messages;
}

WebSettings::Button WebSurfaceCore::GetButton(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < settings_.buttons.size() ? settings_.buttons[index] : WebSettings::Button();
}

void WebSurfaceCore::SetButton(std::size_t index, const WebSettings::Button& button)
{
    std::lock_guard lock(mutex_);
    if (index < settings_.buttons.size())
        settings_.buttons[index] = button;
}

bool WebSurfaceCore::GetBank(ClientID id, std::uint32_t& offset, std::uint32_t& size) const
{
    std::lock_guard lock(mutex_);
    const auto it = clients_.find(id);
    if (it == clients_.end())
        return false;
    offset = it->second.offset;
    size = it->second.size;
    return true;
}

} // namespace zorweb
