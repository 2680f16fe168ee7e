#include "MackieSurfaceCore.h"

#include "MackieButtonTable.h"
#include "MackieProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zormackie {

namespace {

constexpr std::uint8_t kLampOff = 0x00;
constexpr std::uint8_t kLampOn = 0x7F;
// The parameter step of one V-Pot detent, and of one fader step in flip.
constexpr float kVPotStep = 0.01f;
// A DIN budget refills every tick; a burst of a tenth of a second may go out at once, but
// at least one full display line.
constexpr double kBurstSeconds = 0.1;
constexpr double kMinBurst = 128;

std::uint8_t LampNote(MackieLamp lamp)
{
    switch (lamp) {
    case MackieLamp::Stop: return mcu::kStop;
    case MackieLamp::Play: return mcu::kPlay;
    case MackieLamp::Record: return mcu::kRecord;
    case MackieLamp::Rewind: return mcu::kRewind;
    case MackieLamp::Forward: return mcu::kForward;
    case MackieLamp::Cycle: return mcu::kCycle;
    case MackieLamp::Pause: return 0xFF; // no key of its own
    case MackieLamp::Count: break;
    }
    return 0xFF;
}

// Six characters for the bottom row of a strip.
std::string Cell(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            out += c;
        else if ((u & 0xC0) == 0xC0)
            out += '?';
    }
    out.resize(mcu::kLcdCellWidth - 1, ' ');
    return out;
}

std::string FaderText(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(std::clamp(value, 0.f, 1.f)));
    return text;
}

std::uint8_t ParameterRing(float value)
{
    if (!std::isfinite(value))
        value = 0;
    return mcu::RingValue(2, static_cast<std::uint8_t>(1 + std::lround(std::clamp(value, 0.f, 1.f) * 10)), false);
}

} // namespace

struct MackieSurfaceCore::Input {
    std::mutex mutex;
    std::unique_ptr<zormidi::MidiParser> parser;
    std::uint64_t now = 0;
};

struct MackieSurfaceCore::UnitState {
    std::string name;
    std::uint8_t model = mcu::kModelMain;
    bool connected = false;
    bool online = false;
    bool confirmed = false;
    std::uint64_t lastHeard = 0;
    std::uint64_t lastQuery = 0;
    // What the unit was last sent; -1: unknown, to be sent.
    std::array<std::int16_t, 128> lamps{};
    std::array<std::uint8_t, 128> wantLamps{};
    std::array<std::int32_t, kStripsPerUnit + 1> faders{};
    std::array<std::int16_t, kStripsPerUnit> rings{};
    std::array<std::int16_t, kStripsPerUnit> meters{};
    std::array<std::uint64_t, kStripsPerUnit> meterSentAt{};
    std::string lcd;
    std::array<std::int16_t, mcu::kTimecodeDigits> digits{};
    std::array<std::int16_t, 2> assign{};
    bool meterModeSent = false;
    double tokens = 0;
    std::uint64_t lastRefill = 0;
    std::uint64_t bytesSent = 0;
    std::size_t meterCursor = 0;
};

MackieSurfaceCore::MackieSurfaceCore(MackieHostInterface& host, MackieFeedbackSink& sink) : host_(host), sink_(sink)
{
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        auto input = std::make_unique<Input>();
        Input* raw = input.get();
        input->parser = std::make_unique<zormidi::MidiParser>(
            [this, i, raw](const zormidi::MidiMessage& message) { OnMessage(i, message, raw->now); },
            [this, i, raw](const std::uint8_t* body, std::size_t size) { OnSysex(i, body, size, raw->now); });
        inputs_[i] = std::move(input);
    }
    ApplySettings(std::string());
}

MackieSurfaceCore::~MackieSurfaceCore() = default;

std::string MackieSurfaceCore::GetSettingsText() const
{
    std::lock_guard lock(mutex_);
    return settings_.Format();
}

MackieSettings MackieSurfaceCore::GetSettings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

MackieSettings MackieSurfaceCore::ApplySettings(const std::string& text)
{
    MackieSettings parsed = MackieSettings::Parse(text);
    std::lock_guard lock(mutex_);
    const bool sameUnits = !units_.empty() && parsed.order == settings_.order;
    settings_ = parsed;
    if (!sameUnits) {
        units_.clear();
        for (const std::string& name : settings_.order) {
            auto unit = std::make_unique<UnitState>();
            unit->name = name;
            unit->model = MackieSettings::IsExtender(name) ? mcu::kModelExtender : mcu::kModelMain;
            units_.push_back(std::move(unit));
            ResetShadowLocked(units_.size() - 1);
        }
        bankOffset_ = 0;
        touched_ = {};
        ++generation_;
        textStale_ = true;
    }
    return settings_;
}

