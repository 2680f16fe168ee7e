#pragma once

// Authoring kit: user buttons named "button1".."buttonN", as a surface with a fixed row of
// them offers them to the host and keeps them in its settings text ("button3.data=...").
// Header-only.

#include <cstddef>
#include <string>
#include <string_view>

namespace mirvasdk::kit {

class NumberedButtons {
public:
    static constexpr std::size_t kMaxCount = 9;

    // "button1".."button<count>" -> 0..count-1; -1 for anything else (count up to kMaxCount).
    static int Index(std::string_view id, std::size_t count)
    {
        if (id.size() != 7 || id.substr(0, 6) != "button" || id[6] < '1' ||
            id[6] > '0' + static_cast<int>(count))
            return -1;
        return id[6] - '1';
    }
    // A settings key "button<N><suffix>" -> N-1; -1 for anything else.
    static int KeyIndex(std::string_view key, std::string_view suffix, std::size_t count)
    {
        if (key.size() <= suffix.size() || key.substr(key.size() - suffix.size()) != suffix)
            return -1;
        return Index(key.substr(0, key.size() - suffix.size()), count);
    }
    static std::string ID(std::size_t index) { return "button" + std::to_string(index + 1); }
    static std::string DisplayName(std::size_t index) { return "User Button " + std::to_string(index + 1); }
};

} // namespace mirvasdk::kit
