#include "MackieSurfaceCore.h"

#include "MackieButtonTable.h"
#include "MackieKeyProfile.h"
#include "MackieKeyTable.h"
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
// Strip colour numbers of the colour command (0 off .. 7 white): assumptions, as the command.
constexpr std::uint8_t kColourOff = 0;
constexpr std::uint8_t kColourChannel = 7;
constexpr std::uint8_t kColourSelected = 3;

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
    // Too long: the spaces go first ("+6.0 dB" shows as "+6.0dB").
    if (out.size() > mcu::kLcdCellWidth - 1)
        out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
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
    bool queryOpen = false; // a device query not answered yet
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
    std::array<std::int16_t, kStripsPerUnit> colours{};
    std::uint32_t cable = 0; // what its transport carries where a cable is
    std::uint32_t pace = 0;  // its bytes per second, 0: unpaced
    double tokens = 0;
    std::uint64_t lastRefill = 0;
    std::uint64_t bytesSent = 0;
    std::size_t meterCursor = 0;

    // The budget refilled by the time passed, capped to a short burst.
    void Refill(std::uint64_t nowMs)
    {
        if (pace > 0) {
            const double rate = pace;
            const double burst = std::max(kMinBurst, rate * kBurstSeconds);
            tokens = std::min(burst, tokens + rate * static_cast<double>(nowMs - lastRefill) / 1000.0);
        }
        lastRefill = nowMs;
    }
    // Only a limited rate has a budget.
    bool Fits(std::size_t size) const { return pace == 0 || tokens >= static_cast<double>(size); }
};

MackieSurfaceCore::MackieSurfaceCore(mirvasdk::kit::SurfaceHost& host, MackieFeedbackSink& sink) : host_(host), sink_(sink)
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
    for (const auto& unit : units_)
        unit->pace = settings_.PaceFor(unit->name, unit->cable);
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
        view_.clear();
        viewFlag_ = 0;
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
    unit.colours.fill(-1);
    unit.meterModeSent = false;
}

void MackieSurfaceCore::SendLocked(std::size_t index, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || index >= units_.size() || !units_[index]->connected)
        return;
    UnitState& unit = *units_[index];
    // Only a limited rate has a budget: an unlimited run must not leave a debt for a later limit.
    if (unit.pace > 0)
        unit.tokens -= static_cast<double>(bytes.size());
    unit.bytesSent += bytes.size();
    sink_.Send(index, bytes.data(), bytes.size());
}

void MackieSurfaceCore::UnitConnected(std::size_t index, std::uint64_t nowMs, std::uint32_t cableBytesPerSecond)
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
    unit.cable = cableBytesPerSecond;
    unit.pace = settings_.PaceFor(unit.name, cableBytesPerSecond);
    unit.online = unit.confirmed = false;
    unit.lastHeard = 0;
    unit.tokens = 0;
    unit.lastRefill = nowMs;
    ResetShadowLocked(index);
    SendQueryLocked(index, nowMs);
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
    bool refresh = false;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        UnitState& unit = *units_[index];
        // A controller without the handshake counts as online from its first message; either
        // way the unit gets everything, since it may have been switched on after the port
        // opened. One heard again after a silence was off or re-plugged: everything again.
        const std::uint64_t silence = unit.confirmed ? kSilenceMs : kOfflineMs;
        if ((!unit.online && !unit.confirmed) || (unit.lastHeard != 0 && nowMs - unit.lastHeard > silence)) {
            unit.online = true;
            ResetShadowLocked(index);
            refresh = true;
        }
        unit.lastHeard = nowMs;
    }
    if (refresh)
        RequestRefresh();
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
    bool refresh = false;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        UnitState& unit = *units_[index];
        if (unit.confirmed && unit.online && unit.lastHeard != 0 && nowMs - unit.lastHeard > kSilenceMs) {
            ResetShadowLocked(index); // back after a silence
            refresh = true;
        }
        unit.lastHeard = nowMs;
        if (command == mcu::kHostConnectionQuery && payloadSize >= mcu::kSerialLength + mcu::kChallengeLength) {
            // The answer to our device query, or a handshake the unit started itself (switched
            // on, re-plugged): then it shows nothing of what it was sent before.
            const bool asked = unit.queryOpen && nowMs - unit.lastQuery <= kQueryAnswerMs;
            unit.queryOpen = false;
            if (!asked && unit.online) {
                ResetShadowLocked(index);
                refresh = true;
            }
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
                refresh = true;
            }
        } else if (command == mcu::kHostConnectionError) {
            unit.online = false;
        }
    }
    if (refresh)
        RequestRefresh();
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

bool MackieSurfaceCore::ViewIndex(std::uint32_t position, std::uint32_t count, std::uint32_t& index) const
{
    if (view_.empty()) {
        index = position;
        return position < count;
    }
    if (position >= view_.size() || view_[position] >= count)
        return false;
    index = view_[position];
    return true;
}

std::uint32_t MackieSurfaceCore::ViewCountLocked(std::uint32_t count) const
{
    return view_.empty() ? count : static_cast<std::uint32_t>(view_.size());
}

bool MackieSurfaceCore::ChannelForStrip(std::uint32_t strip, std::uint32_t& channel)
{
    std::uint32_t count = 0;
    if (!host_.GetChannelCount(count))
        return false;
    std::uint32_t index = 0;
    {
        std::lock_guard lock(mutex_);
        if (!ViewIndex(bankOffset_ + strip, count, index))
            return false;
    }
    return host_.GetChannelIDForIndex(index, channel);
}

void MackieSurfaceCore::RequestRefresh()
{
    {
        std::lock_guard lock(mutex_);
        textStale_ = true; // for a sink that leaves it to the tick
    }
    sink_.FeedbackWanted();
}

// Modifier combinations: Shift, Option, Control, Alt held with another key. One row per
// combination; the README's table lists them.
enum class MackieSurfaceCore::Combo { GotoStart, GotoEnd, ExclusiveSolo, EveryChannel, ResetParameter, FirstBank, LastBank };

namespace {

constexpr std::uint8_t kShiftBit = MackieKeyProfile::kShift, kOptionBit = MackieKeyProfile::kOption;

struct ComboRow {
    std::uint8_t modifiers;
    std::uint8_t first, last; // the keys' note range
    int combo;
    MackieChannelState state = MackieChannelState::Mute; // EveryChannel: the state the keys switch
};

} // namespace