std::size_t MackieSurfaceCore::MainUnitLocked() const
{
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i]->model == mcu::kModelMain)
            return i;
    return units_.size();
}

void MackieSurfaceCore::ResetShadowLocked(std::size_t index)
{
    UnitState& unit = *units_[index];
    unit.lamps.fill(-1);
    unit.faders.fill(-1);
    unit.rings.fill(-1);
    unit.meters.fill(-1);
    unit.meterSentAt.fill(0);
    unit.lcd.assign(mcu::kLcdSize, '\0');
    unit.digits.fill(-1);
    unit.assign.fill(-1);
    unit.meterModeSent = false;
}

void MackieSurfaceCore::SendLocked(std::size_t index, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || index >= units_.size() || !units_[index]->connected)
        return;
    UnitState& unit = *units_[index];
    // Only a limited rate has a budget: an unlimited run must not leave a debt for a later limit.
    if (settings_.bytesPerSecond > 0)
        unit.tokens -= static_cast<double>(bytes.size());
    unit.bytesSent += bytes.size();
    sink_.Send(index, bytes.data(), bytes.size());
}

void MackieSurfaceCore::UnitConnected(std::size_t index, std::uint64_t nowMs)
{
    if (index < inputs_.size()) {
        std::lock_guard inputLock(inputs_[index]->mutex);
        inputs_[index]->parser->Reset();
    }
    std::lock_guard lock(mutex_);
    if (index >= units_.size())
        return;
    UnitState& unit = *units_[index];
    unit.connected = true;
    unit.online = unit.confirmed = false;
    unit.lastHeard = 0;
    unit.lastQuery = nowMs;
    unit.tokens = 0;
    unit.lastRefill = nowMs;
    ResetShadowLocked(index);
    std::vector<std::uint8_t> query;
    mcu::AppendSysex(query, unit.model, mcu::kDeviceQuery, nullptr, 0);
    SendLocked(index, query);
    textStale_ = true;
}

void MackieSurfaceCore::UnitDisconnected(std::size_t index)
{
    std::lock_guard lock(mutex_);
    if (index >= units_.size())
        return;
    units_[index]->connected = units_[index]->online = false;
    // A touch it never released (unplugged mid-touch) must not hold the motors back.
    for (std::size_t i = 0; i < kStripsPerUnit; ++i) {
        const std::size_t strip = index * kStripsPerUnit + i;
        if (strip < kMaxStrips) {
            touched_[strip] = false;
            haveMoved_[strip] = false;
        }
    }
    if (index == MainUnitLocked())
        touched_[kMaxStrips] = haveMoved_[kMaxStrips] = false;
}

void MackieSurfaceCore::HandleInput(std::size_t unit, const std::uint8_t* data, std::size_t size, std::uint64_t nowMs)
{
    if (unit >= inputs_.size() || !data || size == 0)
        return;
    Input& input = *inputs_[unit];
    std::lock_guard inputLock(input.mutex);
    input.now = nowMs;
    input.parser->Feed(data, size);
}

void MackieSurfaceCore::Heard(std::size_t index, std::uint64_t nowMs)
{
    std::lock_guard lock(mutex_);
    if (index >= units_.size())
        return;
    UnitState& unit = *units_[index];
    unit.lastHeard = nowMs;
    // A controller without the handshake counts as online from its first message; either
    // way the unit gets everything, since it may have been switched on after the port opened.
    if (!unit.online && !unit.confirmed) {
        unit.online = true;
        ResetShadowLocked(index);
    }
}

void MackieSurfaceCore::OnSysex(std::size_t index, const std::uint8_t* body, std::size_t size, std::uint64_t nowMs)
{
    // 00 00 66 <model> <command> ...
    if (size < 5 || body[0] != 0x00 || body[1] != 0x00 || body[2] != 0x66 ||
        (body[3] != mcu::kModelMain && body[3] != mcu::kModelExtender))
        return;
    const std::uint8_t command = body[4];
    const std::uint8_t* payload = body + 5;
    const std::size_t payloadSize = size - 5;
    std::lock_guard lock(mutex_);
    if (index >= units_.size())
        return;
    UnitState& unit = *units_[index];
    unit.lastHeard = nowMs;
    if (command == mcu::kHostConnectionQuery && payloadSize >= mcu::kSerialLength + mcu::kChallengeLength) {
        const auto response = mcu::ChallengeResponse(payload + mcu::kSerialLength);
        std::vector<std::uint8_t> reply(payload, payload + mcu::kSerialLength);
        reply.insert(reply.end(), response.begin(), response.end());
        std::vector<std::uint8_t> bytes;
        mcu::AppendSysex(bytes, unit.model, mcu::kHostConnectionReply, reply.data(), reply.size());
        SendLocked(index, bytes);
    } else if (command == mcu::kHostConnectionConfirm && payloadSize >= mcu::kSerialLength) {
        unit.confirmed = true;
        if (!unit.online) {
            unit.online = true;
            ResetShadowLocked(index);
        }
    } else if (command == mcu::kHostConnectionError) {
        unit.online = false;
    }
}

