#include "NetAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace zornet {

namespace {

constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

} // namespace

NetAddress NetAddress::FromIPv4(std::uint32_t hostOrder)
{
    NetAddress out;
    std::memcpy(out.address.data(), kMappedPrefix, sizeof kMappedPrefix);
    out.address[12] = static_cast<std::uint8_t>(hostOrder >> 24);
    out.address[13] = static_cast<std::uint8_t>(hostOrder >> 16);
    out.address[14] = static_cast<std::uint8_t>(hostOrder >> 8);
    out.address[15] = static_cast<std::uint8_t>(hostOrder);
    return out;
}

bool NetAddress::ParseAddress(const std::string& text, std::array<std::uint8_t, 16>& out)
{
    if (text.empty() || text.size() > 45 || text.find('\0') != std::string::npos)
        return false;
    in_addr v4{};
    // inet_pton takes only the dotted quad, never "1" or "0x7f.1" as inet_aton would.
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        out = FromIPv4(ntohl(v4.s_addr)).address;
        return true;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(out.data(), v6.s6_addr, 16);
        return true;
    }
    return false;
}

bool NetAddress::IsIPv4() const
{
    return std::memcmp(address.data(), kMappedPrefix, sizeof kMappedPrefix) == 0;
}

std::uint32_t NetAddress::IPv4() const
{
    return (std::uint32_t(address[12]) << 24) | (std::uint32_t(address[13]) << 16) |
           (std::uint32_t(address[14]) << 8) | address[15];
}

bool NetAddress::IsLoopback() const
{
    if (IsIPv4())
        return address[12] == 127;
    static constexpr std::uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(address.data(), kLoopback6, 16) == 0;
}

std::string NetAddress::AddressText() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (IsIPv4()) {
        in_addr v4{};
        v4.s_addr = htonl(IPv4());
        ::inet_ntop(AF_INET, &v4, text, sizeof text);
    } else {
        in6_addr v6{};
        std::memcpy(v6.s6_addr, address.data(), 16);
        ::inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

} // namespace zornet
