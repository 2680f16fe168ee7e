/*
 * Turns MIDI input into calls on the host and the host's state back into MIDI for the controller.
 * HandleInput passes bytes through parser_ and decoder_, which collect events; OnEvent gives each
 * one to capture or learning, or looks up the bindings of the active layer and passes them to Act.
 * In the other direction Tick works out what the controls should show and sends the differences
 * through the sink. mutex_ guards the shared state and is released around calls to the host and
 * the sink. Connected must come before Tick, which otherwise does nothing.
 */
#include "MidiSurfaceCore.h"

#include <algorithm>
#include <cmath>

namespace zormidisurface {

// Not altered once Rebuild has published it: a change builds a new table and swaps the pointer, so
// a reader holding the old one can finish with it.
struct MidiSurfaceCore::Table {
    // An index into this list also keys pickups_ and toggled_, so it means something for this
    // table alone.
    std::vector<MidiBinding> bindings;
    // Source key -> indexes into bindings, in map order.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> bySource;
    // Worked out once in Rebuild, so WantsTicks need not go through the bindings.
    bool feedback = false; // a binding shows something on the controller
};

namespace {

// Whatever is neither Mute nor Solo comes out as record arm, so callers must deal with kinds that
// are no channel state beforehand.
std::uint32_t StateSelector(MidiTargetKind kind)
{
    switch (kind) {
    case MidiTargetKind::Mute: return ZORREFAPP_CHANNEL_STATE_MUTE;
    case MidiTargetKind::Solo: return ZORREFAPP_CHANNEL_STATE_SOLO;
    default: return ZORREFAPP_CHANNEL_STATE_RECORD_ARM;
    }
}

// Relies on the order of the enum: a kind inserted between Play and Cycle would be taken for a
// transport lamp.
bool IsTransportLamp(MidiTargetKind kind)
{
    return kind >= MidiTargetKind::Play && kind <= MidiTargetKind::Cycle;
}

// These kinds live in a component that a channel may lack, so Locate has to find it before they
// are used.
bool IsComponentTarget(MidiTargetKind kind)
{
    return kind == MidiTargetKind::Pan || kind == MidiTargetKind::Send || kind == MidiTargetKind::SendOn;
}

} // namespace

// Both callbacks run inside parser_.Feed, while HandleInput holds the mutex. They therefore just
// pass data on and store events, and leave acting to OnEvent.
MidiSurfaceCore::MidiSurfaceCore(mirvasdk::kit::SurfaceHost& host, MidiFeedbackSink& sink, MidiMapLibrary maps)
    : host_(host), sink_(sink), maps_(std::move(maps)),
      parser_([this](const zormidi::MidiMessage& message) { decoder_.Feed(message); }, nullptr),
      decoder_([this](const MidiControlEvent& event) { events_.push_back(event); })
{
    // Publishes an empty table, so that table_ is not null when the first event arrives or the
    // first binding is learned.
    Rebuild({});
}

MidiSurfaceCore::~MidiSurfaceCore() = default;

// Takes no lock itself: outside the constructor the caller holds mutex_. Bank offset, Shift and
// lamps survive a rebuild.
void MidiSurfaceCore::Rebuild(std::vector<MidiBinding> bindings)
{
    auto table = std::make_shared<Table>();
    table->bindings = std::move(bindings);
    std::set<std::uint16_t> pairs;
    for (std::size_t i = 0; i < table->bindings.size(); ++i) {
        const MidiSource& source = table->bindings[i].source;
        table->bySource[source.Key()].push_back(i);
        table->feedback = table->feedback || table->bindings[i].ShowsFeedback();
        // Channel and number share one value: channel 2 with controller 7 gives 2 * 128 + 7 = 263.
        // The decoder gets the set so that it knows which controllers are bound as 14-bit pairs.
        if (source.kind == MidiSourceKind::Cc14)
            pairs.insert(static_cast<std::uint16_t>(source.channel * 128 + source.number));
    }
    decoder_.SetPairs(std::move(pairs));
    // Keeps the settings in step with the table, so GetSettings also returns bindings that were
    // learned.
    settings_.bindings = table->bindings;
    table_ = std::move(table);
    // Both maps are keyed by binding index. Kept across a rebuild, their entries would belong to
    // whichever binding now has that index.
    pickups_.clear();
    toggled_.clear();
    sent_.clear(); // the new bindings' feedback goes out in full
    pending_.clear();
}

// Parses the text on top of the current settings. Errors are returned to the caller and do not
// stop the rest from being applied.
std::vector<std::string> MidiSurfaceCore::ApplySettings(const std::string& text)
{
    std::lock_guard lock(mutex_);
    MidiSettingsText parsed = MidiSettingsText::Parse(text, settings_);
    std::vector<std::string> errors = parsed.errors;
    std::vector<MidiBinding> bindings = parsed.settings.bindings;
    // Bindings written out in the text win over a map named beside them; the map is then not
    // loaded.
    if (parsed.hasMap && !parsed.hasBindings && !parsed.settings.map.empty()) {
        MidiMapFile map;
        std::string why;
        if (maps_.Load(parsed.settings.map, map, why)) {
            bindings = map.bindings;
        } else {
            errors.push_back(why + "; refused, the bindings before it stay");
            // Puts the earlier map name back, so the settings do not name a map whose bindings
            // were never taken.
            parsed.settings.map = settings_.map;
        }
    }
    // Comes after the map has loaded, so the edits change the map's bindings instead of being
    // overwritten by them.
    ApplyEdits(bindings, parsed.edits);
    if (bindings.size() > MidiSettings::kMaxBindings)
        bindings.resize(MidiSettings::kMaxBindings);
    // Has to be compared before settings_ is assigned, which replaces the old list. If neither
    // bindings nor bank size changed there is no rebuild, and pickups and sent values survive.
    const bool changed = bindings != settings_.bindings;
    const std::uint32_t bank = settings_.bankSize;
    settings_ = parsed.settings;
    if (changed || bank != settings_.bankSize)
        Rebuild(std::move(bindings));
    if (parsed.learn) {
        learn_ = parsed.learnTarget;
        lastLearned_.reset();
    }
    return errors;
}

MidiSettings MidiSurfaceCore::GetSettings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

// Arms learning for one control; OnEvent makes the binding and disarms. A second call before that
// replaces the target. Forgetting lastLearned_ matters: with CC 7 just learned, a CC 39 meant for
// the new target would otherwise be merged into the old binding.
void MidiSurfaceCore::Learn(const MidiTarget& target)
{
    std::lock_guard lock(mutex_);
    learn_ = target;
    lastLearned_.reset();
}

bool MidiSurfaceCore::IsLearning() const
{
    std::lock_guard lock(mutex_);
    return learn_.has_value();
}

// While capturing, events are swallowed by OnEvent and reach neither learning nor the bindings.
// Starting and stopping both discard a source not yet taken.
void MidiSurfaceCore::SetCapturing(bool capturing)
{
    std::lock_guard lock(mutex_);
    capturing_ = capturing;
    captured_.reset();
}

// Taking empties the slot but leaves capturing on, so the next control moved can be captured.
std::optional<MidiSource> MidiSurfaceCore::TakeCaptured()
{
    std::lock_guard lock(mutex_);
    std::optional<MidiSource> out;
    out.swap(captured_);
    return out;
}

// False means that the id is no button id. A button with nothing assigned is a success and gives a
// default Button.
bool MidiSurfaceCore::GetButton(const std::string& id, MidiSettings::Button& out) const
{
    if (!MidiSettings::IsButtonID(id))
        return false;
    std::lock_guard lock(mutex_);
    const auto it = settings_.buttons.find(id);
    out = it == settings_.buttons.end() ? MidiSettings::Button{} : it->second;
    return true;
}

bool MidiSurfaceCore::SetButton(const std::string& id, const MidiSettings::Button& button)
{
    if (!MidiSettings::IsButtonID(id))
        return false;
    std::lock_guard lock(mutex_);
    // An empty button is erased instead of stored, so unassigned has one form, which GetButton
    // reads back as the default.
    if (button == MidiSettings::Button{})
        settings_.buttons.erase(id);
    else
        settings_.buttons[id] = button;
    return true;
}

std::uint32_t MidiSurfaceCore::BankOffset() const
{
    std::lock_guard lock(mutex_);
    return offset_;
}

bool MidiSurfaceCore::ShiftHeld() const
{
    std::lock_guard lock(mutex_);
    return shift_;
}

// The events are swapped out under the lock and handled after it is released, because OnEvent
// takes the lock itself and goes on to call the host. The swap also leaves events_ empty for the
// next call.
void MidiSurfaceCore::HandleInput(const std::uint8_t* data, std::size_t size, std::uint64_t)
{
    std::vector<MidiControlEvent> events;
    {
        std::lock_guard lock(mutex_);
        parser_.Feed(data, size);
        events.swap(events_);
    }
    for (const MidiControlEvent& event : events)
        OnEvent(event);
}

// Decides under the lock who gets the event, then acts without it. Capture comes before learning,
// and learning before the bindings.
void MidiSurfaceCore::OnEvent(const MidiControlEvent& event)
{
    std::shared_ptr<const Table> table;
    std::vector<std::size_t> matches;
    {
        std::lock_guard lock(mutex_);
        const bool release = event.kind == MidiSourceKind::Note && event.value == 0;
        // Controllers 98 to 101 select an NRPN or RPN number. They announce which parameter
        // follows and are no control in themselves.
        const bool selector = event.kind == MidiSourceKind::Cc && event.number >= 98 && event.number <= 101;
        if (capturing_ || learn_ || lastLearned_) {
            MidiSource source = MidiSource::Of(event);
            // The lower half of a 14-bit pair right after its upper half makes the pair.
            const std::optional<MidiSource>& last = capturing_ ? captured_ : lastLearned_;
            // For example, CC 7 followed by CC 39 on the same channel becomes the 14-bit pair 7.
            // Just controllers 0 to 31 have such a partner, 32 numbers higher.
            const bool lowerHalf = last && last->kind == MidiSourceKind::Cc && source.kind == MidiSourceKind::Cc &&
                                   last->channel == source.channel && last->number < 32 &&
                                   source.number == last->number + 32;
            if (lowerHalf) {
                MidiSource pair{MidiSourceKind::Cc14, source.channel, last->number};
                if (capturing_) {
                    captured_ = pair;
                } else {
                    // Works on a copy because the table may be in use by another caller. The loop
                    // moves whatever is bound to that source, in either layer, since the control
                    // now arrives as a pair.
                    std::vector<MidiBinding> bindings = table_->bindings;
                    for (MidiBinding& binding : bindings)
                        if (binding.source == *last)
                            binding.source = pair;
                    // Must follow the loop: last refers to lastLearned_ here, and *last is read
                    // there.
                    lastLearned_.reset();
                    Rebuild(std::move(bindings));
                }
                return;
            }
            // Letting go of a key or selecting a parameter number does not identify a control, so
            // the wait goes on and the event is dropped.
            if ((capturing_ || learn_) && (release || selector))
                return;
            if (capturing_) {
                // The first control moved stays until TakeCaptured fetches it; later ones do not
                // replace it.
                if (!captured_)
                    captured_ = source;
                return;
            }
            if (learn_) {
                std::vector<MidiBinding> bindings = table_->bindings;
                MidiBinding binding = MidiBinding::Make(source, *learn_);
                // Holding Shift while learning puts the binding in the Shift layer.
                binding.layer = shift_ ? MidiLayer::Shift : MidiLayer::Base;
                ReplaceBinding(bindings, binding);
                learn_.reset();
                // Remembered for the next event, so that the lower half of a 14-bit control can
                // still turn this binding into a pair.
                lastLearned_ = source;
                Rebuild(std::move(bindings));
                return;
            }
        }
        // Another event came in between, so a later lower half no longer belongs to the learned
        // control.
        lastLearned_.reset();
        // This copy of the pointer keeps the bindings alive while Act runs without the lock, even
        // if a Rebuild replaces table_ meanwhile.
        table = table_;
        const auto found = table->bySource.find(MidiSource::Of(event).Key());
        if (found == table->bySource.end())
            return;
        const MidiLayer layer = shift_ ? MidiLayer::Shift : MidiLayer::Base;
        // The matches are fixed before any of them acts, so a Shift among them cannot change which
        // bindings this event reaches.
        for (std::size_t index : found->second) {
            const MidiBinding& binding = table->bindings[index];
            // Shift itself answers in both layers, so that it can be let go.
            if (binding.layer == layer || binding.target.kind == MidiTargetKind::Shift)
                matches.push_back(index);
        }
    }
    for (std::size_t index : matches)
        Act(table->bindings[index], index, event);
}

// Strip 0 means the selected channel; others count from 1 within the bank. With offset 8, strip 3
// is index 8 + 3 - 1 = 10, which needs at least 11 channels. Past the last channel the result is
// false.
bool MidiSurfaceCore::ResolveChannel(const MidiTarget& target, std::uint32_t offset, std::uint32_t& channelID)
{
    if (target.strip == 0)
        return host_.GetSelectedChannel(channelID);
    std::uint32_t count = 0;
    const std::uint32_t index = offset + target.strip - 1;
    return host_.GetChannelCount(count) && index < count && host_.GetChannelIDForIndex(index, channelID);
}

// Found by name, so that no component number is assumed; asked once per channel (without the
// lock) and kept until the channels change or the controller reconnects.
mirvasdk::kit::ChannelComponents MidiSurfaceCore::ComponentsOf(std::uint32_t channelID)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto it = components_.find(channelID); it != components_.end())
            return it->second;
    }
    const mirvasdk::kit::ChannelComponents found = mirvasdk::kit::ChannelComponents::Find(host_, channelID);
    std::lock_guard lock(mutex_);
    // Two callers may both find nothing cached and both ask the host; the later answer simply
    // overwrites the earlier one.
    components_[channelID] = found;
    return found;
}