void MackieSurfaceCore::OnMessage(std::size_t unit, const zormidi::MidiMessage& message, std::uint64_t nowMs)
{
    Heard(unit, nowMs);
    switch (message.Kind()) {
    case 0x90:
        if (message.Channel() == 0)
            OnKey(unit, message.data1, message.data2 != 0, nowMs);
        break;
    case 0x80:
        if (message.Channel() == 0)
            OnKey(unit, message.data1, false, nowMs);
        break;
    case 0xE0:
        OnFader(unit, message.Channel(), static_cast<std::uint16_t>(message.data1 | (message.data2 << 7)), nowMs);
        break;
    case 0xB0:
        if (message.Channel() != 0)
            break;
        if (message.data1 >= mcu::kVPotTurn && message.data1 < mcu::kVPotTurn + mcu::kStrips)
            OnVPot(unit, static_cast<std::uint8_t>(message.data1 - mcu::kVPotTurn), mcu::RelativeTicks(message.data2));
        else if (message.data1 == mcu::kJog) {
            bool isMain;
            {
                std::lock_guard lock(mutex_);
                isMain = unit == MainUnitLocked();
            }
            if (isMain)
                OnJog(mcu::RelativeTicks(message.data2));
        }
        break;
    default: break; // aftertouch, program change, channel pressure from a unit: not used
    }
}

bool MackieSurfaceCore::ChannelForStrip(std::uint32_t strip, std::uint32_t& channel)
{
    std::uint32_t offset;
    {
        std::lock_guard lock(mutex_);
        offset = bankOffset_;
    }
    std::uint32_t count = 0;
    if (!host_.GetChannelCount(count) || strip >= count || offset >= count - strip)
        return false;
    return host_.GetChannelIDForIndex(offset + strip, channel);
}

void MackieSurfaceCore::OnKey(std::size_t index, std::uint8_t note, bool pressed, std::uint64_t nowMs)
{
    (void)nowMs;
    std::size_t main;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        main = MainUnitLocked();
    }
    const std::uint32_t strip = static_cast<std::uint32_t>(index * kStripsPerUnit + (note & 7));

    if (note >= mcu::kFaderTouch && note < mcu::kFaderTouch + mcu::kStrips) {
        std::lock_guard lock(mutex_);
        if (index >= units_.size()) // the units changed meanwhile
            return;
        touched_[strip] = pressed;
        // On release the motor goes to the host's value, whatever the fader says.
        if (!pressed) {
            units_[index]->faders[note & 7] = -1;
            haveMoved_[strip] = false;
        }
        return;
    }
    if (note == mcu::kMasterTouch && index == main) {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        touched_[kMaxStrips] = pressed;
        if (!pressed) {
            units_[index]->faders[mcu::kMasterFader] = -1;
            haveMoved_[kMaxStrips] = false;
        }
        return;
    }
    if (note < mcu::kAssignTrack) {
        if (!pressed)
            return;
        const std::uint8_t group = note & 0xF8;
        if (group == mcu::kVPotPush) {
            MackieVPotMode mode;
            {
                std::lock_guard lock(mutex_);
                mode = mode_;
            }
            std::uint32_t channel = 0;
            if (mode == MackieVPotMode::Pan) {
                // Push on a strip: its channel's component on the V-Pots.
                if (ChannelForStrip(strip, channel)) {
                    host_.SelectChannel(channel);
                    std::lock_guard lock(mutex_);
                    mode_ = MackieVPotMode::Component;
                    textStale_ = true;
                }
            } else if (host_.GetSelectedChannel(channel)) {
                bool bypass = false;
                if (host_.GetComponentBypass(channel, ZORREFAPP_COMPONENT_EQ, bypass))
                    host_.SetComponentBypass(channel, ZORREFAPP_COMPONENT_EQ, !bypass);
            }
            return;
        }
        std::uint32_t channel = 0;
        if (!ChannelForStrip(strip, channel))
            return;
        if (group == mcu::kSelect) {
            host_.SelectChannel(channel);
            return;
        }
        const MackieChannelState state = group == mcu::kRecArm ? MackieChannelState::RecordArm
                                         : group == mcu::kSolo ? MackieChannelState::Solo
                                                               : MackieChannelState::Mute;
        bool value = false;
        host_.GetChannelState(channel, state, value);
        host_.SetChannelState(channel, state, !value);
        return;
    }
    if (index == main)
        OnMainKey(note, pressed);
}

