#include "MackieKeyTable.h"

#include "MackieKeyProfile.h"
#include "MackieProtocol.h"

#include <zorrefapp/RefAppProfile.h>

#include <array>
#include <iterator>

namespace zormackie {

namespace {

using J = MackieKeyJob;
using P = MackieKeyProfile;

// Strip keys, then the main unit's keys with a job of their own, then the user buttons.
constexpr MackieKey kKeys[] = {
    {"rec", mcu::kRecArm, J::Rec},
    {"solo", mcu::kSolo, J::Solo},
    {"mute", mcu::kMute, J::Mute},
    {"select", mcu::kSelect, J::Select},
    {"vpot", mcu::kVPotPush, J::VPotPush},
    {nullptr, mcu::kFaderTouch, J::FaderTouch},
    {nullptr, mcu::kMasterTouch, J::MasterTouch},

    {"pan", mcu::kAssignPan, J::Pan},
    {"plugin", mcu::kAssignPlugin, J::Plugin},
    {"eq", mcu::kAssignEq, J::Eq},
    {"bank_left", mcu::kBankLeft, J::BankLeft},
    {"bank_right", mcu::kBankRight, J::BankRight},
    {"channel_left", mcu::kChannelLeft, J::ChannelLeft},
    {"channel_right", mcu::kChannelRight, J::ChannelRight},
    {"flip", mcu::kFlip, J::Flip},
    {"name_value", mcu::kNameValue, J::Nothing},
    {"smpte_beats", mcu::kSmpteBeats, J::SmpteBeats},
    {"marker", mcu::kMarker, J::Marker},
    {"nudge", mcu::kNudge, J::Nudge},
    {"cycle", mcu::kCycle, J::Cycle},
    {"rewind", mcu::kRewind, J::Rewind},
    {"forward", mcu::kForward, J::Forward},
    {"stop", mcu::kStop, J::Stop},
    {"play", mcu::kPlay, J::Play},
    {"record", mcu::kRecord, J::Record},
    {"up", mcu::kUp, J::Up},
    {"down", mcu::kDown, J::Down},
    {"left", mcu::kLeft, J::Left},
    {"right", mcu::kRight, J::Right},

    {"f1", 0x36, J::Button, "F1"},
    {"f2", 0x37, J::Button, "F2"},
    {"f3", 0x38, J::Button, "F3"},
    {"f4", 0x39, J::Button, "F4"},
    {"f5", 0x3A, J::Button, "F5"},
    {"f6", 0x3B, J::Button, "F6"},
    {"f7", 0x3C, J::Button, "F7"},
    {"f8", 0x3D, J::Button, "F8"},
    // zorrefapp's channels are all audio; the other kinds it has not.
    {"midi_tracks", 0x3E, J::View, "MIDI Tracks", 0, "MIDI tracks"},
    {"inputs", 0x3F, J::View, "Inputs", 0, "Inputs"},
    {"audio_tracks", 0x40, J::View, "Audio Tracks", 0, "Audio tracks", ZORREFAPP_CHANNEL_FLAG_AUDIO},
    {"audio_instruments", 0x41, J::View, "Audio Instruments", 0, "Instruments"},
    {"aux", 0x42, J::View, "Aux", 0, "Aux"},
    {"busses", 0x43, J::View, "Busses", 0, "Busses"},
    {"outputs", 0x44, J::View, "Outputs", 0, "Outputs"},
    {"user", 0x45, J::View, "User", 0, "User"},
    {"shift", 0x46, J::Modifier, "Shift", P::kShift},
    {"option", 0x47, J::Modifier, "Option", P::kOption},
    {"control", 0x48, J::Modifier, "Control", P::kControl},
    {"alt", 0x49, J::Modifier, "Alt", P::kAlt},
    {"read", 0x4A, J::Button, "Read / Off"},
    {"write", 0x4B, J::Button, "Write"},
    {"trim", 0x4C, J::Button, "Trim"},
    {"touch", 0x4D, J::Button, "Touch"},
    {"latch", 0x4E, J::Button, "Latch"},
    {"group", 0x4F, J::Button, "Group"},
    {"save", 0x50, J::Button, "Save"},
    {"undo", 0x51, J::Button, "Undo"},
    {"cancel", 0x52, J::Button, "Cancel"},
    {"enter", 0x53, J::Button, "Enter"},
    {"drop", mcu::kDrop, J::Button, "Drop"},
    {"replace", mcu::kReplace, J::Button, "Replace"},
    {"click", mcu::kClick, J::Button, "Click"},
    {"solo", mcu::kSoloKey, J::Button, "Solo"},
    {"zoom", mcu::kZoom, J::Zoom, "Zoom"},
    {"scrub", mcu::kScrub, J::Scrub, "Scrub"},
    {"user_a", mcu::kUserA, J::Button, "User Switch A"},
    {"user_b", mcu::kUserB, J::Button, "User Switch B"},
    {"track", mcu::kAssignTrack, J::Button, "Track"},
    {"send", mcu::kAssignSend, J::Send, "Send"},
    {"instrument", mcu::kAssignInstrument, J::Button, "Instrument"},
    {"global_view", mcu::kGlobalView, J::GlobalView, "Global View"},
};

// Note -> row, built once; -1: no key.
std::array<std::int16_t, 128> BuildIndex()
{
    std::array<std::int16_t, 128> index;
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        const std::size_t notes = kKeys[i].IsStrip() ? mcu::kStrips : 1;
        for (std::size_t n = 0; n < notes; ++n)
            index[kKeys[i].note + n] = static_cast<std::int16_t>(i);
    }
    return index;
}

} // namespace

std::size_t MackieKeyTable::Count()
{
    return std::size(kKeys);
}

const MackieKey& MackieKeyTable::At(std::size_t index)
{
    return kKeys[index];
}

const MackieKey* MackieKeyTable::ForNote(std::uint8_t note)
{
    static const std::array<std::int16_t, 128> kIndex = BuildIndex();
    return note < kIndex.size() && kIndex[note] >= 0 ? &kKeys[kIndex[note]] : nullptr;
}

const MackieKey* MackieKeyTable::FunctionNamed(const std::string& name)
{
    for (const MackieKey& key : kKeys)
        if (key.IsFunction() && name == key.name)
            return &key;
    return nullptr;
}

} // namespace zormackie
