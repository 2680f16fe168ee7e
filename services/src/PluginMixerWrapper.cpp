/*
 * Passes mixer changes from the host to the plug-in's suite and asks it for its channel strip
 * count. The notifications do nothing while objectRef_ is null and drop the plug-in's result, so a
 * caller cannot learn from them whether the change was accepted.
 */
#include <zorcontrolsurfacehost/PluginMixerWrapper.h>

#include "sdk/src/PluginStrings.h"

namespace zorcontrolsurfacehost {

PluginMixerWrapper::~PluginMixerWrapper() = default;

MIRVASDK_U32 PluginMixerWrapper::GetMaxChannelStripCount() const
{
    // A missing plug-in object and a failed call both read as 0, so a caller cannot tell them from
    // a plug-in that reports no strips.
    if (!objectRef_)
        return 0;
    MIRVASDK_U32 count = 0;
    // A count written alongside a failure is not a count.
    if (suite_->GetMaxChannelStripCount(objectRef_, &count) != MIRVASDK_Success)
        return 0;
    return count;
}

void PluginMixerWrapper::ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what)
{
    if (objectRef_)
        (void)suite_->ChannelConfigChanged(objectRef_, channelID, what);
}

void PluginMixerWrapper::SelectionChanged()
{
    if (objectRef_)
        (void)suite_->SelectionChanged(objectRef_);
}

void PluginMixerWrapper::SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value)
{
    // The C++ bool is turned into MIRVASDK_True or MIRVASDK_False, because the suite takes the
    // SDK's own boolean type. SetRudeSoloState and SetComponentBypass do the same.
    if (objectRef_)
        (void)suite_->SetChannelState(objectRef_, channelID, state, detail::ToBoolean(value));
}

void PluginMixerWrapper::SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode)
{
    if (objectRef_)
        (void)suite_->SetAutomationMode(objectRef_, channelID, mode);
}

void PluginMixerWrapper::SetChannelOffset(MIRVASDK_U32 offset)
{
    if (objectRef_)
        (void)suite_->SetChannelOffset(objectRef_, offset);
}

void PluginMixerWrapper::SetChannelCount(MIRVASDK_U32 count)
{
    if (objectRef_)
        (void)suite_->SetChannelCount(objectRef_, count);
}

void PluginMixerWrapper::SetRudeSoloState(bool state)
{
    if (objectRef_)
        (void)suite_->SetRudeSoloState(objectRef_, detail::ToBoolean(state));
}

void PluginMixerWrapper::SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, bool bypass)
{
    if (objectRef_)
        (void)suite_->SetComponentBypass(objectRef_, channelID, component, detail::ToBoolean(bypass));
}

// The value goes to the plug-in as it is, with no range check or rounding here.
void PluginMixerWrapper::SetComponentParameter(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U32 parameter, MIRVASDK_F32 value)
{
    if (objectRef_)
        (void)suite_->SetComponentParameter(objectRef_, channelID, component, parameter, value);
}

} // namespace zorcontrolsurfacehost