void MackieSurfaceCore::OnMainKey(std::uint8_t note, bool pressed)
{
    if (const MackieUserButton* button = MackieButtonTable::ForNote(note)) {
        MackieSettings::Button binding;
        {
            std::lock_guard lock(mutex_);
            SetMainLampLocked(note, pressed);
            if (auto it = settings_.buttons.find(button->id); it != settings_.buttons.end())
                binding = it->second;
        }
        if (pressed && !binding.commandID.empty())
            host_.ExecuteCommand(binding.commandData, binding.commandID);
        return;
    }
    switch (note) {
    case mcu::kRewind:
        host_.Transport(pressed ? MackieTransportAction::BeginRewind : MackieTransportAction::EndRewind);
        return;
    case mcu::kForward:
        host_.Transport(pressed ? MackieTransportAction::BeginForward : MackieTransportAction::EndForward);
        return;
    default: break;
    }
    if (!pressed)
        return;
    switch (note) {
    case mcu::kPlay: host_.Transport(MackieTransportAction::Play); break;
    case mcu::kStop: host_.Transport(MackieTransportAction::Stop); break;
    case mcu::kRecord: host_.Transport(MackieTransportAction::Record); break;
    case mcu::kCycle: host_.Transport(MackieTransportAction::ToggleCycle); break;
    case mcu::kLeft: host_.Transport(MackieTransportAction::GotoPrevious); break;
    case mcu::kRight: host_.Transport(MackieTransportAction::GotoNext); break;
    case mcu::kUp: host_.Navigate(ZORREFAPP_NAVIGATE_CHANNELS, -1); break;
    case mcu::kDown: host_.Navigate(ZORREFAPP_NAVIGATE_CHANNELS, 1); break;
    case mcu::kBankLeft: Bank(-1, true); break;
    case mcu::kBankRight: Bank(1, true); break;
    case mcu::kChannelLeft: Bank(-1, false); break;
    case mcu::kChannelRight: Bank(1, false); break;
    default: {
        std::lock_guard lock(mutex_);
        switch (note) {
        case mcu::kFlip: flip_ = !flip_; break;
        case mcu::kMarker: markerMode_ = !markerMode_; break;
        case mcu::kNudge: nudgeMode_ = !nudgeMode_; break;
        case mcu::kAssignPan: mode_ = MackieVPotMode::Pan; break;
        case mcu::kAssignEq:
        case mcu::kAssignPlugin: mode_ = MackieVPotMode::Component; break;
        case mcu::kSmpteBeats:
            timeKind_ = timeKind_ == ZORREFAPP_TIME_DISPLAY_TIMECODE ? ZORREFAPP_TIME_DISPLAY_SECONDS
                                                                      : ZORREFAPP_TIME_DISPLAY_TIMECODE;
            timeText_.clear();
            break;
        default: return;
        }
        textStale_ = true;
        break;
    }
    }
}

void MackieSurfaceCore::Bank(int delta, bool byBank)
{
    std::uint32_t count = 0;
    if (!host_.GetChannelCount(count))
        return;
    int moved = 0;
    {
        std::lock_guard lock(mutex_);
        const std::uint32_t step = byBank ? static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit : 1;
        std::uint32_t offset = bankOffset_;
        if (delta > 0 && step > 0 && offset + step < count)
            offset += step;
        else if (delta < 0)
            offset = offset > step ? offset - step : 0;
        moved = static_cast<int>(offset) - static_cast<int>(bankOffset_);
        if (moved == 0)
            return;
        bankOffset_ = offset;
        ++generation_;
        textStale_ = true;
        // Other channels under the faders: what the hands did to the old ones no longer holds.
        touched_ = {};
        std::fill(std::begin(haveMoved_), std::end(haveMoved_), false);
    }
    host_.AddChannelOffset(moved);
}

void MackieSurfaceCore::OnFader(std::size_t index, std::uint8_t channel, std::uint16_t value, std::uint64_t nowMs)
{
    if (channel > mcu::kMasterFader)
        return;
    const float level = mcu::FaderFromWire(value);
    bool flipComponent;
    std::uint32_t strip;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        if (channel == mcu::kMasterFader && index != MainUnitLocked())
            return;
        strip = channel == mcu::kMasterFader ? kMaxStrips : static_cast<std::uint32_t>(index * kStripsPerUnit + channel);
        // The unit's fader is where it says: no echo back, and the motor waits.
        units_[index]->faders[channel] = value;
        lastMoved_[strip] = nowMs;
        haveMoved_[strip] = true;
        flipComponent = flip_ && mode_ == MackieVPotMode::Component && channel != mcu::kMasterFader;
    }
    std::uint32_t id = 0;
    if (strip == kMaxStrips) {
        if (host_.GetMasterChannelID(id))
            host_.SetFader(id, level);
        return;
    }
    if (flipComponent) {
        if (host_.GetSelectedChannel(id))
            host_.SetParameterValue(id, ZORREFAPP_COMPONENT_EQ, strip, level);
        return;
    }
    if (ChannelForStrip(strip, id))
        host_.SetFader(id, level);
}

