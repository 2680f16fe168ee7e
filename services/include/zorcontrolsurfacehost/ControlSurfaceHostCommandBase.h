#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// The application's command list, as plug-ins use it through "MIRVASDK ControlSurfaceHost
// Command Suite". Unoverridden methods answer MIRVASDK_Unimplemented and write nothing.
// Threads: every method, from any thread, concurrently (ControlSurfaceHostBase says how);
// the const ones are queries and change nothing.
class ZORCSH_API ControlSurfaceHostCommandBase {
public:
    ControlSurfaceHostCommandBase() = default;
    ControlSurfaceHostCommandBase(const ControlSurfaceHostCommandBase&) = default;
    ControlSurfaceHostCommandBase& operator=(const ControlSurfaceHostCommandBase&) = default;
    virtual ~ControlSurfaceHostCommandBase();

    virtual MIRVASDK_Result GetCommandCount(MIRVASDK_U32* outCount) const;
    // The four texts are registered for the plug-in, in this order, only on result 0.
    virtual MIRVASDK_Result GetCommand(MIRVASDK_U32 index, zorcore::UString& outText1, zorcore::UString& outText2,
                                       zorcore::UString& outText3, zorcore::UString& outText4) const;
    // A button's command: its commandData (may be empty) and commandID. Called on the device's
    // thread as the button is pressed: a command that needs the owning thread (a window, a
    // dialog) is handed there, not waited for.
    virtual void ExecuteCommand(const zorcore::UString& commandData, const zorcore::UString& commandID);
    // As ExecuteCommand: hand what needs the owning thread there.
    virtual MIRVASDK_Result Navigate(MIRVASDK_U8 kind, MIRVASDK_I32 dx, MIRVASDK_I32 dy, MIRVASDK_U8 extend);

    // The reference plug-ins pass back; write it in the host object's GetCommandRef.
    MIRVASDK_ControlSurfaceHostCommand* GetControlSurfaceHostCommandRef();

    // Publishes the suite (versions 1 and 1); call once after the broker is bound.
    static void RegisterSuite();
};

} // namespace zorcontrolsurfacehost