// Treats whatever is not Pan as a send, so Fader and Parameter must be handled before. The outputs
// are written on success alone.
bool MidiSurfaceCore::Locate(const MidiTarget& target, std::uint32_t channelID, std::uint32_t& component,
                             std::uint32_t& parameter)
{
    const mirvasdk::kit::ChannelComponents components = ComponentsOf(channelID);
    if (target.kind == MidiTargetKind::Pan) {
        if (!components.pan)
            return false;
        component = *components.pan;
        parameter = ZORREFAPP_PAN_PARAMETER_POSITION;
        return true;
    }
    // The target's parameter is a zero-based index into the sends: 2 needs a channel with at least
    // three.
    if (target.parameter >= components.sends.size())
        return false;
    component = components.sends[target.parameter];
    parameter = target.kind == MidiTargetKind::SendOn ? ZORREFAPP_SEND_PARAMETER_ON : ZORREFAPP_SEND_PARAMETER_LEVEL;
    return true;
}

// Fader and Parameter are addressed directly; the other kinds go through Locate, so a missing
// component reads as a failure.
bool MidiSurfaceCore::ReadValue(const MidiTarget& target, std::uint32_t channelID, float& value)
{
    if (target.kind == MidiTargetKind::Fader)
        return host_.GetFader(channelID, value);
    if (target.kind == MidiTargetKind::Parameter)
        return host_.GetParameterValue(channelID, target.parameter, value);
    std::uint32_t component = 0, parameter = 0;
    return Locate(target, channelID, component, parameter) &&
           host_.GetParameterValue(channelID, component, parameter, value);
}