void MackieSurfaceCore::OnVPot(std::size_t index, std::uint8_t local, int ticks)
{
    if (ticks == 0)
        return;
    MackieVPotMode mode;
    bool flip;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        mode = mode_;
        flip = flip_;
    }
    const std::uint32_t strip = static_cast<std::uint32_t>(index * kStripsPerUnit + local);
    std::uint32_t channel = 0;
    if (mode == MackieVPotMode::Component) {
        if (flip) {
            // Flipped: the V-Pots have the faders' job.
            float value = 0;
            if (ChannelForStrip(strip, channel) && host_.GetFader(channel, value))
                host_.SetFader(channel, std::clamp(value + kVPotStep * static_cast<float>(ticks), 0.f, 1.f));
            return;
        }
        std::uint32_t count = 0;
        if (host_.GetSelectedChannel(channel) && host_.GetParameterCount(channel, ZORREFAPP_COMPONENT_EQ, count) &&
            strip < count)
            host_.SpinParameter(channel, ZORREFAPP_COMPONENT_EQ, strip, kVPotStep * static_cast<float>(ticks));
    }
    // Pan: the host interface offers the pan type but no pan value to change.
}

void MackieSurfaceCore::OnJog(int ticks)
{
    if (ticks == 0)
        return;
    bool markers, nudge;
    {
        std::lock_guard lock(mutex_);
        markers = markerMode_;
        nudge = nudgeMode_;
    }
    if (markers)
        host_.Navigate(ZORREFAPP_NAVIGATE_MARKERS, ticks > 0 ? 1 : -1);
    else
        host_.Jog(static_cast<float>(ticks * (nudge ? ZORREFAPP_FRAMES_PER_SECOND : 1)));
}

void MackieSurfaceCore::SetMainLampLocked(std::uint8_t note, bool on)
{
    const std::size_t main = MainUnitLocked();
    if (main >= units_.size() || note >= 128)
        return;
    units_[main]->wantLamps[note] = on ? kLampOn : kLampOff;
    FlushLampsLocked(main);
}

void MackieSurfaceCore::FlushLampsLocked(std::size_t index)
{
    UnitState& unit = *units_[index];
    if (!unit.connected)
        return;
    std::vector<std::uint8_t> bytes;
    for (std::size_t note = 0; note <= mcu::kRudeSoloLed; ++note) {
        if (note >= mcu::kFaderTouch && note <= mcu::kMasterTouch)
            continue; // touch notes, no lamps
        if (unit.lamps[note] != unit.wantLamps[note]) {
            unit.lamps[note] = unit.wantLamps[note];
            mcu::AppendNote(bytes, static_cast<std::uint8_t>(note), unit.wantLamps[note]);
        }
    }
    SendLocked(index, bytes);
}

void MackieSurfaceCore::SetTransportLamp(MackieLamp lamp, bool on)
{
    std::lock_guard lock(mutex_);
    const auto i = static_cast<std::size_t>(lamp);
    if (i >= transport_.size())
        return;
    transport_[i] = on;
    if (const std::uint8_t note = LampNote(lamp); note != 0xFF)
        SetMainLampLocked(note, on);
}

void MackieSurfaceCore::SetTimeDisplay(std::uint32_t kind, const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (kind == timeKind_)
        timeText_ = text;
}

void MackieSurfaceCore::SetRudeSolo(bool on)
{
    std::lock_guard lock(mutex_);
    rudeSolo_ = on;
    SetMainLampLocked(mcu::kRudeSoloLed, on);
}

void MackieSurfaceCore::SetChannelOffset(std::uint32_t offset)
{
    std::lock_guard lock(mutex_);
    if (offset == bankOffset_)
        return;
    bankOffset_ = offset; // checked against the channel count when the strips are read
    ++generation_;
    textStale_ = true;
}

void MackieSurfaceCore::InvalidateStrips()
{
    std::lock_guard lock(mutex_);
    textStale_ = true;
}

