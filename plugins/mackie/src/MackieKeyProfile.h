#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zormackie {

// A key of the unit, with the modifiers held, bound to a host command or to one of the
// surface's own functions. Kept in the settings text one binding a line:
//   key.shift+f1=command:file.save        a host command (command:<id>,<data> with data)
//   key.play=function:marker              a surface function (the names in Functions())
//   key.option+mute3=none                 the key does nothing
// Keys by name (Keys()); modifiers shift, option, control, alt, in any order. A bound key
// does its binding instead of its own job; no bindings is the default profile.
struct MackieKeyBinding {
    enum class Kind { Command, Function, Nothing };
    Kind kind = Kind::Nothing;
    std::string command, data; // Command
    std::string function;      // Function
    friend bool operator==(const MackieKeyBinding&, const MackieKeyBinding&) = default;
};

class MackieKeyProfile {
public:
    static constexpr std::uint8_t kShift = 1, kOption = 2, kControl = 4, kAlt = 8;

    // "shift+f1" into a note and modifier bits; false for an unknown key or modifier.
    static bool ParseKey(const std::string& text, std::uint8_t& note, std::uint8_t& modifiers);
    // The canonical spelling ("shift+option+f1"): modifiers in that order, then the key.
    static std::string FormatKey(std::uint8_t note, std::uint8_t modifiers);
    static bool ParseBinding(const std::string& text, MackieKeyBinding& out);
    static std::string FormatBinding(const MackieKeyBinding& binding);

    // "shift+f1=command:file.save; play=function:marker" (the dialog's one-line form) into
    // bindings by canonical key; false with the reason for the first bad entry.
    static bool ParseList(const std::string& text, std::map<std::string, MackieKeyBinding>& out, std::string& why);
    static std::string FormatList(const std::map<std::string, MackieKeyBinding>& bindings);

    static const std::vector<std::string>& Functions();
    // Every key name with its note.
    static const std::vector<std::pair<std::string, std::uint8_t>>& Keys();
};

} // namespace zormackie