// Does nothing when the component is missing. Callers that must know this beforehand use Locate,
// as ActOnValue does.
void MidiSurfaceCore::WriteValue(const MidiTarget& target, std::uint32_t channelID, float value)
{
    std::uint32_t component = 0, parameter = 0;
    if (target.kind == MidiTargetKind::Fader)
        host_.SetFader(channelID, value);
    else if (target.kind == MidiTargetKind::Parameter)
        host_.SetParameterValue(channelID, target.parameter, value);
    else if (Locate(target, channelID, component, parameter))
        host_.SetParameterValue(channelID, component, parameter, value);
}

// Drops the cached components, which ComponentsOf then asks for again channel by channel. The bank
// offset stays as it is.
void MidiSurfaceCore::ChannelsChanged()
{
    std::lock_guard lock(mutex_);
    components_.clear();
}

// Moves by whole banks and stops at the bank holding the last channel. With 20 channels and a bank
// of 8 the limit is 19 - 19 % 8 = 16, so the offsets are 0, 8 and 16. The bank size must not be
// zero, since it divides here.
void MidiSurfaceCore::Bank(int direction)
{
    std::uint32_t count = 0;
    host_.GetChannelCount(count);
    std::lock_guard lock(mutex_);
    // Signed 64-bit arithmetic lets a step left from 0 become negative and be clamped; unsigned
    // values would wrap to a huge offset.
    const std::int64_t step = settings_.bankSize;
    const std::int64_t last = count > 0 ? static_cast<std::int64_t>(count) - 1 : 0;
    const std::int64_t next = std::clamp<std::int64_t>(static_cast<std::int64_t>(offset_) + direction * step, 0,
                                                       last - last % step);
    offset_ = static_cast<std::uint32_t>(next);
    pickups_.clear(); // other channels under the controls: each picks up anew
}