MackieSurfaceCore::Snapshot MackieSurfaceCore::ReadHost(std::uint32_t strips, std::uint32_t offset,
                                                        MackieVPotMode mode, bool flip, std::uint32_t timeKind,
                                                        bool readText, std::uint64_t nowMs)
{
    (void)nowMs;
    Snapshot snapshot;
    snapshot.strips.resize(strips);
    std::uint32_t count = 0, selected = 0;
    const bool haveCount = host_.GetChannelCount(count);
    const bool haveSelected = host_.GetSelectedChannel(selected);
    std::uint32_t parameters = 0;
    if (mode == MackieVPotMode::Component && haveSelected)
        host_.GetParameterCount(selected, ZORREFAPP_COMPONENT_EQ, parameters);
    for (std::uint32_t s = 0; s < strips; ++s) {
        StripView& strip = snapshot.strips[s];
        if (haveCount && offset < count && s < count - offset && host_.GetChannelIDForIndex(offset + s, strip.channel)) {
            strip.exists = true;
            host_.GetFader(strip.channel, strip.fader);
            host_.GetChannelState(strip.channel, MackieChannelState::RecordArm, strip.rec);
            host_.GetChannelState(strip.channel, MackieChannelState::Solo, strip.solo);
            host_.GetChannelState(strip.channel, MackieChannelState::Mute, strip.mute);
            host_.GetMeter(strip.channel, strip.meter);
            strip.select = haveSelected && selected == strip.channel;
        }
        if (mode == MackieVPotMode::Component) {
            if (s < parameters) {
                float value = 0;
                host_.GetParameterValue(selected, ZORREFAPP_COMPONENT_EQ, s, value);
                strip.ring = ParameterRing(value);
                if (flip)
                    strip.fader = value;
                if (readText) {
                    std::string name, display;
                    host_.GetParameterName(selected, ZORREFAPP_COMPONENT_EQ, s, name);
                    host_.GetParameterDisplay(selected, ZORREFAPP_COMPONENT_EQ, s, display);
                    strip.top = mcu::StripLabel(name);
                    strip.bottom = Cell(display);
                }
            } else {
                strip.ring = 0;
                if (readText)
                    strip.top = strip.bottom = std::string(mcu::kLcdCellWidth - 1, ' ');
                if (flip)
                    strip.fader = 0;
            }
        } else {
            std::uint32_t panType = ZORREFAPP_PAN_MONO;
            if (strip.exists)
                host_.GetPanType(strip.channel, panType);
            strip.ring = !strip.exists                     ? 0
                         : panType == ZORREFAPP_PAN_STEREO ? mcu::RingValue(3, 6, true)
                                                           : mcu::RingValue(0, 6, true);
            if (readText) {
                std::string name;
                if (strip.exists)
                    host_.GetChannelName(strip.channel, name);
                strip.top = mcu::StripLabel(name);
                strip.bottom = strip.exists ? Cell(FaderText(strip.fader)) : std::string(mcu::kLcdCellWidth - 1, ' ');
            }
        }
    }
    std::uint32_t master = 0;
    snapshot.haveMaster = host_.GetMasterChannelID(master) && host_.GetFader(master, snapshot.master);
    if (timeKind != ZORREFAPP_TIME_DISPLAY_TIMECODE)
        snapshot.havePolledTime = host_.GetTimeDisplay(timeKind, snapshot.polledTime);
    return snapshot;
}

void MackieSurfaceCore::Tick(std::uint64_t nowMs)
{
    std::uint32_t strips, offset, generation, timeKind;
    MackieVPotMode mode;
    bool flip, readText;
    {
        std::lock_guard lock(mutex_);
        if (std::none_of(units_.begin(), units_.end(), [](const auto& u) { return u->connected; }))
            return;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
        offset = bankOffset_;
        generation = generation_;
        mode = mode_;
        flip = flip_;
        timeKind = timeKind_;
        readText = textStale_ || nowMs - lastTextRead_ >= kTextRefreshMs || topText_.size() != strips;
    }

    // Ask the host without the lock; a bank change meanwhile makes this round stale.
    const Snapshot snapshot = ReadHost(strips, offset, mode, flip, timeKind, readText, nowMs);

    std::lock_guard lock(mutex_);
    if (generation != generation_ || strips != units_.size() * kStripsPerUnit)
        return;
    if (readText) {
        topText_.resize(strips);
        bottomText_.resize(strips);
        for (std::uint32_t s = 0; s < strips; ++s) {
            topText_[s] = snapshot.strips[s].top;
            bottomText_[s] = snapshot.strips[s].bottom;
        }
        lastTextRead_ = nowMs;
        textStale_ = false;
    }
    if (snapshot.havePolledTime && timeKind == timeKind_)
        timeText_ = snapshot.polledTime;
    for (std::size_t u = 0; u < units_.size(); ++u)
        UpdateUnitLocked(u, snapshot, nowMs);
}

