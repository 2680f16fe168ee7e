#include "NetListen.h"

#include "NetAddress.h"

#include <charconv>

namespace zornet {

bool NetListen::ParseListenPort(const std::string& text, std::uint16_t& out, std::string* error)
{
    if (text == "auto") {
        out = 0;
        return true;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535) {
        out = static_cast<std::uint16_t>(value);
        return true;
    }
    if (error)
        *error = "\"" + text + "\" is not a port number (1..65535) or auto";
    return false;
}

std::string NetListen::FormatListenPort(std::uint16_t port)
{
    return port == 0 ? std::string("auto") : std::to_string(port);
}

bool NetListen::ParseListen(const std::string& text, std::string& out, std::string* error)
{
    NetAddress address;
    if (!NetAddress::ParseAddress(text, address.address)) {
        if (error)
            *error = "\"" + text + "\" is not an IP address to listen on";
        return false;
    }
    out = address.AddressText();
    return true;
}

bool NetListen::IsLoopback(const std::string& address)
{
    NetAddress parsed;
    return NetAddress::ParseAddress(address, parsed.address) && parsed.IsLoopback();
}

std::string NetListen::HostPort(const std::string& address, std::uint16_t port)
{
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

} // namespace zornet
