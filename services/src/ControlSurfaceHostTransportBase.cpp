/*
 * Gives a host's transport object default methods that answer MIRVASDK_Unimplemented, and makes
 * those methods callable through a table of plain functions. The host hands out the object as an
 * opaque reference from GetControlSurfaceHostTransportRef. A call through the table arrives at the
 * matching entry function, which turns the reference back into the object and calls the method of
 * the same name. RegisterSuite publishes the table, which is shared by all transport objects and
 * holds no state of its own.
 */
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "HostSuiteStrings.h"

namespace zorcontrolsurfacehost {

ControlSurfaceHostTransportBase::~ControlSurfaceHostTransportBase() = default;

// Like the other defaults below, this changes nothing and answers with a code other than success,
// so a caller can tell an absent feature from a command that was carried out.
MIRVASDK_Result ControlSurfaceHostTransportBase::BeginRewind()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::EndRewind()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::BeginForward()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::EndForward()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::Stop()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::Play()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::Record()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::Pause()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::ToggleCycle()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GotoPrevious()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GotoNext()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GotoStart()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::ShuttleLeft()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::ShuttleStop()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::ShuttleRight()
{
    return MIRVASDK_Unimplemented;
}

// The parameters stay unnamed because the default reads none of them; JogDialEntry still passes
// all three on.
MIRVASDK_Result ControlSurfaceHostTransportBase::JogDial(MIRVASDK_F32, MIRVASDK_F32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

// The text is left as it came in. The non-success result also makes ReturnString skip the
// registration, so the plug-in's out handle is not written.
MIRVASDK_Result ControlSurfaceHostTransportBase::GetTimeDisplayString(MIRVASDK_U32*, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

// Nothing is stored through the pointer, here or in the three state getters below, so a caller has
// to check the result before it reads the state.
MIRVASDK_Result ControlSurfaceHostTransportBase::GetRecordState(MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GetStopState(MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GetPlayState(MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostTransportBase::GetSoloState(MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

// The cast starts from a ControlSurfaceHostTransportBase pointer, and Object() casts back to
// exactly that type. Casting a pointer to a derived class instead could give another address when
// the class has several bases, and the entries would then work on the wrong memory.
MIRVASDK_ControlSurfaceHostTransport* ControlSurfaceHostTransportBase::GetControlSurfaceHostTransportRef()
{
    return reinterpret_cast<MIRVASDK_ControlSurfaceHostTransport*>(this);
}

namespace {

// Reverses GetControlSurfaceHostTransportRef. There is no null or type check, so the reference
// must come from that method and its object must still be alive.
ControlSurfaceHostTransportBase* Object(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return reinterpret_cast<ControlSurfaceHostTransportBase*>(ref);
}

// This and the following entries are free functions because a table of C function pointers cannot
// hold member functions. Each passes its arguments on and returns the method's result unchanged.
MIRVASDK_Result BeginRewindEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->BeginRewind();
}

MIRVASDK_Result EndRewindEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->EndRewind();
}

MIRVASDK_Result BeginForwardEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->BeginForward();
}

MIRVASDK_Result EndForwardEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->EndForward();
}

MIRVASDK_Result StopEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->Stop();
}

MIRVASDK_Result PlayEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->Play();
}

MIRVASDK_Result RecordEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->Record();
}

MIRVASDK_Result PauseEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->Pause();
}

MIRVASDK_Result ToggleCycleEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->ToggleCycle();
}

MIRVASDK_Result GotoPreviousEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->GotoPrevious();
}

MIRVASDK_Result GotoNextEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->GotoNext();
}

MIRVASDK_Result GotoStartEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->GotoStart();
}

MIRVASDK_Result ShuttleLeftEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->ShuttleLeft();
}

MIRVASDK_Result ShuttleStopEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->ShuttleStop();
}

MIRVASDK_Result ShuttleRightEntry(MIRVASDK_ControlSurfaceHostTransport* ref)
{
    return Object(ref)->ShuttleRight();
}

MIRVASDK_Result JogDialEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_F32 value1, MIRVASDK_F32 value2,
                             MIRVASDK_U8 flag)
{
    return Object(ref)->JogDial(value1, value2, flag);
}

MIRVASDK_Result GetTimeDisplayStringEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_U32* ioKind,
                                          MIRVASDK_U32 selector, MIRVASDK_String* outText)
{
    // ReturnString refuses a null outText before the lambda runs, while ioKind reaches the method
    // unchecked. Capturing by reference is enough because the lambda is called before ReturnString
    // returns.
    return detail::ReturnString(outText, [&](zorcore::UString& text) {
        return Object(ref)->GetTimeDisplayString(ioKind, selector, text);
    });
}

// The out pointer is passed on without a null check in this and the next three entries, so a
// method that writes the state has to deal with null itself.
MIRVASDK_Result GetRecordStateEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_U8* outState)
{
    return Object(ref)->GetRecordState(outState);
}

MIRVASDK_Result GetStopStateEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_U8* outState)
{
    return Object(ref)->GetStopState(outState);
}

MIRVASDK_Result GetPlayStateEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_U8* outState)
{
    return Object(ref)->GetPlayState(outState);
}

MIRVASDK_Result GetSoloStateEntry(MIRVASDK_ControlSurfaceHostTransport* ref, MIRVASDK_U8* outState)
{
    return Object(ref)->GetSoloState(outState);
}

// C++ wants designated initializers in the order in which the struct declares its members, so a
// new entry goes at its declared place. A member left out would become a null function pointer.
const MIRVASDK_ControlSurfaceHostTransportSuite1 kSuite = {
    .BeginRewind = BeginRewindEntry,
    .EndRewind = EndRewindEntry,
    .BeginForward = BeginForwardEntry,
    .EndForward = EndForwardEntry,
    .Stop = StopEntry,
    .Play = PlayEntry,
    .Record = RecordEntry,
    .Pause = PauseEntry,
    .ToggleCycle = ToggleCycleEntry,
    .GotoPrevious = GotoPreviousEntry,
    .GotoNext = GotoNextEntry,
    .GotoStart = GotoStartEntry,
    .ShuttleLeft = ShuttleLeftEntry,
    .ShuttleStop = ShuttleStopEntry,
    .ShuttleRight = ShuttleRightEntry,
    .JogDial = JogDialEntry,
    .GetTimeDisplayString = GetTimeDisplayStringEntry,
    .GetRecordState = GetRecordStateEntry,
    .GetStopState = GetStopStateEntry,
    .GetPlayState = GetPlayStateEntry,
    .GetSoloState = GetSoloStateEntry,
};

} // namespace

void ControlSurfaceHostTransportBase::RegisterSuite()
{
    // Only the address of the table is passed. kSuite has static storage duration, so the address
    // stays valid after this call returns.
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostTransportSuite, &kSuite);
}

} // namespace zorcontrolsurfacehost
