/*
 * Sends transport states and the time display text to the plug-in and hands its result back to the
 * caller. Without a plug-in object the answer is MIRVASDK_BadParameter.
 */
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include "sdk/src/PluginStrings.h"

namespace zorcontrolsurfacehost {

PluginTransportWrapper::~PluginTransportWrapper() = default;

// Name serves both as the wrapper method and as the suite member, so the two must be spelled
// alike.
#define ZORCSH_TRANSPORT_SETTER(Name)                                            \
    MIRVASDK_Result PluginTransportWrapper::Name(bool state)                     \
    {                                                                            \
        if (!objectRef_)                                                         \
            return MIRVASDK_BadParameter;                                        \
        return suite_->Name(objectRef_, detail::ToBoolean(state));               \
    }

ZORCSH_TRANSPORT_SETTER(SetStopState)
ZORCSH_TRANSPORT_SETTER(SetPlayState)
ZORCSH_TRANSPORT_SETTER(SetRecordState)
ZORCSH_TRANSPORT_SETTER(SetRewindState)
ZORCSH_TRANSPORT_SETTER(SetForwardState)
ZORCSH_TRANSPORT_SETTER(SetCycleState)
ZORCSH_TRANSPORT_SETTER(SetPauseState)

#undef ZORCSH_TRANSPORT_SETTER

MIRVASDK_Result PluginTransportWrapper::SetTimeDisplay(MIRVASDK_U32 kind, const zorcore::UString& text)
{
    if (!objectRef_)
        return MIRVASDK_BadParameter;
    // The handle is disposed only after the return expression has been evaluated, so it is valid
    // during the whole call.
    const detail::CallScopedString handle(text);
    return suite_->SetTimeDisplay(objectRef_, kind, handle.get());
}

} // namespace zorcontrolsurfacehost