// Reduces the event to a gesture, either clicks or an absolute value, and passes it on by the kind
// of target.
void MidiSurfaceCore::Act(const MidiBinding& binding, std::size_t index, const MidiControlEvent& event)
{
    Gesture gesture;
    {
        std::lock_guard lock(mutex_);
        gesture.offset = offset_;
    }
    gesture.relative = binding.IsRelative() || event.increment || event.decrement;
    // Increment and decrement messages carry their own amount and direction, so they are checked
    // before the binding's way of reading clicks from a value.
    if (event.increment || event.decrement)
        gesture.clicks = event.increment ? event.value : -static_cast<int>(event.value);
    else if (binding.IsRelative())
        gesture.clicks = binding.Clicks(event.value);

    const MidiTarget& target = binding.target;
    // Jogging needs a direction, so an absolute control does nothing here. Three clicks with step
    // 0.5 on an inverted binding jog by -1.5.
    if (target.kind == MidiTargetKind::Jog) {
        if (gesture.relative && gesture.clicks != 0)
            host_.Jog(static_cast<float>(gesture.clicks) * binding.step * (binding.invert ? -1.0f : 1.0f));
        return;
    }
    if (target.IsContinuous()) {
        ActOnValue(binding, index, event, gesture);
        return;
    }
    // Keys. A relative control's click counts as a press.
    const bool pressed = gesture.relative ? gesture.clicks != 0 : event.value > 0;
    // A Program event has no release, so one with value 0 is neither press nor release, as is a
    // relative event without clicks.
    const bool release = !gesture.relative && !pressed && event.kind != MidiSourceKind::Program;
    if (pressed || release)
        ActOnKey(binding, index, gesture.offset, pressed);
}

