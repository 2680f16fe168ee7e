#include "UdpEndpoint.h"

#include <charconv>
#include <string_view>

namespace zormidi {

namespace {

bool ParseNumber(std::string_view text, std::uint32_t& out, std::uint32_t max)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max)
        return false;
    out = value;
    return true;
}

} // namespace

std::string UdpEndpoint::Format() const
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + ":" + std::to_string(port);
}

bool UdpEndpoint::Parse(const std::string& text, UdpEndpoint& out)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string_view host(text.data(), colon);
    std::uint32_t parsed = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? host.find('.') : host.size();
        if (dot == std::string_view::npos)
            return false;
        std::uint32_t byte = 0;
        if (!ParseNumber(host.substr(0, dot), byte, 255))
            return false;
        parsed = (parsed << 8) | byte;
        host = dot < host.size() ? host.substr(dot + 1) : std::string_view();
    }
    std::uint32_t number = 0;
    if ((parsed >> 24) != 127 || !ParseNumber(std::string_view(text).substr(colon + 1), number, 65535) || number == 0)
        return false;
    out.address = parsed;
    out.port = static_cast<std::uint16_t>(number);
    return true;
}

} // namespace zormidi
