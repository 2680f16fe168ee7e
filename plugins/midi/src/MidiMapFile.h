#pragma once

#include "MidiBinding.h"

#include <string>
#include <vector>

namespace zormidisurface {

// A controller map file, XML:
//   <midimap version="1" name="Korg nanoKONTROL2">
//     <about>where the numbers come from</about>
//     <binding source="cc:1:0" target="strip.1.fader" pickup="yes"/>
//     ...
//   </midimap>
// Each binding's attributes are MidiBinding's fields (source, target and the keys of its text
// form, an optional name). A file that is not exactly that (another root or version, an unknown
// element or attribute, a bad value, more than kMaxBindings bindings, larger than kMaxBytes) is
// refused whole, with the reason.
struct MidiMapFile {
    static constexpr std::size_t kMaxBindings = 4096;
    static constexpr std::size_t kMaxBytes = 1 << 20;

    std::string name;
    std::string about;
    std::vector<MidiBinding> bindings;

    static bool Load(const std::string& path, MidiMapFile& out, std::string& why);
    static bool ParseText(const std::string& document, MidiMapFile& out, std::string& why);
};

} // namespace zormidisurface
