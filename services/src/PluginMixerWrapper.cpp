#include <zorcontrolsurfacehost/PluginMixerWrapper.h>

#include "PluginStrings.h"

namespace zorcontrolsurfacehost {

PluginMixerWrapper::~PluginMixerWrapper() = default;

MIRVASDK_U32 PluginMixerWrapper::GetMaxChannelStripCount() const
{
    if (!objectRef)
        return 0;
    MIRVASDK_U32 count = 0;
    // A count written alongside a failure is not a count.
    if (suite->GetMaxChannelStripCount(objectRef, &count) != MIRVASDK_Success)
        return 0;
    return count;
}

void PluginMixerWrapper::ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what)
{
    if (objectRef)
        (void)suite->ChannelConfigChanged(objectRef, channelID, what);
}

void PluginMixerWrapper::SelectionChanged()
{
    if (objectRef)
        (void)suite->SelectionChanged(objectRef);
}

void PluginMixerWrapper::SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value)
{
    if (objectRef)
        (void)suite->SetChannelState(objectRef, channelID, state, detail::ToBoolean(value));
}

void PluginMixerWrapper::SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode)
{
    if (objectRef)
        (void)suite->SetAutomationMode(objectRef, channelID, mode);
}

void PluginMixerWrapper::SetChannelOffset(MIRVASDK_U32 offset)
{
    if (objectRef)
        (void)suite->SetChannelOffset(objectRef, offset);
}

void PluginMixerWrapper::SetChannelCount(MIRVASDK_U32 count)
{
    if (objectRef)
        (void)suite->SetChannelCount(objectRef, count);
}

void PluginMixerWrapper::SetRudeSoloState(bool state)
{
    if (objectRef)
        (void)suite->SetRudeSoloState(objectRef, detail::ToBoolean(state));
}

void PluginMixerWrapper::SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, bool bypass)
{
    if (objectRef)
        (void)suite->SetComponentBypass(objectRef, channelID, component, detail::ToBoolean(bypass));
}

void PluginMixerWrapper::SetComponentParameter(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U32 parameter, MIRVASDK_F32 value)
{
    if (objectRef)
        (void)suite->SetComponentParameter(objectRef, channelID, component, parameter, value);
}

} // namespace zorcontrolsurfacehost
