#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zormackie {

// The main unit's keys that are user buttons (F1..F8 and the other assignable keys), as the
// key table (MackieKeyTable) marks them, in its order. Each can be bound to a host command.
struct MackieUserButton {
    const char* id;   // the button identifier, stable across versions
    const char* name; // its display name
    std::uint8_t note;
};

class MackieButtonTable {
public:
    static std::size_t Count();
    static const MackieUserButton& At(std::size_t index);
    static const MackieUserButton* ForID(const std::string& id);
    static const MackieUserButton* ForNote(std::uint8_t note);
};

} // namespace zormackie