bool MackieSurfaceCore::OnCombo(std::uint8_t note, std::uint32_t strip)
{
    static const ComboRow kCombos[] = {
        {kShiftBit, mcu::kRewind, mcu::kRewind, static_cast<int>(Combo::GotoStart)},
        {kShiftBit, mcu::kForward, mcu::kForward, static_cast<int>(Combo::GotoEnd)},
        {kShiftBit, mcu::kSolo, mcu::kSolo + 7, static_cast<int>(Combo::ExclusiveSolo)},
        {kOptionBit, mcu::kRecArm, mcu::kRecArm + 7, static_cast<int>(Combo::EveryChannel), MackieChannelState::RecordArm},
        {kOptionBit, mcu::kSolo, mcu::kSolo + 7, static_cast<int>(Combo::EveryChannel), MackieChannelState::Solo},
        {kOptionBit, mcu::kMute, mcu::kMute + 7, static_cast<int>(Combo::EveryChannel), MackieChannelState::Mute},
        {kOptionBit, mcu::kVPotPush, mcu::kVPotPush + 7, static_cast<int>(Combo::ResetParameter)},
        {kShiftBit, mcu::kBankLeft, mcu::kBankLeft, static_cast<int>(Combo::FirstBank)},
        {kShiftBit, mcu::kBankRight, mcu::kBankRight, static_cast<int>(Combo::LastBank)},
    };
    std::uint8_t held;
    Modes modes;
    {
        std::lock_guard lock(mutex_);
        held = modifiers_;
        modes = modes_;
    }
    if (held == 0)
        return false;
    const ComboRow* row = nullptr;
    for (const ComboRow& r : kCombos)
        if (r.modifiers == held && note >= r.first && note <= r.last)
            row = &r;
    if (!row)
        return false;
    std::uint32_t count = 0, channel = 0;
    switch (static_cast<Combo>(row->combo)) {
    case Combo::GotoStart: host_.Transport(mirvasdk::kit::TransportAction::GotoStart); break;
    case Combo::GotoEnd: host_.ExecuteCommand(std::string(), ZORREFAPP_COMMAND_GOTO_END); break;
    case Combo::ExclusiveSolo:
        // This channel soloed, every other not.
        if (ChannelForStrip(strip, channel) && host_.GetChannelCount(count))
            for (std::uint32_t i = 0; i < count; ++i)
                if (std::uint32_t id = 0; host_.GetChannelIDForIndex(i, id))
                    host_.SetChannelState(id, MackieChannelState::Solo, id == channel);
        break;
    case Combo::EveryChannel: {
        // The key's state switched on this channel, and every channel set the same.
        const MackieChannelState state = row->state;
        bool value = false;
        if (!ChannelForStrip(strip, channel) || !host_.GetChannelCount(count))
            break;
        host_.GetChannelState(channel, state, value);
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::uint32_t id = 0; host_.GetChannelIDForIndex(i, id))
                host_.SetChannelState(id, state, !value);
        break;
    }
    case Combo::ResetParameter: {
        std::uint32_t selected = 0, strips;
        {
            std::lock_guard lock(mutex_);
            strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
        }
        ChannelForStrip(strip, channel);
        host_.GetSelectedChannel(selected);
        const Target target = TargetFor(modes, strip, channel, selected, strips);
        if (!target.valid)
            break;
        // Pan to the centre, a send to unity, anything else to its middle.
        const bool level = target.component >= ZORREFAPP_COMPONENT_SEND_1 &&
                           target.component < ZORREFAPP_COMPONENT_SEND_1 + ZORREFAPP_SEND_COUNT &&
                           target.parameter == ZORREFAPP_SEND_PARAMETER_LEVEL;
        host_.SetParameterValue(target.channel, target.component, target.parameter,
                                level ? ZORREFAPP_FADER_UNITY_POSITION : 0.5f);
        break;
    }
    case Combo::FirstBank:
    case Combo::LastBank: {
        if (!host_.GetChannelCount(count))
            break;
        int moved = 0;
        {
            std::lock_guard lock(mutex_);
            const std::uint32_t strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
            const std::uint32_t shown = ViewCountLocked(count);
            const std::uint32_t target = static_cast<Combo>(row->combo) == Combo::FirstBank || shown <= strips
                                             ? 0
                                             : (shown - 1) / strips * strips;
            moved = static_cast<int>(target) - static_cast<int>(bankOffset_);
            if (moved != 0) {
                bankOffset_ = target;
                ++generation_;
                touched_ = {};
                std::fill(std::begin(haveMoved_), std::end(haveMoved_), false);
            }
        }
        if (moved != 0)
            host_.AddChannelOffset(moved);
        break;
    }
    }
    RequestRefresh();
    return true;
}

MackieSurfaceCore::Target MackieSurfaceCore::TargetFor(const Modes& modes, std::uint32_t strip,
                                                       std::uint32_t stripChannel, std::uint32_t selected,
                                                       std::uint32_t strips)
{
    Target target;
    switch (modes.mode) {
    case MackieVPotMode::Pan:
        target = {stripChannel != 0, stripChannel, ZORREFAPP_COMPONENT_PAN, ZORREFAPP_PAN_PARAMETER_POSITION};
        break;
    case MackieVPotMode::Send:
        target = {stripChannel != 0, stripChannel, ZORREFAPP_COMPONENT_SEND_1 + modes.send,
                  ZORREFAPP_SEND_PARAMETER_LEVEL};
        break;
    case MackieVPotMode::ChannelSends:
        target = {strip < ZORREFAPP_SEND_COUNT, selected, ZORREFAPP_COMPONENT_SEND_1 + strip,
                  ZORREFAPP_SEND_PARAMETER_LEVEL};
        break;
    case MackieVPotMode::Plugins: return target; // a list of components, no parameter
    case MackieVPotMode::Component: {
        std::uint32_t count = 0;
        const std::uint32_t parameter = modes.page * strips + strip;
        target = {host_.GetParameterCount(selected, modes.component, count) && parameter < count, selected,
                  modes.component, parameter};
        return target;
    }
    }
    if (target.valid) {
        bool has = false;
        target.valid = host_.HasComponent(target.channel, target.component, has) && has;
    }
    return target;
}

