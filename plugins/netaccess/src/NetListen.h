#pragma once

#include "NetAllowList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zornet {

// The listen= and port= values of a network surface: the address it binds (anything but
// loopback is opt-in) and its port, where "auto" (0) lets the system choose each time; with
// allow=, the entries every network surface's settings text has.
class NetListen {
public:
    static constexpr const char* kDefaultAddress = "127.0.0.1";

    // The port to listen on: 1..65535, or "auto" (0); false with a message.
    static bool ParseListenPort(const std::string& text, std::uint16_t& out, std::string* error);
    static std::string FormatListenPort(std::uint16_t port);
    // An IPv4 or IPv6 address to bind, returned in canonical form; false with a message.
    static bool ParseListen(const std::string& text, std::string& out, std::string* error);
    // True for an address in 127.0.0.0/8 or ::1; false for anything else (and for non-addresses).
    static bool IsLoopback(const std::string& address);
    // "127.0.0.1:8080" or "[::1]:8080", as a client writes the address in a URL.
    static std::string HostPort(const std::string& address, std::uint16_t port);

    // Reads a port=, listen= or allow= entry into settings (anything with port, listen and
    // allow members); a refused value keeps base's, and refuse(key, why) hears why. False for
    // any other key.
    template <typename Settings, typename Refuse>
    static bool ReadEntry(std::string_view key, const std::string& value, Settings& settings, const Settings& base,
                          Refuse&& refuse)
    {
        std::string why;
        bool read = true;
        if (key == "port") {
            if (!(read = ParseListenPort(value, settings.port, &why)))
                settings.port = base.port;
        } else if (key == "listen") {
            if (!(read = ParseListen(value, settings.listen, &why)))
                settings.listen = base.listen;
        } else if (key == "allow") {
            if (!(read = settings.allow.Parse(value, &why)))
                settings.allow = base.allow;
        } else {
            return false;
        }
        if (!read)
            refuse(key, why);
        return true;
    }
};

} // namespace zornet
