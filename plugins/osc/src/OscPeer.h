#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorosc {

// A UDP peer, IPv4 or IPv6. IPv4 addresses are held in their IPv6-mapped form
// (::ffff:a.b.c.d), so one comparison and one prefix match serve both families.
struct OscPeer {
    std::array<std::uint8_t, 16> address{};
    std::uint16_t port = 0;

    static OscPeer FromIPv4(std::uint32_t hostOrder, std::uint16_t port);
    // "a.b.c.d" or an IPv6 text ("::1", "fe80::1%eth0" is refused); false when not an address.
    static bool ParseAddress(const std::string& text, std::array<std::uint8_t, 16>& out);

    bool Valid() const { return port != 0; }
    bool IsIPv4() const;
    // The IPv4 address in host order; only meaningful when IsIPv4().
    std::uint32_t IPv4() const;
    // 127.0.0.0/8 or ::1 (and their mapped forms).
    bool IsLoopback() const;
    // The address alone: "127.0.0.1" or "::1".
    std::string AddressText() const;
    friend bool operator==(const OscPeer&, const OscPeer&) = default;
    friend auto operator<=>(const OscPeer&, const OscPeer&) = default;
};

} // namespace zorosc