void MackieSurfaceCore::OnVPotPush(std::uint32_t strip)
{
    Modes modes;
    std::uint32_t strips;
    {
        std::lock_guard lock(mutex_);
        modes = modes_;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
    }
    std::uint32_t channel = 0, selected = 0;
    const bool haveChannel = ChannelForStrip(strip, channel);
    host_.GetSelectedChannel(selected);
    switch (modes.mode) {
    case MackieVPotMode::Pan:
        // Its channel selected and its EQ on the V-Pots.
        if (haveChannel) {
            host_.SelectChannel(channel);
            OpenComponent(ZORREFAPP_COMPONENT_EQ);
        }
        break;
    case MackieVPotMode::Send:
    case MackieVPotMode::ChannelSends: {
        // The send on or off.
        const Target target = TargetFor(modes, strip, haveChannel ? channel : 0, selected, strips);
        float on = 0;
        if (target.valid && host_.GetParameterValue(target.channel, target.component, ZORREFAPP_SEND_PARAMETER_ON, on))
            host_.SetParameterValue(target.channel, target.component, ZORREFAPP_SEND_PARAMETER_ON, on >= 0.5f ? 0.f : 1.f);
        break;
    }
    case MackieVPotMode::Plugins: {
        // The strip's component opens, its parameters over the strips.
        bool has = false;
        if (host_.HasComponent(selected, strip, has) && has) {
            OpenComponent(strip);
        }
        break;
    }
    case MackieVPotMode::Component: {
        bool bypass = false;
        if (host_.GetComponentBypass(selected, modes.component, bypass))
            host_.SetComponentBypass(selected, modes.component, !bypass);
        break;
    }
    }
    RequestRefresh();
}

// What each job does. A row with press acts once per press, after the modifier combinations
// (strip: the strip a strip key is on); one with key sees the presses and the releases.
struct MackieSurfaceCore::KeyJobRow {
    MackieKeyJob job;
    void (*press)(MackieSurfaceCore&, std::uint32_t strip);
    void (*key)(MackieSurfaceCore&, const KeyEvent&);
    bool refresh; // after press: what it changed shows at once
};

void MackieSurfaceCore::OnKey(std::size_t index, std::uint8_t note, bool pressed, std::uint64_t nowMs)
{
    (void)nowMs;
    const MackieKey* key = MackieKeyTable::ForNote(note);
    if (!key)
        return;
    {
        std::lock_guard lock(mutex_);
        // Strip keys on every unit; the others are the main unit's.
        if (index >= units_.size() || (!key->IsStrip() && index != MainUnitLocked()))
            return;
        // Modifiers: held state for the combinations and the key profile.
        if (key->modifier)
            modifiers_ = pressed ? static_cast<std::uint8_t>(modifiers_ | key->modifier)
                                 : static_cast<std::uint8_t>(modifiers_ & ~key->modifier);
    }
    const KeyEvent event{index, note, static_cast<std::uint32_t>(index * kStripsPerUnit + (note & 7)), pressed};
    // The key profile comes before the key's own job, a user button's command too.
    if (OnBoundKey(*key, event) || OnUserButton(*key, event))
        return;
    const KeyJobRow& job = JobFor(key->job);
    if (job.key)
        job.key(*this, event);
    else if (pressed && !OnCombo(note, key->IsStrip() ? event.strip : 0))
        RunPress(job, event.strip);
}

const MackieSurfaceCore::KeyJobRow& MackieSurfaceCore::JobFor(MackieKeyJob job)
{
    using C = MackieSurfaceCore;
    using E = const KeyEvent&;
    using J = MackieKeyJob;
    using T = mirvasdk::kit::TransportAction;
    using S = std::uint32_t;
    // In the order of MackieKeyJob, checked below.
    static constexpr KeyJobRow kJobs[] = {
        {J::Nothing, nullptr, [](C&, E) {}, false},
        {J::Button, nullptr, [](C& c, E e) { c.LampWhileHeld(e); }, false},
        {J::Modifier, nullptr, [](C& c, E e) { c.LampWhileHeld(e); }, false},
        {J::View, nullptr, [](C& c, E e) { c.OnViewKey(e); }, false},
        {J::Rec, [](C& c, S s) { c.ToggleStripState(s, MackieChannelState::RecordArm); }, nullptr, false},
        {J::Solo, [](C& c, S s) { c.ToggleStripState(s, MackieChannelState::Solo); }, nullptr, false},
        {J::Mute, [](C& c, S s) { c.ToggleStripState(s, MackieChannelState::Mute); }, nullptr, false},
        {J::Select, [](C& c, S s) { c.SelectStrip(s); }, nullptr, false},
        {J::VPotPush, [](C& c, S s) { c.OnVPotPush(s); }, nullptr, false},
        {J::FaderTouch, nullptr, [](C& c, E e) { c.OnTouch(e, e.note & 7u, e.strip); }, false},
        {J::MasterTouch, nullptr, [](C& c, E e) { c.OnTouch(e, mcu::kMasterFader, kMaxStrips); }, false},
        {J::Rewind, nullptr, [](C& c, E e) { c.Wind(e, T::BeginRewind, T::EndRewind); }, false},
        {J::Forward, nullptr, [](C& c, E e) { c.Wind(e, T::BeginForward, T::EndForward); }, false},
        {J::Play, [](C& c, S) { c.host_.Transport(T::Play); }, nullptr, false},
        {J::Stop, [](C& c, S) { c.host_.Transport(T::Stop); }, nullptr, false},
        {J::Record, [](C& c, S) { c.host_.Transport(T::Record); }, nullptr, false},
        {J::Cycle, [](C& c, S) { c.host_.Transport(T::ToggleCycle); }, nullptr, false},
        {J::Left, [](C& c, S) { c.host_.Transport(T::GotoPrevious); }, nullptr, false},
        {J::Right, [](C& c, S) { c.host_.Transport(T::GotoNext); }, nullptr, false},
        {J::Up, [](C& c, S) { c.ZoomOrNavigate(-1); }, nullptr, false},
        {J::Down, [](C& c, S) { c.ZoomOrNavigate(1); }, nullptr, false},
        {J::BankLeft, [](C& c, S) { c.Bank(-1, true); }, nullptr, true},
        {J::BankRight, [](C& c, S) { c.Bank(1, true); }, nullptr, true},
        {J::ChannelLeft, [](C& c, S) { c.PageOrBank(-1); }, nullptr, true},
        {J::ChannelRight, [](C& c, S) { c.PageOrBank(1); }, nullptr, true},
        {J::Flip, [](C& c, S) { c.Toggle(c.modes_.flip); }, nullptr, true},
        {J::Marker, [](C& c, S) { c.Toggle(c.markerMode_); }, nullptr, true},
        {J::Nudge, [](C& c, S) { c.Toggle(c.nudgeMode_); }, nullptr, true},
        {J::Pan, [](C& c, S) { c.SetVPotMode(MackieVPotMode::Pan); }, nullptr, true},
        {J::Send, [](C& c, S) { c.NextSendMode(); }, nullptr, true},
        {J::Plugin, [](C& c, S) { c.SetVPotMode(MackieVPotMode::Plugins); }, nullptr, true},
        {J::Eq, [](C& c, S) { c.OpenComponent(ZORREFAPP_COMPONENT_EQ); }, nullptr, true},
        {J::SmpteBeats, [](C& c, S) { c.NextTimeKind(); }, nullptr, true},
        {J::GlobalView, [](C& c, S) { c.ToggleGlobalView(); }, nullptr, true},
        {J::Zoom, [](C& c, S) { c.Toggle(c.zoomMode_); }, nullptr, true},
        {J::Scrub, [](C& c, S) { c.ToggleScrub(); }, nullptr, true},
    };
    static_assert(std::size(kJobs) == static_cast<std::size_t>(J::Scrub) + 1);
    static_assert([] {
        for (std::size_t i = 0; i < std::size(kJobs); ++i)
            if (static_cast<std::size_t>(kJobs[i].job) != i)
                return false;
        return true;
    }());
    return kJobs[static_cast<std::size_t>(job)];
}

