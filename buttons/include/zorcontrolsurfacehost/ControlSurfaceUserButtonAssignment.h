#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// One user button of a device and the host command bound to it.
struct ZORCSH_API ControlSurfaceUserButtonAssignment {
    // The plug-in's identifier of the button; lists are searched by it.
    zorcore::UString buttonID;
    // Display name as the plug-in reports it; written to the button file, never read back.
    zorcore::UString buttonName;
    // The plug-in's own command string for the button, handed back to it unchanged; not stored.
    zorcore::UString commandData;
    // Identifier of the bound host command; empty when none is bound.
    zorcore::UString commandID;

    friend bool operator==(const ControlSurfaceUserButtonAssignment&,
                           const ControlSurfaceUserButtonAssignment&) = default;
};

} // namespace zorcontrolsurfacehost
