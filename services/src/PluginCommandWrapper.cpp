/*
 * Asks a plug-in about its user buttons and their commands, and turns the answers into host
 * strings. Each call needs objectRef_; without it, or when the plug-in reports a failure, the
 * getters give 0, an empty string or untouched out parameters. Texts passed in live as handles for
 * one call, and texts coming back are taken and disposed at once.
 */
#include <zorcontrolsurfacehost/PluginCommandWrapper.h>
#include <zorcontrolsurfacehost/PluginLimits.h>

#include "sdk/src/PluginStrings.h"

namespace zorcontrolsurfacehost {

PluginCommandWrapper::~PluginCommandWrapper() = default;

MIRVASDK_U32 PluginCommandWrapper::GetUserButtonCount() const
{
    const MIRVASDK_U32 count = GetReportedUserButtonCount();
    // A count above the limit becomes 0 rather than the limit, so an absurd report leads to no
    // buttons at all; a count equal to kMaxUserButtons still passes.
    return count > kMaxUserButtons ? 0 : count;
}

// Gives the plug-in's number without the limit, so that a caller can name the value which
// GetUserButtonCount turned into 0.
MIRVASDK_U32 PluginCommandWrapper::GetReportedUserButtonCount() const
{
    if (!objectRef_)
        return 0;
    MIRVASDK_U32 count = 0;
    if (suite_->GetUserButtonCount(objectRef_, &count) != MIRVASDK_Success)
        return 0;
    return count;
}

zorcore::UString PluginCommandWrapper::GetUserButtonIDAtIndex(MIRVASDK_U32 index) const
{
    if (!objectRef_)
        return {};
    MIRVASDK_String buttonID{};
    if (suite_->GetUserButtonIDAtIndex(objectRef_, index, &buttonID) != MIRVASDK_Success)
        return {};
    return detail::TakePluginString(buttonID);
}

zorcore::UString PluginCommandWrapper::GetUserButtonDisplayName(const zorcore::UString& buttonID) const
{
    if (!objectRef_)
        return {};
    const detail::CallScopedString idHandle(buttonID);
    MIRVASDK_String displayName{};
    if (suite_->GetUserButtonDisplayName(objectRef_, idHandle.get(), &displayName) != MIRVASDK_Success)
        return {};
    return detail::TakePluginString(displayName);
}

void PluginCommandWrapper::GetUserButtonCommand(const zorcore::UString& buttonID, zorcore::UString& commandData,
                                                zorcore::UString& commandID) const
{
    // On this return and on a failed call, both out parameters keep what the caller had in them.
    if (!objectRef_)
        return;
    const detail::CallScopedString idHandle(buttonID);
    MIRVASDK_String dataHandle{};
    MIRVASDK_String commandHandle{};
    if (suite_->GetUserButtonCommand(objectRef_, idHandle.get(), &dataHandle, &commandHandle) != MIRVASDK_Success)
        return;
    // Take both before assigning, so that neither handle outlives the call.
    zorcore::UString data = detail::TakePluginString(dataHandle);
    zorcore::UString command = detail::TakePluginString(commandHandle);
    commandData = std::move(data);
    commandID = std::move(command);
}

void PluginCommandWrapper::SetUserButtonCommand(const zorcore::UString& buttonID, const zorcore::UString& commandData,
                                                const zorcore::UString& commandID)
{
    if (!objectRef_)
        return;
    // Disposed in reverse order when the scope ends: commandID, commandData, then the identifier.
    const detail::CallScopedString idHandle(buttonID);
    const detail::CallScopedString dataHandle(commandData);
    const detail::CallScopedString commandHandle(commandID);
    (void)suite_->SetUserButtonCommand(objectRef_, idHandle.get(), dataHandle.get(), commandHandle.get());
}

} // namespace zorcontrolsurfacehost