void MackieSurfaceCore::RunPress(const KeyJobRow& job, std::uint32_t strip)
{
    job.press(*this, strip);
    if (job.refresh)
        RequestRefresh();
}

bool MackieSurfaceCore::OnBoundKey(const MackieKey& key, const KeyEvent& event)
{
    MackieKeyBinding binding;
    {
        std::lock_guard lock(mutex_);
        if (settings_.keys.empty())
            return false;
        // A modifier is not held with itself.
        const auto held = static_cast<std::uint8_t>(modifiers_ & ~key.modifier);
        const auto it = settings_.keys.find(MackieKeyProfile::FormatKey(event.note, held));
        if (it == settings_.keys.end())
            return false;
        binding = it->second;
        // Lit while held, as a user button; strip keys keep showing the channel's state.
        if (!key.IsStrip() && binding.kind != MackieKeyBinding::Kind::Nothing)
            SetMainLampLocked(event.note, event.pressed);
    }
    if (!event.pressed)
        return true;
    if (binding.kind == MackieKeyBinding::Kind::Command)
        host_.ExecuteCommand(binding.data, binding.command);
    else if (const MackieKey* bound = MackieKeyTable::FunctionNamed(binding.function);
             bound && binding.kind == MackieKeyBinding::Kind::Function)
        RunPress(JobFor(bound->job), 0);
    return true;
}

bool MackieSurfaceCore::OnUserButton(const MackieKey& key, const KeyEvent& event)
{
    if (!key.buttonName)
        return false;
    MackieSettings::Button binding;
    {
        std::lock_guard lock(mutex_);
        const auto it = settings_.buttons.find(key.name);
        if (it == settings_.buttons.end() || it->second.commandID.empty())
            return false;
        binding = it->second;
        SetMainLampLocked(event.note, event.pressed);
    }
    if (event.pressed)
        host_.ExecuteCommand(binding.commandData, binding.commandID);
    return true;
}

void MackieSurfaceCore::LampWhileHeld(const KeyEvent& event)
{
    std::lock_guard lock(mutex_);
    SetMainLampLocked(event.note, event.pressed);
}

void MackieSurfaceCore::OnTouch(const KeyEvent& event, std::size_t fader, std::uint32_t strip)
{
    {
        std::lock_guard lock(mutex_);
        if (event.unit >= units_.size()) // the units changed meanwhile
            return;
        touched_[strip] = event.pressed;
        // On release the motor goes to the host's value, whatever the fader says.
        if (event.pressed)
            return;
        units_[event.unit]->faders[fader] = -1;
        haveMoved_[strip] = false;
    }
    RequestRefresh();
}

void MackieSurfaceCore::ToggleStripState(std::uint32_t strip, MackieChannelState state)
{
    std::uint32_t channel = 0;
    if (!ChannelForStrip(strip, channel))
        return;
    bool value = false;
    host_.GetChannelState(channel, state, value);
    host_.SetChannelState(channel, state, !value);
    RequestRefresh();
}

void MackieSurfaceCore::SelectStrip(std::uint32_t strip)
{
    std::uint32_t channel = 0;
    if (!ChannelForStrip(strip, channel))
        return;
    host_.SelectChannel(channel);
    RequestRefresh();
}

void MackieSurfaceCore::Wind(const KeyEvent& event, mirvasdk::kit::TransportAction begin, mirvasdk::kit::TransportAction end)
{
    if (event.pressed && OnCombo(event.note, 0))
        return;
    host_.Transport(event.pressed ? begin : end);
}

void MackieSurfaceCore::ZoomOrNavigate(int delta)
{
    bool zoom;
    {
        std::lock_guard lock(mutex_);
        zoom = zoomMode_;
    }
    if (zoom)
        host_.ExecuteCommand(std::string(), delta < 0 ? ZORREFAPP_COMMAND_ZOOM_IN : ZORREFAPP_COMMAND_ZOOM_OUT);
    else
        host_.Navigate(ZORREFAPP_NAVIGATE_CHANNELS, delta);
}

void MackieSurfaceCore::PageOrBank(int delta)
{
    // With a component's parameters on the V-Pots these page through them.
    Modes modes;
    std::uint32_t strips;
    {
        std::lock_guard lock(mutex_);
        modes = modes_;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
    }
    if (modes.mode != MackieVPotMode::Component) {
        Bank(delta, false);
        return;
    }
    std::uint32_t selected = 0, count = 0;
    if (!host_.GetSelectedChannel(selected) || !host_.GetParameterCount(selected, modes.component, count))
        return;
    const std::uint32_t pages = std::max<std::uint32_t>(1, (count + strips - 1) / strips);
    std::lock_guard lock(mutex_);
    if (delta < 0 && modes_.page > 0)
        --modes_.page;
    else if (delta > 0 && modes_.page + 1 < pages)
        ++modes_.page;
}

void MackieSurfaceCore::Toggle(bool& flag)
{
    std::lock_guard lock(mutex_);
    flag = !flag;
}

void MackieSurfaceCore::SetVPotMode(MackieVPotMode mode)
{
    std::lock_guard lock(mutex_);
    modes_.mode = mode;
}

void MackieSurfaceCore::OpenComponent(std::uint32_t component)
{
    std::lock_guard lock(mutex_);
    modes_.mode = MackieVPotMode::Component;
    modes_.component = component;
    modes_.page = 0;
}

