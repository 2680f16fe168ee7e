#include "MidiEventDecoder.h"

namespace zormidisurface {

void MidiEventDecoder::Reset()
{
    channels_ = {};
}

void MidiEventDecoder::Feed(const zormidi::MidiMessage& message)
{
    MidiControlEvent event;
    event.channel = message.Channel();
    switch (message.Kind()) {
    case 0x80:
    case 0x90:
        event.kind = MidiSourceKind::Note;
        event.number = message.data1;
        event.value = message.Kind() == 0x80 ? 0 : message.data2;
        break;
    case 0xB0: OnController(message.Channel(), message.data1, message.data2); return;
    case 0xC0:
        event.kind = MidiSourceKind::Program;
        event.number = message.data1;
        event.value = 127;
        break;
    case 0xE0:
        event.kind = MidiSourceKind::PitchBend;
        event.value = static_cast<std::uint16_t>(message.data1 | (message.data2 << 7));
        break;
    default: return; // aftertouch: no control of a surface sends it
    }
    if (handler_)
        handler_(event);
}

void MidiEventDecoder::OnController(std::uint8_t channel, std::uint8_t number, std::uint8_t value)
{
    ChannelState& state = channels_[channel];
    MidiControlEvent event;
    event.channel = channel;
    const auto emit = [&] {
        if (handler_)
            handler_(event);
    };
    // Parameter selection.
    if (number == 99 || number == 98 || number == 101 || number == 100) {
        const MidiSourceKind kind = number >= 100 ? MidiSourceKind::Rpn : MidiSourceKind::Nrpn;
        if (!state.hasParameter || state.parameterKind != kind) {
            state.parameterMsb = state.parameterLsb = 0;
            state.parameterKind = kind;
        }
        (number == 99 || number == 101 ? state.parameterMsb : state.parameterLsb) = value;
        state.hasParameter = !(state.parameterMsb == 127 && state.parameterLsb == 127);
        // Also as itself, for a map that binds the controller number as such.
        event.kind = MidiSourceKind::Cc;
        event.number = number;
        event.value = value;
        emit();
        return;
    }
    if (state.hasParameter && (number == 6 || number == 38 || number == 96 || number == 97)) {
        event.kind = state.parameterKind;
        event.number = static_cast<std::uint16_t>((state.parameterMsb << 7) | state.parameterLsb);
        if (number == 6) {
            state.dataMsb = value;
            event.value = static_cast<std::uint16_t>(value << 7);
        } else if (number == 38) {
            event.value = static_cast<std::uint16_t>((state.dataMsb << 7) | value);
        } else {
            event.increment = number == 96;
            event.decrement = number == 97;
            event.value = value == 0 ? 1 : value; // many controllers send 0 for one step
        }
        emit();
        return;
    }
    const std::uint16_t key = static_cast<std::uint16_t>(channel * 128 + number);
    if (number < 32 && pairs_.count(key)) {
        state.msb[number] = value;
        state.msbSeen[number] = true;
        return; // completed by its lower half
    }
    if (number >= 32 && number < 64 && pairs_.count(static_cast<std::uint16_t>(key - 32))) {
        const std::uint8_t upper = static_cast<std::uint8_t>(number - 32);
        if (!state.msbSeen[upper])
            return; // a lower half with no upper one is no position
        event.kind = MidiSourceKind::Cc14;
        event.number = upper;
        event.value = static_cast<std::uint16_t>((state.msb[upper] << 7) | value);
        emit();
        return;
    }
    event.kind = MidiSourceKind::Cc;
    event.number = number;
    event.value = value;
    emit();
}

} // namespace zormidisurface