// Finds the channel, reads its present value, works out the new one and writes it. Each step that
// fails ends the gesture with nothing written.
void MidiSurfaceCore::ActOnValue(const MidiBinding& binding, std::size_t index, const MidiControlEvent& event,
                                 const Gesture& gesture)
{
    const MidiTarget& target = binding.target;
    std::uint32_t channelID = 0, component = 0, parameter = 0;
    if (!ResolveChannel(target, gesture.offset, channelID))
        return;
    if (IsComponentTarget(target.kind) && !Locate(target, channelID, component, parameter))
        return; // the channel has no such component (the master has no sends)
    float current = 0.0f;
    const bool known = ReadValue(target, channelID, current);
    float value = 0.0f;
    // A relative move starts from the present value and is dropped if that cannot be read. An
    // absolute one can go ahead without it, and then skips pickup.
    if (gesture.relative) {
        if (!known || gesture.clicks == 0)
            return;
        // A binding may have min above max, but clamp needs its bounds in order. From 0.98, three
        // clicks of 0.01 give 1.01, held to 1.0 if that is the upper bound.
        const float lo = std::min(binding.min, binding.max), hi = std::max(binding.min, binding.max);
        value = std::clamp(current + static_cast<float>(gesture.clicks) * binding.step * (binding.invert ? -1.0f : 1.0f),
                           lo, hi);
    } else {
        value = binding.ToTarget(event.value);
        if (binding.pickup && known && !PickedUp(index, channelID, current, value))
            return;
    }
    // After a relative move nothing is noted as sent, so the next Tick can show the new value on
    // the control.
    WriteValue(target, channelID, value);
    // What the control shows already: no echo to a fader under the hand.
    if (binding.feedback && !gesture.relative)
        NoteSent(binding.FeedbackAddress(), event.value);
}

// Keeps a control from making the value jump: until it comes near the host's value or passes it,
// the result is false and nothing is written.
bool MidiSurfaceCore::PickedUp(std::size_t index, std::uint32_t channelID, float current, float value)
{
    std::lock_guard lock(mutex_);
    Pickup& pickup = pickups_[index];
    // Another channel under the control, or the host moved the value since: take over anew.
    if (pickup.channelID != channelID || (pickup.engaged && std::fabs(current - pickup.lastSet) > 0.001f)) {
        // Starts from a blank state, so that a position remembered from before cannot count as one
        // side of a crossing.
        pickup = Pickup();
        pickup.channelID = channelID;
    }
    if (!pickup.engaged) {
        const bool near = std::fabs(value - current) <= kPickupDistance;
        // The product is zero or negative when the last two positions lie on either side of the
        // host's value. At 0.5, a move from 0.3 to 0.7 gives -0.2 * 0.2, so a fast move that skips
        // the near zone still engages.
        const bool crossed = pickup.hasPrevious && (pickup.previous - current) * (value - current) <= 0.0f;
        pickup.previous = value;
        pickup.hasPrevious = true;
        if (!near && !crossed)
            return false;
        pickup.engaged = true;
    }
    // The value about to be written. At the next event a host value more than 0.001 away from it
    // means that something else moved it.
    pickup.lastSet = value;
    return true;
}

void MidiSurfaceCore::ActOnKey(const MidiBinding& binding, std::size_t index, std::uint32_t offset, bool pressed)
{
    const MidiTarget& target = binding.target;
    // Kinds that may also need the release are handled inside the switch; the others fall through
    // to ActOnPress, which is called for presses alone.
    switch (target.kind) {
    case MidiTargetKind::Shift: {
        std::lock_guard lock(mutex_);
        // A toggling Shift flips on the press and ignores the release; otherwise Shift lasts as
        // long as the key is held.
        if (binding.toggle) {
            if (pressed)
                shift_ = !shift_;
        } else {
            shift_ = pressed;
        }
        sent_.clear(); // the other layer's LEDs
        return;
    }
    case MidiTargetKind::Mute:
    case MidiTargetKind::Solo:
    case MidiTargetKind::SendOn:
    case MidiTargetKind::RecordArm: ActOnChannelKey(binding, offset, pressed); return;
    case MidiTargetKind::Rewind:
    case MidiTargetKind::Forward: ActOnWindKey(binding, index, pressed); return;
    default: break;
    }
    if (pressed) // the rest act once per press
        ActOnPress(target, offset);
}