void MackieSurfaceCore::NextSendMode()
{
    // Send 1 across the strips, then send 2, then every send of the selected channel.
    std::lock_guard lock(mutex_);
    if (modes_.mode == MackieVPotMode::Send && modes_.send + 1 < ZORREFAPP_SEND_COUNT) {
        ++modes_.send;
    } else if (modes_.mode == MackieVPotMode::Send) {
        modes_.mode = MackieVPotMode::ChannelSends;
    } else {
        modes_.mode = MackieVPotMode::Send;
        modes_.send = 0;
    }
}

void MackieSurfaceCore::NextTimeKind()
{
    std::lock_guard lock(mutex_);
    timeKind_ = timeKind_ == ZORREFAPP_TIME_DISPLAY_TIMECODE ? ZORREFAPP_TIME_DISPLAY_SECONDS
                                                              : ZORREFAPP_TIME_DISPLAY_TIMECODE;
    // The new kind is read at once, not left blank until the host next reports it.
    timeText_.clear();
    pollTime_ = true;
}

void MackieSurfaceCore::ToggleGlobalView()
{
    std::lock_guard lock(mutex_);
    globalView_ = !globalView_;
    if (!globalView_ && !view_.empty()) {
        view_.clear();
        viewFlag_ = 0;
        bankOffset_ = 0;
        ++generation_;
    }
}

void MackieSurfaceCore::ToggleScrub()
{
    // Lit: the jog wheel shuttles; off again: the shuttle stops.
    bool was;
    {
        std::lock_guard lock(mutex_);
        was = scrubMode_;
        scrubMode_ = !scrubMode_;
    }
    if (was)
        host_.Transport(mirvasdk::kit::TransportAction::ShuttleStop);
}

void MackieSurfaceCore::OnViewKey(const KeyEvent& event)
{
    bool globalView;
    {
        std::lock_guard lock(mutex_);
        globalView = globalView_;
    }
    // Out of global view a view key is a user button like any other.
    if (!globalView) {
        LampWhileHeld(event);
        return;
    }
    const MackieKey* key = MackieKeyTable::ForNote(event.note);
    if (!event.pressed || !key)
        return;
    std::vector<std::uint32_t> view;
    std::uint32_t count = 0;
    if (key->viewFlag != 0 && host_.GetChannelCount(count)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t id = 0, flags = 0;
            if (host_.GetChannelIDForIndex(i, id) && host_.GetChannelFlags(id, flags) && (flags & key->viewFlag))
                view.push_back(i);
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (view.empty()) {
            note_ = std::string(key->viewName) + ": this application has none";
            noteUntil_ = lastNow_ + kNoteMs;
        } else {
            view_ = std::move(view);
            viewFlag_ = key->viewFlag;
            bankOffset_ = 0;
            ++generation_;
            note_.clear();
        }
    }
    RequestRefresh();
}

void MackieSurfaceCore::Bank(int delta, bool byBank)
{
    std::uint32_t count = 0;
    if (!host_.GetChannelCount(count))
        return;
    int moved = 0;
    {
        std::lock_guard lock(mutex_);
        count = ViewCountLocked(count);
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
    Modes modes;
    std::uint32_t strip, strips;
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
        modes = modes_;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
    }
    std::uint32_t id = 0;
    if (strip == kMaxStrips) {
        if (host_.GetMasterChannelID(id))
            host_.SetFader(id, level);
        return;
    }
    const bool haveChannel = ChannelForStrip(strip, id);
    if (modes.flip) {
        // Flipped: the fader takes the V-Pot's parameter.
        std::uint32_t selected = 0;
        host_.GetSelectedChannel(selected);
        const Target target = TargetFor(modes, strip, haveChannel ? id : 0, selected, strips);
        if (target.valid)
            host_.SetParameterValue(target.channel, target.component, target.parameter, level);
    } else if (haveChannel) {
        host_.SetFader(id, level);
    }
    RequestRefresh();
}

void MackieSurfaceCore::OnVPot(std::size_t index, std::uint8_t local, int ticks)
{
    if (ticks == 0)
        return;
    Modes modes;
    std::uint32_t strips;
    bool fine;
    {
        std::lock_guard lock(mutex_);
        if (index >= units_.size())
            return;
        modes = modes_;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
        fine = modifiers_ == kShiftBit;
    }
    // Shift held: a tenth of the step.
    const float step = kVPotStep * static_cast<float>(ticks) * (fine ? 0.1f : 1.f);
    const std::uint32_t strip = static_cast<std::uint32_t>(index * kStripsPerUnit + local);
    std::uint32_t channel = 0, selected = 0;
    const bool haveChannel = ChannelForStrip(strip, channel);
    if (modes.flip && modes.mode != MackieVPotMode::Plugins) {
        // Flipped: the V-Pots have the faders' job.
        float value = 0;
        if (haveChannel && host_.GetFader(channel, value))
            host_.SetFader(channel, std::clamp(value + step, 0.f, 1.f));
    } else {
        host_.GetSelectedChannel(selected);
        const Target target = TargetFor(modes, strip, haveChannel ? channel : 0, selected, strips);
        if (target.valid)
            host_.SpinParameter(target.channel, target.component, target.parameter, step);
    }
    RequestRefresh();
}

void MackieSurfaceCore::OnJog(int ticks)
{
    if (ticks == 0)
        return;
    bool markers, nudge, zoom, scrub;
    {
        std::lock_guard lock(mutex_);
        markers = markerMode_;
        nudge = nudgeMode_;
        zoom = zoomMode_;
        scrub = scrubMode_;
    }
    if (zoom)
        host_.ExecuteCommand(std::string(), ticks > 0 ? ZORREFAPP_COMMAND_ZOOM_IN : ZORREFAPP_COMMAND_ZOOM_OUT);
    else if (scrub)
        host_.Transport(ticks > 0 ? mirvasdk::kit::TransportAction::ShuttleRight : mirvasdk::kit::TransportAction::ShuttleLeft);
    else if (markers)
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
    {
        std::lock_guard lock(mutex_);
        if (offset == bankOffset_)
            return;
        bankOffset_ = offset; // checked against the channel count when the strips are read
        ++generation_;
        textStale_ = true;
    }
    RequestRefresh();
}

void MackieSurfaceCore::InvalidateStrips()
{
    {
        std::lock_guard lock(mutex_);
        textStale_ = true;
    }
    RequestRefresh();
}

