#include "OscFeedbackWriter.h"

#include "OscFeedbackBits.h"
#include "OscGainLaw.h"

#include <lo/lo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zorosc {

namespace {

constexpr float kSignalLevel = 0.01f; // -40 dB
constexpr int kMeterLeds = 16;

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

} // namespace

void OscFeedbackWriter::SeeTime(std::uint64_t nowMs)
{
    nowMs_ = std::max(nowMs_, nowMs);
}

OscPeer OscFeedbackWriter::Destination(const OscClientSurface& client) const
{
    OscPeer to{client.source.address, client.source.port};
    if (client.feedbackPort != 0)
        to.port = client.feedbackPort;
    else if (settings_.feedbackPort != 0)
        to.port = settings_.feedbackPort;
    return to;
}

void OscFeedbackWriter::Send(const OscClientSurface& client, const std::string& path, const std::vector<Arg>& args)
{
    const OscPeer to = Destination(client);
    // Never to anyone outside the list, whatever the client's setup says.
    if (!to.Valid() || !settings_.allow.Allows(to))
        return;
    const std::unique_ptr<void, void (*)(lo_message)> message(lo_message_new(), lo_message_free);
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

void OscFeedbackWriter::SendStrip(const OscClientSurface& client, const char* path, std::uint32_t ssid,
                                  const Arg& value)
{
    if (client.Wants(feedback::kSsidInPath))
        Send(client, std::string(path) + "/" + std::to_string(ssid), {value});
    else
        Send(client, path, {static_cast<std::int32_t>(ssid), value});
}

void OscFeedbackWriter::SendSection(const OscClientSurface& c, Section section, std::uint32_t ssid,
                                    const char* name, const Arg& value)
{
    switch (section) {
    case Section::Strip: SendStrip(c, (std::string("/strip/") + name).c_str(), ssid, value); break;
    case Section::Master: Send(c, std::string("/master/") + name, {value}); break;
    case Section::Select: Send(c, std::string("/select/") + name, {value}); break;
    }
}

// A change in gain mode 1 shows the gain in the name's place until kGainNameMs have passed.
void OscFeedbackWriter::SendLevel(OscClientSurface& c, std::uint32_t ssid, OscClientSurface::StripCache& cache,
                                  Section section, float position, bool force)
{
    const float dB = OscGainLaw::PositionToDB(position);
    const bool changed = force || cache.fader != position;
    cache.fader = position;
    cache.gain = dB;
    if (!changed)
        return;
    if (c.SendsGain())
        SendSection(c, section, ssid, "gain", dB);
    if (c.SendsFader())
        SendSection(c, section, ssid, "fader", position);
    if (c.GainAsName()) {
        cache.name = GainText(dB);
        SendSection(c, section, ssid, "name", *cache.name);
        cache.nameBackMs = std::max<std::uint64_t>(nowMs_ + kGainNameMs, 1);
    }
}
void OscFeedbackWriter::DiffStrip(OscClientSurface& c, std::uint32_t ssid, OscClientSurface::StripCache& cache,
                                  const OscChannelSnapshot& strip, Section section)
{
    const bool master = section == Section::Master;
    const bool values = c.Wants(master ? feedback::kMaster : feedback::kStripValues);
    const bool buttons = c.Wants(master ? feedback::kMaster : feedback::kStripButtons);
    const auto update = [&](auto& cached, auto value, const char* name) {
        if (cached != value) {
            cached = value;
            SendSection(c, section, ssid, name, Arg(value));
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
        SendLevel(c, ssid, cache, section, strip.exists ? strip.fader : 0.f, false);
        update(cache.trim, 0.f, "trimdB");
        update(cache.pan, strip.exists ? strip.pan : 0.f, "pan_stereo_position");
    }
    if (section == Section::Select)
        SendSelectSends(c, strip, values, buttons);
    if (section != Section::Strip)
        return;
    const float level = strip.exists ? strip.meter : 0.f;
    if (c.Wants(feedback::kMeter)) {
        // On the fader's scale unless the client counts in dB, so a meter lines up with its fader.
        const float shown = c.MetersInDB() ? MeterDB(level) : OscGainLaw::DBToPosition(MeterDB(level));
        const float step = c.MetersInDB() ? 0.1f : 0.001f;
        if (!cache.meter || std::fabs(*cache.meter - shown) > step) {
            cache.meter = shown;
            SendStrip(c, "/strip/meter", ssid, shown);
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
void OscFeedbackWriter::SendSelectSends(OscClientSurface& c, const OscChannelSnapshot& strip, bool values,
                                        bool buttons)
{
    std::size_t count = strip.sends.size();
    if (c.sendPageSize != 0)
        count = std::min<std::size_t>(count, c.sendPageSize);
    if (c.selected.sends.size() < count)
        c.selected.sends.resize(count);
    static const OscSendSnapshot kNone{" ", 0.f, 0.f};
    for (std::size_t i = 0; i < c.selected.sends.size(); ++i) {
        OscClientSurface::SendCache& cache = c.selected.sends[i];
        const OscSendSnapshot& send = i < count ? strip.sends[i] : kNone;
        const std::int32_t id = static_cast<std::int32_t>(i + 1);
        if (buttons && cache.name != send.name)
            Send(c, "/select/send_name", {id, *(cache.name = send.name)});
        if (!values)
            continue;
        if (cache.level != send.level) {
            cache.level = send.level;
            if (c.SendsGain())
                Send(c, "/select/send_gain", {id, OscGainLaw::PositionToDB(send.level)});
            if (c.SendsFader())
                Send(c, "/select/send_fader", {id, send.level});
        }
        if (cache.on != send.on)
            Send(c, "/select/send_enable", {id, *(cache.on = send.on)});
    }
}

} // namespace zorosc
