#pragma once

#include <zorcore/UString.h>

#include <map>
#include <mutex>
#include <utility>

namespace zorcontrolsurfacehost {

// What the host last gave to or read from a device in a process of its own: its settings text
// and its user button bindings. A process that dies takes the device's state with it; this
// copy outlives it, so that the restarted device gets it back and a save meanwhile writes it.
// Thread-safe: bindings are noted on whichever thread made the call.
class BridgedDeviceMemory {
public:
    struct Binding {
        zorcore::UString data;
        zorcore::UString commandID;
    };
    using Bindings = std::map<zorcore::UString, Binding>;

    void NoteSettings(const zorcore::UString& settings);
    zorcore::UString Settings() const;
    void NoteBinding(const zorcore::UString& buttonID, const zorcore::UString& data, const zorcore::UString& commandID);
    Bindings AllBindings() const;

private:
    mutable std::mutex mutex_;
    zorcore::UString settings_;
    Bindings bindings_;
};

} // namespace zorcontrolsurfacehost
