/*
 * Exposes the host's markers to a plug-in as a suite of three C functions: the count, a name by
 * index, and a jump to an index. The reference the plug-in passes back is the object's own
 * address, which each entry casts to the class before forwarding the call. Members that are not
 * overridden answer Unimplemented.
 */
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "HostSuiteStrings.h"

namespace zorcontrolsurfacehost {

ControlSurfaceHostMarkerBase::~ControlSurfaceHostMarkerBase() = default;

MIRVASDK_Result ControlSurfaceHostMarkerBase::GetMarkerCount(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMarkerBase::GetMarkerName(MIRVASDK_U32, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMarkerBase::GotoMarker(MIRVASDK_U32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_ControlSurfaceHostMarker* ControlSurfaceHostMarkerBase::GetControlSurfaceHostMarkerRef()
{
    // Counts no reference, so the pointer is good only while this object lives.
    return reinterpret_cast<MIRVASDK_ControlSurfaceHostMarker*>(this);
}

namespace {

ControlSurfaceHostMarkerBase* Object(MIRVASDK_ControlSurfaceHostMarker* ref)
{
    return reinterpret_cast<ControlSurfaceHostMarkerBase*>(ref);
}

MIRVASDK_Result GetMarkerCountEntry(MIRVASDK_ControlSurfaceHostMarker* ref, MIRVASDK_U32* outCount)
{
    return Object(ref)->GetMarkerCount(outCount);
}

MIRVASDK_Result GetMarkerNameEntry(MIRVASDK_ControlSurfaceHostMarker* ref, MIRVASDK_U32 index, MIRVASDK_U32 maxLength,
                                   MIRVASDK_String* outName)
{
    // maxLength goes to the override alone, not to ReturnString, so keeping the name within it is
    // the override's work.
    return detail::ReturnString(outName, [&](zorcore::UString& text) {
        return Object(ref)->GetMarkerName(index, maxLength, text);
    });
}

MIRVASDK_Result GotoMarkerEntry(MIRVASDK_ControlSurfaceHostMarker* ref, MIRVASDK_U32 index)
{
    return Object(ref)->GotoMarker(index);
}

const MIRVASDK_ControlSurfaceHostMarkerSuite1 kSuite = {
    .GetMarkerCount = GetMarkerCountEntry,
    .GetMarkerName = GetMarkerNameEntry,
    .GotoMarker = GotoMarkerEntry,
};

} // namespace

void ControlSurfaceHostMarkerBase::RegisterSuite()
{
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostMarkerSuite, &kSuite);
}

} // namespace zorcontrolsurfacehost
