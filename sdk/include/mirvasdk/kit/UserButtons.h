#pragma once

// Authoring kit: a surface's user buttons as the host's command suite asks for them: their
// identifiers and names, and the command the application's button assignment binds to each.
// SurfacePluginBase answers the host from the buttons a surface offers it. Calls come from
// the host's main thread; an implementation guards what the surface's own threads read.
// Header-only.

#include <cstddef>
#include <string>

namespace mirvasdk::kit {

class UserButtons {
public:
    virtual ~UserButtons() = default;

    virtual std::size_t Count() const = 0;
    // False when there is no button at that index.
    virtual bool GetID(std::size_t index, std::string& outID) const = 0;
    // False for an identifier that names no button (here and below).
    virtual bool GetDisplayName(const std::string& id, std::string& outName) const = 0;
    virtual bool SetCommand(const std::string& id, const std::string& commandData, const std::string& commandID) = 0;
    virtual bool GetCommand(const std::string& id, std::string& outCommandData, std::string& outCommandID) const = 0;
};

} // namespace mirvasdk::kit
