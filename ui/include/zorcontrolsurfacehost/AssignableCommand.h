#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// A host command that the user can bind to a control surface's user button. The application
// fills these in its own order; the library never changes one. No field has to be unique or
// non-empty: a command without a name is simply never offered.
struct ZORCSH_API AssignableCommand {
    zorcore::UString contextID;   // only tested for being empty (is there a Context column?)
    zorcore::UString contextName; // shown and searched
    zorcore::UString commandID;   // the key: what a button stores when the command is bound
    zorcore::UString commandName; // shown and searched
    zorcore::UString description; // shown and searched

    friend bool operator==(const AssignableCommand&, const AssignableCommand&) = default;
};

} // namespace zorcontrolsurfacehost