MackieSurfaceCore::Snapshot MackieSurfaceCore::ReadHost(std::uint32_t strips, std::uint32_t offset,
                                                        const Modes& modes, std::uint32_t timeKind, bool pollTime,
                                                        bool readText, std::vector<std::uint32_t> view)
{
    Snapshot snapshot;
    snapshot.strips.resize(strips);
    std::uint32_t count = 0, selected = 0;
    const bool haveCount = host_.GetChannelCount(count);
    const bool haveSelected = host_.GetSelectedChannel(selected);
    const std::string blank(mcu::kLcdCellWidth - 1, ' ');
    for (std::uint32_t s = 0; s < strips; ++s) {
        StripView& strip = snapshot.strips[s];
        const std::uint32_t position = offset + s;
        std::uint32_t index = position;
        const bool inView = view.empty() ? position < count : position < view.size() && (index = view[position]) < count;
        if (haveCount && inView && host_.GetChannelIDForIndex(index, strip.channel)) {
            strip.exists = true;
            host_.GetFader(strip.channel, strip.fader);
            host_.GetChannelState(strip.channel, MackieChannelState::RecordArm, strip.rec);
            host_.GetChannelState(strip.channel, MackieChannelState::Solo, strip.solo);
            host_.GetChannelState(strip.channel, MackieChannelState::Mute, strip.mute);
            host_.GetMeter(strip.channel, strip.meter);
            strip.select = haveSelected && selected == strip.channel;
        }
        std::string name;
        if (strip.exists && readText)
            host_.GetChannelName(strip.channel, name);

        if (modes.mode == MackieVPotMode::Plugins) {
            // The selected channel's components: name on top, bypassed or not below, the ring
            // full while it works.
            bool has = false, bypass = false;
            std::string component;
            const bool exists = haveSelected && host_.HasComponent(selected, s, has) && has;
            if (exists)
                host_.GetComponentBypass(selected, s, bypass);
            strip.ring = exists && !bypass ? mcu::RingValue(2, 11, false) : 0;
            if (readText) {
                if (exists)
                    host_.GetComponentName(selected, s, component);
                strip.top = exists ? mcu::StripLabel(component) : blank;
                strip.bottom = exists ? Cell(bypass ? "Bypass" : "On") : blank;
            }
            if (modes.flip)
                strip.fader = strip.exists ? strip.fader : 0.f;
            continue;
        }
        const Target target = TargetFor(modes, s, strip.exists ? strip.channel : 0, selected, strips);
        float value = 0;
        const bool haveValue =
            target.valid && host_.GetParameterValue(target.channel, target.component, target.parameter, value);
        if (!std::isfinite(value))
            value = 0;
        value = std::clamp(value, 0.f, 1.f);
        if (!haveValue) {
            strip.ring = 0;
        } else if (modes.mode == MackieVPotMode::Pan) {
            // Mono: a dot at the position; stereo: the balance from the centre.
            std::uint32_t panType = ZORREFAPP_PAN_MONO;
            host_.GetPanType(strip.channel, panType);
            const auto position = static_cast<std::uint8_t>(1 + std::lround(value * 10));
            strip.ring = mcu::RingValue(panType == ZORREFAPP_PAN_STEREO ? 1 : 0, position, true);
        } else {
            strip.ring = ParameterRing(value);
        }
        if (modes.flip)
            strip.fader = haveValue ? value : 0.f;
        if (!readText)
            continue;
        std::string display;
        if (haveValue)
            host_.GetParameterDisplay(target.channel, target.component, target.parameter, display);
        const bool perChannel = modes.mode == MackieVPotMode::Pan || modes.mode == MackieVPotMode::Send;
        if (perChannel) {
            // The channel's name on top; below the fader's value, in Send the send's level.
            const bool showSend = modes.mode == MackieVPotMode::Send && haveValue;
            strip.top = mcu::StripLabel(name);
            strip.bottom = !strip.exists ? blank : showSend ? Cell(display) : Cell(FaderText(strip.fader));
        } else if (haveValue) {
            std::string label;
            if (modes.mode == MackieVPotMode::ChannelSends)
                host_.GetComponentName(target.channel, target.component, label);
            else
                host_.GetParameterName(target.channel, target.component, target.parameter, label);
            strip.top = mcu::StripLabel(label);
            strip.bottom = Cell(display);
        } else {
            strip.top = strip.bottom = blank;
        }
    }
    std::uint32_t master = 0;
    snapshot.haveMaster = host_.GetMasterChannelID(master) && host_.GetFader(master, snapshot.master);
    if (pollTime || timeKind != ZORREFAPP_TIME_DISPLAY_TIMECODE)
        snapshot.havePolledTime = host_.GetTimeDisplay(timeKind, snapshot.polledTime);
    return snapshot;
}

void MackieSurfaceCore::Tick(std::uint64_t nowMs)
{
    Update(nowMs, true);
}

bool MackieSurfaceCore::WantsTicks(std::uint64_t nowMs) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(units_.begin(), units_.end(), [nowMs](const auto& unit) {
        return unit->connected && (unit->online || nowMs - unit->lastQuery >= kKeepAliveMs);
    });
}

void MackieSurfaceCore::Refresh(std::uint64_t nowMs)
{
    Update(nowMs, false);
}

void MackieSurfaceCore::Update(std::uint64_t nowMs, bool tick)
{
    std::lock_guard update(updateMutex_);
    std::uint32_t strips, offset, generation, timeKind;
    Modes modes;
    bool readText, pollTime;
    std::vector<std::uint32_t> view;
    {
        std::lock_guard lock(mutex_);
        lastNow_ = nowMs;
        if (std::none_of(units_.begin(), units_.end(), [](const auto& u) { return u->connected; }))
            return;
        strips = static_cast<std::uint32_t>(units_.size()) * kStripsPerUnit;
        offset = bankOffset_;
        generation = generation_;
        modes = modes_;
        timeKind = timeKind_;
        pollTime = pollTime_;
        view = view_;
        // A refresh reads every text; the tick only now and then (names seldom change).
        readText = !tick || textStale_ || nowMs - lastTextRead_ >= kTextRefreshMs || topText_.size() != strips;
    }

    // Ask the host without the lock; a bank change meanwhile makes this round stale.
    const Snapshot snapshot = ReadHost(strips, offset, modes, timeKind, pollTime, readText, std::move(view));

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
    if (snapshot.havePolledTime && timeKind == timeKind_) {
        timeText_ = snapshot.polledTime;
        pollTime_ = false;
    }
    for (std::size_t u = 0; u < units_.size(); ++u)
        UpdateUnitLocked(u, snapshot, nowMs, tick);
}

