#pragma once

#include "NetAddress.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zornet {

// The clients a network surface serves: addresses and networks ("192.0.2.7", "10.1.0.0/16",
// "fd00::/8"), IPv4 and IPv6. An empty list serves the loopback addresses only.
class NetAllowList {
public:
    // A comma- or space-separated list; false with a message (and the list unchanged) when an
    // entry is not an address or network.
    bool Parse(const std::string& text, std::string* error = nullptr);
    bool Allows(const NetAddress& peer) const;
    bool Empty() const { return entries_.empty(); }
    // The list as Parse reads it back: entries in their canonical form, comma-separated.
    std::string Format() const;
    friend bool operator==(const NetAllowList&, const NetAllowList&) = default;

private:
    struct Entry {
        std::array<std::uint8_t, 16> address{};
        unsigned prefix = 128; // over the 128-bit (mapped) address
        bool ipv4 = false;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> entries_;
};

} // namespace zornet
