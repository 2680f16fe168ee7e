#include "MackieButtonTable.h"

#include <iterator>

namespace zormackie {

namespace {

constexpr MackieUserButton kButtons[] = {
    {"f1", "F1", 0x36},
    {"f2", "F2", 0x37},
    {"f3", "F3", 0x38},
    {"f4", "F4", 0x39},
    {"f5", "F5", 0x3A},
    {"f6", "F6", 0x3B},
    {"f7", "F7", 0x3C},
    {"f8", "F8", 0x3D},
    {"midi_tracks", "MIDI Tracks", 0x3E},
    {"inputs", "Inputs", 0x3F},
    {"audio_tracks", "Audio Tracks", 0x40},
    {"audio_instruments", "Audio Instruments", 0x41},
    {"aux", "Aux", 0x42},
    {"busses", "Busses", 0x43},
    {"outputs", "Outputs", 0x44},
    {"user", "User", 0x45},
    {"shift", "Shift", 0x46},
    {"option", "Option", 0x47},
    {"control", "Control", 0x48},
    {"alt", "Alt", 0x49},
    {"read", "Read / Off", 0x4A},
    {"write", "Write", 0x4B},
    {"trim", "Trim", 0x4C},
    {"touch", "Touch", 0x4D},
    {"latch", "Latch", 0x4E},
    {"group", "Group", 0x4F},
    {"save", "Save", 0x50},
    {"undo", "Undo", 0x51},
    {"cancel", "Cancel", 0x52},
    {"enter", "Enter", 0x53},
    {"drop", "Drop", 0x57},
    {"replace", "Replace", 0x58},
    {"click", "Click", 0x59},
    {"solo", "Solo", 0x5A},
    {"zoom", "Zoom", 0x64},
    {"scrub", "Scrub", 0x65},
    {"user_a", "User Switch A", 0x66},
    {"user_b", "User Switch B", 0x67},
    {"track", "Track", 0x28},
    {"send", "Send", 0x29},
    {"instrument", "Instrument", 0x2D},
    {"global_view", "Global View", 0x33},
};

} // namespace

std::size_t MackieButtonTable::Count()
{
    return std::size(kButtons);
}

const MackieUserButton& MackieButtonTable::At(std::size_t index)
{
    return kButtons[index];
}

const MackieUserButton* MackieButtonTable::ForID(const std::string& id)
{
    for (const MackieUserButton& button : kButtons)
        if (id == button.id)
            return &button;
    return nullptr;
}

const MackieUserButton* MackieButtonTable::ForNote(std::uint8_t note)
{
    for (const MackieUserButton& button : kButtons)
        if (button.note == note)
            return &button;
    return nullptr;
}

} // namespace zormackie
