/*
 * Lets a plug-in reach the host's command list and run commands through a C table of function
 * pointers. The object's own address serves as the plug-in's reference; each entry casts it back,
 * forwards to the member of the same name and, where text is involved, converts between plug-in
 * strings and host strings. Members that are not overridden answer Unimplemented, or do nothing in
 * the case of ExecuteCommand. RegisterSuite publishes the table.
 */
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "HostSuiteStrings.h"

namespace zorcontrolsurfacehost {

ControlSurfaceHostCommandBase::~ControlSurfaceHostCommandBase() = default;

MIRVASDK_Result ControlSurfaceHostCommandBase::GetCommandCount(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostCommandBase::GetCommand(MIRVASDK_U32, zorcore::UString&, zorcore::UString&,
                                                          zorcore::UString&, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

// Returns nothing, so a host that leaves it as it is still has ExecuteCommandEntry answer Success.
void ControlSurfaceHostCommandBase::ExecuteCommand(const zorcore::UString&, const zorcore::UString&) {}

MIRVASDK_Result ControlSurfaceHostCommandBase::Navigate(MIRVASDK_U8, MIRVASDK_I32, MIRVASDK_I32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_ControlSurfaceHostCommand* ControlSurfaceHostCommandBase::GetControlSurfaceHostCommandRef()
{
    // The pointer has the base type here, the very type Object casts back to, so the address stays
    // right when a subclass has several bases.
    return reinterpret_cast<MIRVASDK_ControlSurfaceHostCommand*>(this);
}

namespace {

ControlSurfaceHostCommandBase* Object(MIRVASDK_ControlSurfaceHostCommand* ref)
{
    return reinterpret_cast<ControlSurfaceHostCommandBase*>(ref);
}

MIRVASDK_Result NavigateEntry(MIRVASDK_ControlSurfaceHostCommand* ref, MIRVASDK_U8 kind, MIRVASDK_I32 dx,
                              MIRVASDK_I32 dy, MIRVASDK_U8 extend)
{
    return Object(ref)->Navigate(kind, dx, dy, extend);
}

MIRVASDK_Result GetCommandCountEntry(MIRVASDK_ControlSurfaceHostCommand* ref, MIRVASDK_U32* outCount)
{
    return Object(ref)->GetCommandCount(outCount);
}

MIRVASDK_Result GetCommandEntry(MIRVASDK_ControlSurfaceHostCommand* ref, MIRVASDK_U32 index, MIRVASDK_String* outText1,
                                MIRVASDK_String* outText2, MIRVASDK_String* outText3, MIRVASDK_String* outText4)
{
    // Checked before the host is asked, so a call with a null output writes to none of the four.
    if (!outText1 || !outText2 || !outText3 || !outText4)
        return MIRVASDK_BadParameter;
    zorcore::UString text1, text2, text3, text4;
    // index is not range-checked here; refusing one past the end is up to the override, and its
    // failure leaves all four outputs unwritten.
    const MIRVASDK_Result result = Object(ref)->GetCommand(index, text1, text2, text3, text4);
    if (result != MIRVASDK_Success)
        return result;
    return detail::RegisterForPlugin<4>({&text1, &text2, &text3, &text4}, {outText1, outText2, outText3, outText4});
}

MIRVASDK_Result ExecuteCommandEntry(MIRVASDK_ControlSurfaceHostCommand* ref, const MIRVASDK_String* commandData,
                                    const MIRVASDK_String* commandID)
{
    // A missing commandData stands for empty data; one that names nothing is the plug-in's error.
    zorcore::ImmutableString data;
    if (commandData && !StringSuite::Find(*commandData, data))
        return MIRVASDK_BadParameter;
    // Without a command there is nothing to run, which is not an error.
    zorcore::ImmutableString id;
    // The data was checked first: unknown data together with a null commandID still gives
    // BadParameter.
    if (!commandID || !StringSuite::Find(*commandID, id))
        return MIRVASDK_Success;
    Object(ref)->ExecuteCommand(data.ToString(), id.ToString());
    return MIRVASDK_Success;
}

const MIRVASDK_ControlSurfaceHostCommandSuite1 kSuite = {
    .Navigate = NavigateEntry,
    .GetCommandCount = GetCommandCountEntry,
    .GetCommand = GetCommandEntry,
    .ExecuteCommand = ExecuteCommandEntry,
};

} // namespace

void ControlSurfaceHostCommandBase::RegisterSuite()
{
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostCommandSuite, &kSuite);
}

} // namespace zorcontrolsurfacehost
