#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zorosc {

// The arguments of one received OSC message, read with the range checks every address needs.
// Untrusted: a missing or mistyped argument reads as nothing.
class OscArgs {
public:
    // liblo checks the message's layout and converts it to host byte order in a copy of its
    // own; nothing when the message is malformed.
    static std::optional<OscArgs> Unpack(const std::uint8_t* data, std::size_t size);

    int Count() const { return argc_; }
    bool IsString(int i) const;
    // The text of a string argument ("" for any other).
    std::string String(int i) const;
    // A numeric argument of any of the usual OSC number types; booleans count as 0 and 1.
    std::optional<double> Number(int i) const;
    // A whole number within [lo, hi]; fractions and anything outside are refused.
    std::optional<std::uint32_t> Index(int i, std::uint32_t lo, std::uint32_t hi) const;
    // Press-style messages act with no argument or a non-zero first argument; a zero is the
    // key's release. A first argument that is not a number makes the message invalid.
    std::optional<bool> Pressed() const;

private:
    struct Free {
        void operator()(void* message) const;
    };
    OscArgs() = default;

    std::unique_ptr<void, Free> message_; // liblo's, which types_ and argv_ point into
    const char* types_ = "";
    int argc_ = 0;
    void** argv_ = nullptr;
};

} // namespace zorosc