// A toggle asks the host for the present state and writes the opposite, so it stays right after
// changes made elsewhere; if the read fails, nothing is written. Without toggle, press switches on
// and release switches off.
void MidiSurfaceCore::ActOnChannelKey(const MidiBinding& binding, std::uint32_t offset, bool pressed)
{
    const MidiTarget& target = binding.target;
    std::uint32_t channelID = 0;
    if (!ResolveChannel(target, offset, channelID))
        return;
    // A send's switch is a parameter, not a channel state, so it is read and written as a number,
    // with 0.5 and above counting as on.
    if (target.kind == MidiTargetKind::SendOn) {
        float state = 0.0f;
        if (!binding.toggle)
            WriteValue(target, channelID, pressed ? 1.0f : 0.0f);
        else if (pressed && ReadValue(target, channelID, state))
            WriteValue(target, channelID, state >= 0.5f ? 0.0f : 1.0f);
        return;
    }
    const std::uint32_t selector = StateSelector(target.kind);
    if (binding.toggle) {
        bool state = false;
        if (pressed && host_.GetChannelState(channelID, selector, state))
            host_.SetChannelState(channelID, selector, !state);
    } else {
        host_.SetChannelState(channelID, selector, pressed);
    }
}

// Winding needs a begin and an end. A held key gives them by press and release, a toggling one by
// alternate presses.
void MidiSurfaceCore::ActOnWindKey(const MidiBinding& binding, std::size_t index, bool pressed)
{
    const bool rewind = binding.target.kind == MidiTargetKind::Rewind;
    bool begin = pressed;
    if (binding.toggle) {
        if (!pressed)
            return;
        std::lock_guard lock(mutex_);
        // A binding not yet in the map starts as false, so its first press begins winding and its
        // second ends it.
        begin = toggled_[index] = !toggled_[index];
    }
    host_.Transport(rewind ? (begin ? mirvasdk::kit::TransportAction::BeginRewind : mirvasdk::kit::TransportAction::EndRewind)
                           : (begin ? mirvasdk::kit::TransportAction::BeginForward : mirvasdk::kit::TransportAction::EndForward));
}

void MidiSurfaceCore::ActOnPress(const MidiTarget& target, std::uint32_t offset)
{
    switch (target.kind) {
    case MidiTargetKind::Play: host_.Transport(mirvasdk::kit::TransportAction::Play); break;
    case MidiTargetKind::Stop: host_.Transport(mirvasdk::kit::TransportAction::Stop); break;
    case MidiTargetKind::Record: host_.Transport(mirvasdk::kit::TransportAction::Record); break;
    case MidiTargetKind::Pause: host_.Transport(mirvasdk::kit::TransportAction::Pause); break;
    case MidiTargetKind::Cycle: host_.Transport(mirvasdk::kit::TransportAction::ToggleCycle); break;
    case MidiTargetKind::GotoStart: host_.Transport(mirvasdk::kit::TransportAction::GotoStart); break;
    case MidiTargetKind::GotoEnd: host_.ExecuteCommand({}, ZORREFAPP_COMMAND_GOTO_END); break;
    case MidiTargetKind::MarkerNext: host_.Navigate(ZORREFAPP_NAVIGATE_MARKERS, 1); break;
    case MidiTargetKind::MarkerPrevious: host_.Navigate(ZORREFAPP_NAVIGATE_MARKERS, -1); break;
    case MidiTargetKind::MarkerAdd: host_.ExecuteCommand({}, ZORREFAPP_COMMAND_ADD_MARKER); break;
    case MidiTargetKind::Command: host_.ExecuteCommand({}, target.command); break;
    case MidiTargetKind::UserButton: {
        MidiSettings::Button button;
        // Strip 3 looks up "user3". GetButton copies the assignment out under the lock, so the
        // command runs with the lock released; an unassigned button does nothing.
        if (GetButton("user" + std::to_string(target.strip), button) && !button.commandID.empty())
            host_.ExecuteCommand(button.commandData, button.commandID);
        break;
    }
    case MidiTargetKind::BankLeft: Bank(-1); break;
    case MidiTargetKind::BankRight: Bank(1); break;
    case MidiTargetKind::Select: {
        std::uint32_t channelID = 0;
        if (ResolveChannel(target, offset, channelID))
            host_.SelectChannel(channelID);
        break;
    }
    default: break;
    }
}

// Just remembers the state; the next Tick sends it if a binding shows it. A lamp that was never
// set counts as off.
void MidiSurfaceCore::SetTransportLamp(MidiTargetKind key, bool on)
{
    std::lock_guard lock(mutex_);
    lamps_[key] = on;
}

// Starts the exchange with the controller afresh: partial input is dropped, and with sent_ empty
// the first ticks send the full state. Bank offset, Shift and bindings stay.
void MidiSurfaceCore::Connected(std::uint64_t nowMs)
{
    std::lock_guard lock(mutex_);
    connected_ = true;
    components_.clear();
    parser_.Reset();
    decoder_.Reset();
    sent_.clear();
    pending_.clear();
    budget_ = 0.0;
    // Without this the first Tick would count the time before the connection towards its byte
    // budget.
    lastTickMs_ = nowMs;
}