std::string MackieSurfaceCore::AssignmentLocked() const
{
    switch (modes_.mode) {
    case MackieVPotMode::Pan: return "PN";
    case MackieVPotMode::Send: return "S" + std::to_string(modes_.send + 1);
    case MackieVPotMode::ChannelSends: return "SC";
    case MackieVPotMode::Plugins: return "PI";
    case MackieVPotMode::Component:
        // The EQ "E", any other component "P", then the page.
        return std::string(modes_.component == ZORREFAPP_COMPONENT_EQ ? "E" : "P") +
               static_cast<char>('1' + std::min<std::uint32_t>(modes_.page, 8));
    }
    return "  ";
}

void MackieSurfaceCore::UpdateUnitLocked(std::size_t index, const Snapshot& snapshot, std::uint64_t nowMs, bool tick)
{
    UnitState& unit = *units_[index];
    if (!unit.connected)
        return;
    const bool isMain = unit.model == mcu::kModelMain && index == MainUnitLocked();
    KeepAliveLocked(index, nowMs, tick);
    unit.Refill(nowMs);
    // Most important first: what a unit is short of budget for goes out on a later tick.
    WantLampsLocked(index, snapshot, isMain);
    FlushLampsLocked(index);
    SendFadersLocked(index, snapshot, nowMs, isMain);
    SendDisplayLocked(index, nowMs, isMain);
    SendColoursLocked(index, snapshot);
    if (isMain)
        SendDigitsLocked(index);
    SendRingsLocked(index, snapshot);
    SendMetersLocked(index, snapshot, nowMs, tick);
}

void MackieSurfaceCore::SendQueryLocked(std::size_t index, std::uint64_t nowMs)
{
    UnitState& unit = *units_[index];
    unit.lastQuery = nowMs;
    unit.queryOpen = true;
    std::vector<std::uint8_t> query;
    mcu::AppendSysex(query, unit.model, mcu::kDeviceQuery, nullptr, 0);
    SendLocked(index, query);
}

void MackieSurfaceCore::KeepAliveLocked(std::size_t index, std::uint64_t nowMs, bool tick)
{
    // The device query again; a unit that stopped answering it is offline.
    UnitState& unit = *units_[index];
    if (tick && nowMs - unit.lastQuery >= kKeepAliveMs)
        SendQueryLocked(index, nowMs);
    if (unit.confirmed && unit.online && nowMs - unit.lastHeard > kOfflineMs)
        unit.online = false;
}

void MackieSurfaceCore::WantLampsLocked(std::size_t index, const Snapshot& snapshot, bool isMain)
{
    // Strip keys from the host's states, the main unit's modes and transport.
    UnitState& unit = *units_[index];
    auto lamp = [&](std::size_t note, bool on) { unit.wantLamps[note] = on ? kLampOn : kLampOff; };
    const std::size_t base = index * kStripsPerUnit;
    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        const StripView& strip = snapshot.strips[base + s];
        lamp(mcu::kRecArm + s, strip.rec);
        lamp(mcu::kSolo + s, strip.solo);
        lamp(mcu::kMute + s, strip.mute);
        lamp(mcu::kSelect + s, strip.select);
    }
    if (!isMain)
        return;
    const MackieVPotMode mode = modes_.mode;
    const bool eq = mode == MackieVPotMode::Component && modes_.component == ZORREFAPP_COMPONENT_EQ;
    lamp(mcu::kFlip, modes_.flip);
    lamp(mcu::kMarker, markerMode_);
    lamp(mcu::kNudge, nudgeMode_);
    lamp(mcu::kZoom, zoomMode_);
    lamp(mcu::kScrub, scrubMode_);
    lamp(mcu::kGlobalView, globalView_);
    for (std::size_t k = 0; k < MackieKeyTable::Count() && globalView_; ++k)
        if (const MackieKey& key = MackieKeyTable::At(k); key.job == MackieKeyJob::View)
            lamp(key.note, viewFlag_ != 0 && key.viewFlag == viewFlag_);
    lamp(mcu::kAssignPan, mode == MackieVPotMode::Pan);
    lamp(mcu::kAssignSend, mode == MackieVPotMode::Send || mode == MackieVPotMode::ChannelSends);
    lamp(mcu::kAssignPlugin, mode == MackieVPotMode::Plugins || (mode == MackieVPotMode::Component && !eq));
    lamp(mcu::kAssignEq, eq);
    lamp(mcu::kSmpteLed, timeKind_ == ZORREFAPP_TIME_DISPLAY_TIMECODE);
    lamp(mcu::kBeatsLed, false);
    lamp(mcu::kRudeSoloLed, rudeSolo_);
    for (std::size_t l = 0; l < transport_.size(); ++l)
        if (const std::uint8_t note = LampNote(static_cast<MackieLamp>(l)); note != 0xFF)
            lamp(note, transport_[l]);
}

void MackieSurfaceCore::SendFadersLocked(std::size_t index, const Snapshot& snapshot, std::uint64_t nowMs, bool isMain)
{
    // Motor faders follow the host, except while touched or just moved by hand.
    UnitState& unit = *units_[index];
    std::vector<std::uint8_t> bytes;
    auto motor = [&](std::size_t channel, std::uint32_t strip, float value) {
        const std::int32_t wire = mcu::FaderToWire(value);
        if (touched_[strip] || (haveMoved_[strip] && nowMs - lastMoved_[strip] < kTouchGraceMs) ||
            unit.faders[channel] == wire || !unit.Fits(bytes.size() + 3))
            return;
        unit.faders[channel] = wire;
        mcu::AppendPitchBend(bytes, static_cast<std::uint8_t>(channel), static_cast<std::uint16_t>(wire));
    };
    const std::size_t base = index * kStripsPerUnit;
    for (std::size_t s = 0; s < kStripsPerUnit; ++s)
        motor(s, static_cast<std::uint32_t>(base + s),
              snapshot.strips[base + s].exists || modes_.flip ? snapshot.strips[base + s].fader : 0.f);
    if (isMain && snapshot.haveMaster)
        motor(mcu::kMasterFader, kMaxStrips, snapshot.master);
    SendLocked(index, bytes);
}