void MackieSurfaceCore::UpdateUnitLocked(std::size_t index, const Snapshot& snapshot, std::uint64_t nowMs)
{
    UnitState& unit = *units_[index];
    if (!unit.connected)
        return;
    const bool isMain = unit.model == mcu::kModelMain && index == MainUnitLocked();

    // Keep-alive: the device query again; a unit that stopped answering it is offline.
    if (nowMs - unit.lastQuery >= kKeepAliveMs) {
        unit.lastQuery = nowMs;
        std::vector<std::uint8_t> query;
        mcu::AppendSysex(query, unit.model, mcu::kDeviceQuery, nullptr, 0);
        SendLocked(index, query);
    }
    if (unit.confirmed && unit.online && nowMs - unit.lastHeard > kOfflineMs)
        unit.online = false;

    // Budget: refill by the time passed, capped to a short burst.
    const double rate = settings_.bytesPerSecond;
    const bool limited = rate > 0;
    if (limited) {
        const double burst = std::max(kMinBurst, rate * kBurstSeconds);
        unit.tokens = std::min(burst, unit.tokens + rate * static_cast<double>(nowMs - unit.lastRefill) / 1000.0);
    }
    unit.lastRefill = nowMs;
    auto fits = [&](std::size_t size) { return !limited || unit.tokens >= static_cast<double>(size); };

    // Lamps: strip keys from the host's states, the main unit's modes and transport.
    const std::size_t base = index * kStripsPerUnit;
    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        const StripView& strip = snapshot.strips[base + s];
        unit.wantLamps[mcu::kRecArm + s] = strip.rec ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kSolo + s] = strip.solo ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kMute + s] = strip.mute ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kSelect + s] = strip.select ? kLampOn : kLampOff;
    }
    if (isMain) {
        unit.wantLamps[mcu::kFlip] = flip_ ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kMarker] = markerMode_ ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kNudge] = nudgeMode_ ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kAssignPan] = mode_ == MackieVPotMode::Pan ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kAssignEq] = mode_ == MackieVPotMode::Component ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kSmpteLed] = timeKind_ == ZORREFAPP_TIME_DISPLAY_TIMECODE ? kLampOn : kLampOff;
        unit.wantLamps[mcu::kBeatsLed] = kLampOff;
        unit.wantLamps[mcu::kRudeSoloLed] = rudeSolo_ ? kLampOn : kLampOff;
        for (std::size_t l = 0; l < transport_.size(); ++l)
            if (const std::uint8_t note = LampNote(static_cast<MackieLamp>(l)); note != 0xFF)
                unit.wantLamps[note] = transport_[l] ? kLampOn : kLampOff;
    }
    FlushLampsLocked(index);

    std::vector<std::uint8_t> bytes;
    auto flush = [&] {
        SendLocked(index, bytes);
        bytes.clear();
    };

    // Motor faders follow the host, except while touched or just moved by hand.
    auto motor = [&](std::size_t channel, std::uint32_t strip, float value) {
        const std::int32_t wire = mcu::FaderToWire(value);
        if (touched_[strip] || (haveMoved_[strip] && nowMs - lastMoved_[strip] < kTouchGraceMs) ||
            unit.faders[channel] == wire || !fits(bytes.size() + 3))
            return;
        unit.faders[channel] = wire;
        mcu::AppendPitchBend(bytes, static_cast<std::uint8_t>(channel), static_cast<std::uint16_t>(wire));
    };
    for (std::size_t s = 0; s < kStripsPerUnit; ++s)
        motor(s, static_cast<std::uint32_t>(base + s), snapshot.strips[base + s].exists || flip_ ? snapshot.strips[base + s].fader : 0.f);
    if (isMain && snapshot.haveMaster)
        motor(mcu::kMasterFader, kMaxStrips, snapshot.master);
    flush();

    // Display: the changed span of each line in one message.
    if (topText_.size() >= base + kStripsPerUnit) {
        std::string want(mcu::kLcdSize, ' ');
        for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
            want.replace(s * mcu::kLcdCellWidth, mcu::kLcdCellWidth - 1, topText_[base + s]);
            want.replace(mcu::kLcdColumns + s * mcu::kLcdCellWidth, mcu::kLcdCellWidth - 1, bottomText_[base + s]);
        }
        for (std::size_t line = 0; line < 2; ++line) {
            const std::size_t from = line * mcu::kLcdColumns, to = from + mcu::kLcdColumns;
            std::size_t first = to, last = from;
            for (std::size_t i = from; i < to; ++i) {
                if (unit.lcd[i] != want[i]) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            if (first == to)
                continue;
            const std::string span = want.substr(first, last - first + 1);
            if (!fits(span.size() + 8))
                break;
            mcu::AppendLcd(bytes, unit.model, first, span);
            unit.lcd.replace(first, span.size(), span);
            flush();
        }
    }

    if (isMain) {
        const mcu::TimecodeDigits digits = mcu::LayoutTimecode(timeText_);
        for (std::size_t d = 0; d < mcu::kTimecodeDigits; ++d) {
            // Digit 0 of the layout is the leftmost, on the highest control number.
            const std::uint8_t code = mcu::SevenSegment(digits.chars[d], digits.dots[d]);
            if (unit.digits[d] == code || !fits(bytes.size() + 3))
                continue;
            unit.digits[d] = code;
            mcu::AppendControl(bytes, static_cast<std::uint8_t>(mcu::kTimecode + mcu::kTimecodeDigits - 1 - d), code);
        }
        const char* letters = mode_ == MackieVPotMode::Pan ? "PN" : "EQ";
        for (std::size_t d = 0; d < 2; ++d) {
            const std::uint8_t code = mcu::SevenSegment(letters[d], false);
            if (unit.assign[d] == code || !fits(bytes.size() + 3))
                continue;
            unit.assign[d] = code;
            mcu::AppendControl(bytes, d == 0 ? mcu::kAssignLeft : mcu::kAssignRight, code);
        }
        flush();
    }

    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        const std::uint8_t ring = snapshot.strips[base + s].ring;
        if (unit.rings[s] == ring || !fits(bytes.size() + 3))
            continue;
        unit.rings[s] = ring;
        mcu::AppendControl(bytes, static_cast<std::uint8_t>(mcu::kVPotRing + s), ring);
    }
    flush();

    if (!unit.meterModeSent && fits(8 * 9)) {
        for (std::uint8_t s = 0; s < kStripsPerUnit; ++s) {
            const std::uint8_t body[2] = {s, 0x01}; // signal LED on
            mcu::AppendSysex(bytes, unit.model, mcu::kMeterMode, body, 2);
        }
        unit.meterModeSent = true;
        flush();
    }

    // Meters last, round robin, so that a tight budget still serves every strip in turn.
    for (std::size_t k = 0; k < kStripsPerUnit; ++k) {
        const std::size_t s = (unit.meterCursor + k) % kStripsPerUnit;
        const StripView& strip = snapshot.strips[base + s];
        float meter = strip.exists ? strip.meter : 0.f;
        if (!std::isfinite(meter))
            meter = 0;
        const auto level = static_cast<std::int16_t>(std::lround(std::clamp(meter, 0.f, 1.f) * mcu::kMeterTop));
        const bool refresh = level > 0 && nowMs - unit.meterSentAt[s] >= kMeterRefreshMs;
        if (unit.meters[s] == level && !refresh)
            continue;
        if (!fits(bytes.size() + 2)) {
            unit.meterCursor = s;
            break;
        }
        unit.meters[s] = level;
        unit.meterSentAt[s] = nowMs;
        bytes.push_back(0xD0);
        bytes.push_back(static_cast<std::uint8_t>((s << 4) | static_cast<std::size_t>(level)));
    }
    flush();
}

