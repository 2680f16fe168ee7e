#pragma once

#include "NetAddress.h"

#include <array>
#include <cstdint>
#include <string>

namespace zorosc {

// A UDP peer, IPv4 or IPv6: its address (in the mapped form for IPv4) and port.
struct OscPeer : zornet::NetAddress {
    std::uint16_t port = 0;

    static OscPeer FromIPv4(std::uint32_t hostOrder, std::uint16_t port);

    bool Valid() const { return port != 0; }
    friend bool operator==(const OscPeer&, const OscPeer&) = default;
    friend auto operator<=>(const OscPeer&, const OscPeer&) = default;
};

} // namespace zorosc