// The flag is enough to stop Tick and WantsTicks; the leftovers are cleared by the next Connected.
void MidiSurfaceCore::Disconnected()
{
    std::lock_guard lock(mutex_);
    connected_ = false;
}

// Records a value the control already has. A pending older value is erased as well, or it would
// still go out and pull the control back.
void MidiSurfaceCore::NoteSent(const MidiSource& address, std::uint16_t raw)
{
    std::lock_guard lock(mutex_);
    sent_[address.Key()] = raw;
    pending_.erase(address.Key());
}

// Appends the complete message or messages for one address, so a multi-part value is sent whole or
// not at all.
void MidiSurfaceCore::Emit(const MidiSource& a, std::uint16_t raw, std::vector<std::uint8_t>& out) const
{
    const std::uint8_t ch = a.channel & 0x0F;
    const auto cc = [&](std::uint8_t number, std::uint8_t value) {
        out.insert(out.end(), {static_cast<std::uint8_t>(0xB0 | ch), number, value});
    };
    // Splits a 14-bit value into two 7-bit halves: 1000 gives 7 and 104, as 7 * 128 + 104 = 1000.
    const std::uint8_t msb = static_cast<std::uint8_t>((raw >> 7) & 0x7F), lsb = static_cast<std::uint8_t>(raw & 0x7F);
    switch (a.kind) {
    // A raw value of 0 goes out as a note-on with velocity 0, which MIDI treats as a note-off.
    case MidiSourceKind::Note:
        out.insert(out.end(), {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(a.number & 0x7F),
                               static_cast<std::uint8_t>(raw & 0x7F)});
        break;
    case MidiSourceKind::Cc: cc(static_cast<std::uint8_t>(a.number & 0x7F), static_cast<std::uint8_t>(raw & 0x7F)); break;
    case MidiSourceKind::Cc14:
        // The upper half goes first, as MIDI receivers may reset the lower half when a new upper
        // half arrives. Pair 7 uses controllers 7 and 39.
        cc(static_cast<std::uint8_t>(a.number & 0x1F), msb);
        cc(static_cast<std::uint8_t>((a.number & 0x1F) + 32), lsb);
        break;
    case MidiSourceKind::Nrpn:
    case MidiSourceKind::Rpn: {
        const bool nrpn = a.kind == MidiSourceKind::Nrpn;
        // The parameter number must be selected before the data, because controllers 6 and 38
        // apply to the parameter selected last. Number 300 is sent as 2 and 44; the four messages
        // take 12 bytes.
        cc(nrpn ? 99 : 101, static_cast<std::uint8_t>((a.number >> 7) & 0x7F));
        cc(nrpn ? 98 : 100, static_cast<std::uint8_t>(a.number & 0x7F));
        cc(6, msb);
        cc(38, lsb);
        break;
    }
    // Pitch bend carries its lower half first, unlike the controller pairs above.
    case MidiSourceKind::PitchBend: out.insert(out.end(), {static_cast<std::uint8_t>(0xE0 | ch), lsb, msb}); break;
    case MidiSourceKind::Program: break; // nothing to show
    }
}

bool MidiSurfaceCore::WantsTicks() const
{
    std::lock_guard lock(mutex_);
    return connected_ && table_ && table_->feedback;
}

// Copies the state under the lock, asks the host without it, then takes the lock again to choose
// what is due. The bytes go to the sink after the lock is released.
void MidiSurfaceCore::Tick(std::uint64_t nowMs)
{
    std::shared_ptr<const Table> table;
    std::uint32_t offset = 0;
    bool shift = false;
    std::map<MidiTargetKind, bool> lamps;
    {
        std::lock_guard lock(mutex_);
        if (!connected_)
            return;
        table = table_;
        offset = offset_;
        shift = shift_;
        lamps = lamps_;
    }
    const Feedback wanted = WantedFeedback(*table, offset, shift, lamps);
    std::vector<std::uint8_t> out;
    {
        std::lock_guard lock(mutex_);
        TakeDueLocked(wanted, nowMs, out);
    }
    if (!out.empty())
        sink_.Send(out.data(), out.size());
}