void MackieSurfaceCore::SendDisplayLocked(std::size_t index, std::uint64_t nowMs, bool isMain)
{
    // The changed span of each line in one message. A note replaces the main unit's top line
    // for a while.
    UnitState& unit = *units_[index];
    const MackieDeviceProfile& device = settings_.device;
    const std::size_t base = index * kStripsPerUnit;
    if (device.rows == 0 || topText_.size() < base + kStripsPerUnit)
        return;
    std::string want(mcu::kLcdSize, ' ');
    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        want.replace(s * mcu::kLcdCellWidth, mcu::kLcdCellWidth - 1, topText_[base + s]);
        want.replace(mcu::kLcdColumns + s * mcu::kLcdCellWidth, mcu::kLcdCellWidth - 1, bottomText_[base + s]);
    }
    if (isMain && !note_.empty() && nowMs < noteUntil_) {
        std::string line = note_.substr(0, mcu::kLcdColumns);
        line.resize(mcu::kLcdColumns, ' ');
        want.replace(0, mcu::kLcdColumns, line);
    }
    for (std::size_t line = 0; line < std::min<std::size_t>(device.rows, 2); ++line) {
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
        if (!unit.Fits(span.size() + 8))
            break;
        std::vector<std::uint8_t> bytes;
        mcu::AppendLcd(bytes, unit.model, first, span);
        unit.lcd.replace(first, span.size(), span);
        SendLocked(index, bytes);
    }
}

void MackieSurfaceCore::SendColoursLocked(std::size_t index, const Snapshot& snapshot)
{
    // Where the controller has them: a strip with a channel lit, the selected channel's
    // apart, an empty strip dark.
    UnitState& unit = *units_[index];
    const std::uint8_t command = settings_.device.colourCommand;
    if (command == 0)
        return;
    std::array<std::uint8_t, kStripsPerUnit> colours{};
    bool changed = false;
    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        const StripView& strip = snapshot.strips[index * kStripsPerUnit + s];
        colours[s] = !strip.exists ? kColourOff : strip.select ? kColourSelected : kColourChannel;
        changed = changed || unit.colours[s] != colours[s];
    }
    if (!changed || !unit.Fits(8 + kStripsPerUnit))
        return;
    std::vector<std::uint8_t> bytes;
    mcu::AppendSysex(bytes, unit.model, command, colours.data(), colours.size());
    std::copy(colours.begin(), colours.end(), unit.colours.begin());
    SendLocked(index, bytes);
}

void MackieSurfaceCore::SendDigitsLocked(std::size_t index)
{
    // The time on the timecode digits, the V-Pot mode on the assignment's two.
    UnitState& unit = *units_[index];
    const MackieDeviceProfile& device = settings_.device;
    std::vector<std::uint8_t> bytes;
    auto digit = [&](std::int16_t& sent, std::uint8_t control, std::uint8_t code) {
        if (sent == code || !unit.Fits(bytes.size() + 3))
            return;
        sent = code;
        mcu::AppendControl(bytes, control, code);
    };
    const mcu::TimecodeDigits digits = mcu::LayoutTimecode(device.timecode ? timeText_ : std::string());
    for (std::size_t d = 0; d < mcu::kTimecodeDigits && device.timecode; ++d) {
        // Digit 0 of the layout is the leftmost, on the highest control number.
        digit(unit.digits[d], static_cast<std::uint8_t>(mcu::kTimecode + mcu::kTimecodeDigits - 1 - d),
              mcu::SevenSegment(digits.chars[d], digits.dots[d]));
    }
    const std::string letters = AssignmentLocked();
    for (std::size_t d = 0; d < 2 && device.assignment; ++d)
        digit(unit.assign[d], d == 0 ? mcu::kAssignLeft : mcu::kAssignRight, mcu::SevenSegment(letters[d], false));
    SendLocked(index, bytes);
}

void MackieSurfaceCore::SendRingsLocked(std::size_t index, const Snapshot& snapshot)
{
    UnitState& unit = *units_[index];
    std::vector<std::uint8_t> bytes;
    for (std::size_t s = 0; s < kStripsPerUnit; ++s) {
        const std::uint8_t ring = snapshot.strips[index * kStripsPerUnit + s].ring;
        if (unit.rings[s] == ring || !unit.Fits(bytes.size() + 3))
            continue;
        unit.rings[s] = ring;
        mcu::AppendControl(bytes, static_cast<std::uint8_t>(mcu::kVPotRing + s), ring);
    }
    SendLocked(index, bytes);
}

void MackieSurfaceCore::SendMetersLocked(std::size_t index, const Snapshot& snapshot, std::uint64_t nowMs, bool tick)
{
    UnitState& unit = *units_[index];
    if (!settings_.device.meters)
        return;
    std::vector<std::uint8_t> bytes;
    if (!unit.meterModeSent && unit.Fits(8 * 9)) {
        for (std::uint8_t s = 0; s < kStripsPerUnit; ++s) {
            const std::uint8_t body[2] = {s, 0x01}; // signal LED on
            mcu::AppendSysex(bytes, unit.model, mcu::kMeterMode, body, 2);
        }
        unit.meterModeSent = true;
        SendLocked(index, bytes);
        bytes.clear();
    }
    if (!tick)
        return;
    // Meters last, round robin, so that a tight budget still serves every strip in turn.
    for (std::size_t k = 0; k < kStripsPerUnit; ++k) {
        const std::size_t s = (unit.meterCursor + k) % kStripsPerUnit;
        const StripView& strip = snapshot.strips[index * kStripsPerUnit + s];
        float meter = strip.exists ? strip.meter : 0.f;
        if (!std::isfinite(meter))
            meter = 0;
        const auto level = static_cast<std::int16_t>(std::lround(std::clamp(meter, 0.f, 1.f) * mcu::kMeterTop));
        const bool refresh = level > 0 && nowMs - unit.meterSentAt[s] >= kMeterRefreshMs;
        if (unit.meters[s] == level && !refresh)
            continue;
        if (!unit.Fits(bytes.size() + 2)) {
            unit.meterCursor = s;
            break;
        }
        unit.meters[s] = level;
        unit.meterSentAt[s] = nowMs;
        bytes.push_back(0xD0);
        bytes.push_back(static_cast<std::uint8_t>((s << 4) | static_cast<std::size_t>(level)));
    }
    SendLocked(index, bytes);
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
    return modes_.mode;
}

std::string MackieSurfaceCore::GetAssignment() const
{
    std::lock_guard lock(mutex_);
    return AssignmentLocked();
}

std::uint32_t MackieSurfaceCore::GetPace(std::size_t unit) const
{
    std::lock_guard lock(mutex_);
    return unit < units_.size() ? units_[unit]->pace : 0;
}

std::uint64_t MackieSurfaceCore::GetBytesSent(std::size_t unit) const
{
    std::lock_guard lock(mutex_);
    return unit < units_.size() ? units_[unit]->bytesSent : 0;
}

} // namespace zormackie