bool MackieSurfaceCore::GetButton(const std::string& id, MackieSettings::Button& out) const
{
    if (!MackieButtonTable::ForID(id))
        return false;
    std::lock_guard lock(mutex_);
    const auto it = settings_.buttons.find(id);
    out = it == settings_.buttons.end() ? MackieSettings::Button{} : it->second;
    return true;
}

bool MackieSurfaceCore::SetButton(const std::string& id, const MackieSettings::Button& button)
{
    if (!MackieButtonTable::ForID(id))
        return false;
    std::lock_guard lock(mutex_);
    if (button.commandID.empty() && button.commandData.empty())
        settings_.buttons.erase(id);
    else
        settings_.buttons[id] = button;
    return true;
}

std::size_t MackieSurfaceCore::GetUnitCount() const
{
    std::lock_guard lock(mutex_);
    return units_.size();
}

bool MackieSurfaceCore::IsUnitOnline(std::size_t unit) const
{
    std::lock_guard lock(mutex_);
    return unit < units_.size() && units_[unit]->online;
}

std::uint32_t MackieSurfaceCore::GetBankOffset() const
{
    std::lock_guard lock(mutex_);
    return bankOffset_;
}

MackieVPotMode MackieSurfaceCore::GetVPotMode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

std::uint64_t MackieSurfaceCore::GetBytesSent(std::size_t unit) const
{
    std::lock_guard lock(mutex_);
    return unit < units_.size() ? units_[unit]->bytesSent : 0;
}

} // namespace zormackie
