#pragma once

#include <zorcontrolsurfacehost/Export.h>
#include <zorcontrolsurfacehost/PluginWrapperContext.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// Reads and sets the commands of a device's user buttons through its "MIRVASDK
// ControlSurface Command Suite". A copyable value that owns nothing. Every handle it
// registers is disposed when the call returns; every handle the plug-in returns with
// result 0 is taken and disposed. An empty wrapper calls nothing and answers empty.
// Threads: see PluginWrapperContext.
class ZORCSH_API PluginCommandWrapper
    : public PluginWrapperContext<MIRVASDK_ControlSurfaceCommand, MIRVASDK_ControlSurfaceCommandSuite1> {
public:
    PluginCommandWrapper() = default;
    using PluginWrapperContext::PluginWrapperContext;
    PluginCommandWrapper(const PluginCommandWrapper&) = default;
    PluginCommandWrapper& operator=(const PluginCommandWrapper&) = default;
    virtual ~PluginCommandWrapper();

    // 0 on failure, and when the plug-in reports more than kMaxUserButtons (PluginLimits.h).
    MIRVASDK_U32 GetUserButtonCount() const;
    // The count as the plug-in reports it, limit or not; 0 on failure.
    MIRVASDK_U32 GetReportedUserButtonCount() const;
    // Empty on failure.
    zorcore::UString GetUserButtonIDAtIndex(MIRVASDK_U32 index) const;
    zorcore::UString GetUserButtonDisplayName(const zorcore::UString& buttonID) const;
    // On failure both outputs keep their values; a handle the plug-in left unwritten reads empty.
    void GetUserButtonCommand(const zorcore::UString& buttonID, zorcore::UString& commandData,
                              zorcore::UString& commandID) const;
    void SetUserButtonCommand(const zorcore::UString& buttonID, const zorcore::UString& commandData,
                              const zorcore::UString& commandID);
};

} // namespace zorcontrolsurfacehost
