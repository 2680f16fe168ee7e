#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zornet {

// An IPv4 or IPv6 address. IPv4 addresses are held in their IPv6-mapped form
// (::ffff:a.b.c.d), so one comparison and one prefix match serve both families.
struct NetAddress {
    std::array<std::uint8_t, 16> address{};

    static NetAddress FromIPv4(std::uint32_t hostOrder);
    // "a.b.c.d" or an IPv6 text ("::1", "fe80::1%eth0" is refused); false when not an address.
    static bool ParseAddress(const std::string& text, std::array<std::uint8_t, 16>& out);

    bool IsIPv4() const;
    // The IPv4 address in host order; only meaningful when IsIPv4().
    std::uint32_t IPv4() const;
    // 127.0.0.0/8 or ::1 (and their mapped forms).
    bool IsLoopback() const;
    // The address alone: "127.0.0.1" or "::1".
    std::string AddressText() const;
    friend bool operator==(const NetAddress&, const NetAddress&) = default;
    friend auto operator<=>(const NetAddress&, const NetAddress&) = default;
};

} // namespace zornet