// What each feedback address should show now; the active layer's binding wins an address.
MidiSurfaceCore::Feedback MidiSurfaceCore::WantedFeedback(const Table& table, std::uint32_t offset, bool shift,
                                                          const std::map<MidiTargetKind, bool>& lamps)
{
    Feedback wanted;
    std::uint32_t selected = 0;
    // Asked once here, so that all Select keys of this pass are compared with the same channel.
    const bool hasSelected = host_.GetSelectedChannel(selected);
    const MidiLayer layer = shift ? MidiLayer::Shift : MidiLayer::Base;
    for (const MidiBinding& binding : table.bindings) {
        if (!binding.ShowsFeedback())
            continue;
        // Shift's own light is shown in both layers, matching OnEvent, where its key works in
        // both.
        if (binding.layer != layer && binding.target.kind != MidiTargetKind::Shift)
            continue;
        const MidiTarget& target = binding.target;
        const MidiSource& address = binding.FeedbackAddress();
        // Stays empty when the value cannot be read, and the control then keeps what it shows. A
        // strip with no channel behind it gets 0 instead, so it does not go on showing a channel
        // from another bank.
        std::optional<std::uint16_t> raw;
        if (target.IsContinuous() && target.kind != MidiTargetKind::Jog) {
            std::uint32_t channelID = 0;
            float value = 0.0f;
            if (!ResolveChannel(target, offset, channelID))
                raw = 0;
            else if (ReadValue(target, channelID, value))
                raw = binding.ToRaw(value);
        } else if (target.HasState()) {
            bool on = false;
            if (IsTransportLamp(target.kind)) {
                const auto lamp = lamps.find(target.kind);
                on = lamp != lamps.end() && lamp->second;
            } else if (target.kind == MidiTargetKind::Shift) {
                on = shift;
            } else {
                std::uint32_t channelID = 0;
                if (ResolveChannel(target, offset, channelID)) {
                    float value = 0.0f;
                    if (target.kind == MidiTargetKind::Select)
                        on = hasSelected && selected == channelID;
                    else if (target.kind == MidiTargetKind::SendOn)
                        on = ReadValue(target, channelID, value) && value >= 0.5f;
                    else
                        host_.GetChannelState(channelID, StateSelector(target.kind), on);
                }
            }
            raw = on ? binding.on : binding.off;
        }
        // If two bindings that pass the layer check share an address, the later one in the map
        // overwrites the earlier.
        if (raw)
            wanted[address.Key()] = {address, *raw};
    }
    return wanted;
}

// What differs from what was sent, within the byte budget.
void MidiSurfaceCore::TakeDueLocked(const Feedback& wanted, std::uint64_t nowMs, std::vector<std::uint8_t>& out)
{
    // The caller holds mutex_. Changes that pile up between sends collapse into the latest value,
    // and a value that has returned to what was last sent is dropped.
    for (const auto& [key, entry] : wanted) {
        const auto sent = sent_.find(key);
        if (sent == sent_.end() || sent->second != entry.second)
            pending_[key] = entry;
        else
            pending_.erase(key);
    }
    // A rate of 0 means no limit. At 3000 bytes per second, a tick after 20 ms adds 60 bytes,
    // enough for twenty 3-byte messages, and at most 300 can be saved up.
    const std::uint32_t rate = settings_.bytesPerSecond;
    // A clock that stands still or runs backwards counts as no time; the unsigned subtraction
    // would otherwise give a huge value. The floor of 12 below equals the longest output of Emit,
    // so that even at a very low rate such a message fits in the end.
    const std::uint64_t elapsed = nowMs > lastTickMs_ ? nowMs - lastTickMs_ : 0;
    lastTickMs_ = nowMs;
    // At most a tenth of a second's worth saved up, so a burst after a quiet spell stays short.
    budget_ = std::min(budget_ + static_cast<double>(rate) * static_cast<double>(elapsed) / 1000.0,
                       std::max(static_cast<double>(rate) / 10.0, 12.0));
    // After a tick that could not send everything, go on from where it stopped, so that
    // values changing on every tick cannot keep the others waiting.
    auto it = starved_ ? pending_.upper_bound(resumeAfter_) : pending_.begin();
    // Counting down from the initial size visits each pending entry at most once, even though the
    // position wraps round and entries are erased on the way.
    for (std::size_t left = pending_.size(); left > 0; --left) {
        if (it == pending_.end())
            it = pending_.begin();
        std::vector<std::uint8_t> message;
        Emit(it->second.first, it->second.second, message);
        // Stops at the first message that does not fit instead of trying shorter ones, so a long
        // message is not overtaken time and again.
        if (rate != 0 && static_cast<double>(message.size()) > budget_)
            break;
        if (rate != 0)
            budget_ -= static_cast<double>(message.size());
        out.insert(out.end(), message.begin(), message.end());
        // Both lines read the entry and so must come before the erase, which destroys it.
        sent_[it->first] = it->second.second;
        resumeAfter_ = it->first;
        it = pending_.erase(it);
    }
    // Tells the next tick to go on after resumeAfter_; with nothing left over, it starts from the
    // beginning.
    starved_ = !pending_.empty();
}

} // namespace zormidisurface
