#pragma once

// Authoring kit: a channel's pan and sends among its components. The host numbers components
// as it likes; a surface finds them by the names the host gives them ("Pan" or "Balance",
// "Send 1", "Send 2"...), so that no component number is assumed. Header-only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirvasdk::kit {

struct ChannelComponents {
    std::optional<std::uint32_t> pan;
    std::vector<std::uint32_t> sends; // the components of "Send 1", "Send 2"... in order

    // Components looked at per channel: the host's numbers start at 0 and stay small.
    static constexpr std::uint32_t kMaxLooked = 32;

    // "Send 3" -> 3; 0 for any other name.
    static std::uint32_t SendNumber(const std::string& name)
    {
        static const std::string kPrefix = "Send ";
        if (name.compare(0, kPrefix.size(), kPrefix) != 0 || name.size() == kPrefix.size() ||
            name.size() > kPrefix.size() + 9 || name[kPrefix.size()] == '0')
            return 0;
        std::uint32_t value = 0;
        for (std::size_t i = kPrefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return 0;
            value = value * 10 + static_cast<std::uint32_t>(name[i] - '0');
        }
        return value;
    }

    // Asks the host (anything with HasComponent and GetComponentName as the surfaces' host
    // interfaces have them) about each component; on the caller's thread, with none of its
    // locks held. Sends count only as long as their numbers follow on from 1.
    template <typename Host>
    static ChannelComponents Find(Host& host, std::uint32_t channelID)
    {
        ChannelComponents found;
        std::map<std::uint32_t, std::uint32_t> sends; // send number -> component
        for (std::uint32_t component = 0; component < kMaxLooked; ++component) {
            bool has = false;
            std::string name;
            if (!host.HasComponent(channelID, component, has) || !has ||
                !host.GetComponentName(channelID, component, name))
                continue;
            if ((name == "Pan" || name == "Balance") && !found.pan)
                found.pan = component;
            else if (const std::uint32_t n = SendNumber(name); n != 0)
                sends.emplace(n, component);
        }
        for (std::uint32_t n = 1; sends.count(n); ++n)
            found.sends.push_back(sends[n]);
        return found;
    }
};

} // namespace mirvasdk::kit
