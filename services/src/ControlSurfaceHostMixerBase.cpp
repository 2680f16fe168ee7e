/*
 * Publishes the host's mixer to plug-ins as a table of C functions covering channels, their
 * components and parameters, selection, faders, meters and automation. A call enters through a
 * table slot with the object's address as its reference; the entry casts that back and calls the
 * member of the same name, whose result goes back unchanged. The text getters differ: they fill a
 * host string, which detail::ReturnString turns into the plug-in's string. Members that are not
 * overridden report Unimplemented, so a host can supply just part of the mixer.
 */
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "HostSuiteStrings.h"

namespace zorcontrolsurfacehost {

ControlSurfaceHostMixerBase::~ControlSurfaceHostMixerBase() = default;

MIRVASDK_Result ControlSurfaceHostMixerBase::SetClipMixerMode(MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetClipMixerMode(MIRVASDK_U8*) const
{
    // outMode keeps whatever the caller had in it, so the result has to be looked at before the
    // value; the same goes for the other default getters with an output pointer below.
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelCount(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

// Index and ID are both plain 32-bit numbers, so the compiler can't catch one passed for the
// other. This member turns an index into an ID and GetChannelIndexForID goes the other way; the
// calls further down that address a channel take the ID.
MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelIDForIndex(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelIndexForID(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetMasterChannelID(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

// The second argument selects which state is meant and the last carries its new value, so one
// member serves several kinds of channel state.
MIRVASDK_Result ControlSurfaceHostMixerBase::SetChannelState(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelState(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelFlags(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetSelectedChannelID(MIRVASDK_U32)
{
    return MIRVASDK_Unimplemented;
}

// Takes no argument and hands back only a result code; the channel reached has to be read with
// GetSelectedChannelID.
MIRVASDK_Result ControlSurfaceHostMixerBase::SelectNextChannel()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SelectPreviousChannel()
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetSelectedChannelID(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

// A component is addressed by the channel ID plus a second number, and a parameter by a third; the
// entries pass these in the same order.
MIRVASDK_Result ControlSurfaceHostMixerBase::HasComponent(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

// Works on a UString instead of the suite's MIRVASDK_String, so an override never deals with
// plug-in strings; GetComponentNameEntry bridges the two.
MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentName(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetComponentBypass(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentBypass(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentParameterCount(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentParameterName(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

// Has the same signature as GetComponentParameterName, so crossing the two in an entry or in the
// table compiles without complaint and only shows as wrong text.
MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentParameterDisplay(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetComponentParameterValue(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetComponentParameterValue(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32*) const
{
    return MIRVASDK_Unimplemented;
}

// One member covers both touch and release, told apart by the final byte.
MIRVASDK_Result ControlSurfaceHostMixerBase::ComponentParameterTouched(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

// Has no parameter number, unlike its neighbours: the request is made for a component, not for one
// parameter.
MIRVASDK_Result ControlSurfaceHostMixerBase::ListenToComponentParameterChanges(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

// Shares its signature with SetComponentParameterValue, but the entries name the float delta here
// and value there: one is a relative step, the other a setting.
MIRVASDK_Result ControlSurfaceHostMixerBase::SpinComponentParameterValue(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::ShowComponentUI(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::IsComponentUIShown(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U8*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetAutomationMode(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetAutomationMode(MIRVASDK_U32, MIRVASDK_U32)
{
    return MIRVASDK_Unimplemented;
}

// Takes a signed offset, so the move can go either way, and names no channel.
MIRVASDK_Result ControlSurfaceHostMixerBase::AddChannelOffset(MIRVASDK_I32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetChannelFader(MIRVASDK_U32, MIRVASDK_F32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelFader(MIRVASDK_U32, MIRVASDK_F32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelPanType(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelNumChannels(MIRVASDK_U32, MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelMeterValues(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetChannelName(MIRVASDK_U32, MIRVASDK_U32, zorcore::UString&) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::SetTrackControlsMode(MIRVASDK_U32)
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_Result ControlSurfaceHostMixerBase::GetTrackControlsMode(MIRVASDK_U32*) const
{
    return MIRVASDK_Unimplemented;
}

MIRVASDK_ControlSurfaceHostMixer* ControlSurfaceHostMixerBase::GetControlSurfaceHostMixerRef()
{
    // The cast starts from the mixer base pointer, not from a subclass pointer. With several bases
    // the two can differ: if this base sits 16 bytes into the object, the reference is the
    // object's address plus 16, and Object gets back exactly that base. No reference is counted,
    // so the object has to outlive the plug-in's use of it.
    return reinterpret_cast<MIRVASDK_ControlSurfaceHostMixer*>(this);
}

namespace {

ControlSurfaceHostMixerBase* Object(MIRVASDK_ControlSurfaceHostMixer* ref)
{
    // ref has to be a pointer made by GetControlSurfaceHostMixerRef. The cast checks nothing at
    // run time, so a command or marker reference forced into the mixer type would be taken for a
    // mixer.
    return reinterpret_cast<ControlSurfaceHostMixerBase*>(ref);
}

MIRVASDK_Result SetClipMixerModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U8 mode)
{
    return Object(ref)->SetClipMixerMode(mode);
}

MIRVASDK_Result GetClipMixerModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U8* outMode)
{
    return Object(ref)->GetClipMixerMode(outMode);
}

MIRVASDK_Result GetChannelCountEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32* outCount)
{
    return Object(ref)->GetChannelCount(outCount);
}

// index is not compared with the channel count here. With 8 channels, index 8 still reaches the
// override, which has to answer for it with its result code.
MIRVASDK_Result GetChannelIDForIndexEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 index, MIRVASDK_U32* outChannelID)
{
    return Object(ref)->GetChannelIDForIndex(index, outChannelID);
}

MIRVASDK_Result GetChannelIndexForIDEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32* outIndex)
{
    return Object(ref)->GetChannelIndexForID(channelID, outIndex);
}

MIRVASDK_Result GetMasterChannelIDEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32* outChannelID)
{
    return Object(ref)->GetMasterChannelID(outChannelID);
}

MIRVASDK_Result SetChannelStateEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8 value)
{
    return Object(ref)->SetChannelState(channelID, state, value);
}

MIRVASDK_Result GetChannelStateEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8* outValue)
{
    return Object(ref)->GetChannelState(channelID, state, outValue);
}

MIRVASDK_Result GetChannelFlagsEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32* outFlags)
{
    return Object(ref)->GetChannelFlags(channelID, outFlags);
}

MIRVASDK_Result SetSelectedChannelIDEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID)
{
    return Object(ref)->SetSelectedChannelID(channelID);
}

MIRVASDK_Result GetSelectedChannelIDEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32* outChannelID)
{
    return Object(ref)->GetSelectedChannelID(outChannelID);
}

MIRVASDK_Result SelectNextChannelEntry(MIRVASDK_ControlSurfaceHostMixer* ref)
{
    return Object(ref)->SelectNextChannel();
}

MIRVASDK_Result SelectPreviousChannelEntry(MIRVASDK_ControlSurfaceHostMixer* ref)
{
    return Object(ref)->SelectPreviousChannel();
}

// offset keeps its sign: -8 arrives as -8. Limiting the move at either end of the channels is left
// to the override.
MIRVASDK_Result AddChannelOffsetEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_I32 offset)
{
    return Object(ref)->AddChannelOffset(offset);
}

// No clamping and no NaN check takes place on the way; the override gets the float just as the
// plug-in sent it.
MIRVASDK_Result SetChannelFaderEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_F32 value)
{
    return Object(ref)->SetChannelFader(channelID, value);
}

MIRVASDK_Result GetChannelFaderEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_F32* outValue)
{
    return Object(ref)->GetChannelFader(channelID, outValue);
}

MIRVASDK_Result GetChannelNumChannelsEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32* outCount)
{
    return Object(ref)->GetChannelNumChannels(channelID, outCount);
}

// count comes before the array and is the only thing that tells its size: with count 2 the
// override may fill outValues[0] and outValues[1] and nothing beyond.
MIRVASDK_Result GetChannelMeterValuesEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 count, MIRVASDK_F32* outValues)
{
    return Object(ref)->GetChannelMeterValues(channelID, count, outValues);
}

// The entries of GetChannelFlags, GetChannelNumChannels and GetAutomationMode have this same
// shape, so the compiler accepts any of them in another's table slot; the matching names in kSuite
// are what keeps them apart.
MIRVASDK_Result GetChannelPanTypeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32* outPanType)
{
    return Object(ref)->GetChannelPanType(channelID, outPanType);
}

MIRVASDK_Result GetChannelNameEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 maxLength, MIRVASDK_String* outName)
{
    // The override fills text, a host string, and its result code goes back to ReturnString.
    // maxLength is handed only to the override, so a longer name is not cut in this entry.
    return detail::ReturnString(outName, [&](zorcore::UString& text) { return Object(ref)->GetChannelName(channelID, maxLength, text); });
}

MIRVASDK_Result HasComponentEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outHas)
{
    return Object(ref)->HasComponent(channelID, component, outHas);
}

MIRVASDK_Result GetComponentNameEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 maxLength, MIRVASDK_String* outName)
{
    // channelID, component and maxLength are all of one type, so their order in the call is the
    // only thing keeping them apart.
    return detail::ReturnString(outName, [&](zorcore::UString& text) { return Object(ref)->GetComponentName(channelID, component, maxLength, text); });
}

// The byte is not reduced to 0 or 1: a plug-in that sends 2 has 2 arrive in the override, which
// would miss it by comparing with 1. The touched, listen and show bytes below arrive the same way.
MIRVASDK_Result SetComponentBypassEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 bypass)
{
    return Object(ref)->SetComponentBypass(channelID, component, bypass);
}

MIRVASDK_Result GetComponentBypassEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outBypass)
{
    return Object(ref)->GetComponentBypass(channelID, component, outBypass);
}

MIRVASDK_Result GetComponentParameterCountEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32* outCount)
{
    return Object(ref)->GetComponentParameterCount(channelID, component, outCount);
}

MIRVASDK_Result GetComponentParameterNameEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength, MIRVASDK_String* outName)
{
    // maxLength stays last before the text; swapping it with parameter would still compile and ask
    // for the wrong parameter.
    return detail::ReturnString(outName, [&](zorcore::UString& text) { return Object(ref)->GetComponentParameterName(channelID, component, parameter, maxLength, text); });
}

MIRVASDK_Result GetComponentParameterDisplayEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength, MIRVASDK_String* outDisplay)
{
    return detail::ReturnString(outDisplay, [&](zorcore::UString& text) { return Object(ref)->GetComponentParameterDisplay(channelID, component, parameter, maxLength, text); });
}

MIRVASDK_Result SetComponentParameterValueEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_F32 value)
{
    return Object(ref)->SetComponentParameterValue(channelID, component, parameter, value);
}

MIRVASDK_Result GetComponentParameterValueEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_F32* outValue)
{
    return Object(ref)->GetComponentParameterValue(channelID, component, parameter, outValue);
}

MIRVASDK_Result ComponentParameterTouchedEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_U8 touched)
{
    return Object(ref)->ComponentParameterTouched(channelID, component, parameter, touched);
}

MIRVASDK_Result ListenToComponentParameterChangesEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 listen)
{
    return Object(ref)->ListenToComponentParameterChanges(channelID, component, listen);
}

// delta may be negative; turning it into a new value and keeping that in range is the override's
// part.
MIRVASDK_Result SpinComponentParameterValueEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter, MIRVASDK_F32 delta)
{
    return Object(ref)->SpinComponentParameterValue(channelID, component, parameter, delta);
}

MIRVASDK_Result ShowComponentUIEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 show)
{
    return Object(ref)->ShowComponentUI(channelID, component, show);
}

MIRVASDK_Result IsComponentUIShownEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outShown)
{
    return Object(ref)->IsComponentUIShown(channelID, component, outShown);
}

MIRVASDK_Result SetAutomationModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32 mode)
{
    return Object(ref)->SetAutomationMode(channelID, mode);
}

MIRVASDK_Result GetAutomationModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 channelID, MIRVASDK_U32* outMode)
{
    return Object(ref)->GetAutomationMode(channelID, outMode);
}

// Names no channel, as with SetClipMixerMode: the mode is set for the mixer as a whole.
MIRVASDK_Result SetTrackControlsModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32 mode)
{
    return Object(ref)->SetTrackControlsMode(mode);
}

MIRVASDK_Result GetTrackControlsModeEntry(MIRVASDK_ControlSurfaceHostMixer* ref, MIRVASDK_U32* outMode)
{
    return Object(ref)->GetTrackControlsMode(outMode);
}

// Suite order, which is not the class order.
const MIRVASDK_ControlSurfaceHostMixerSuite1 kSuite = {
    .SetClipMixerMode = SetClipMixerModeEntry,
    .GetClipMixerMode = GetClipMixerModeEntry,
    .GetChannelCount = GetChannelCountEntry,
    .GetChannelIDForIndex = GetChannelIDForIndexEntry,
    .GetChannelIndexForID = GetChannelIndexForIDEntry,
    .GetMasterChannelID = GetMasterChannelIDEntry,
    .SetChannelState = SetChannelStateEntry,
    .GetChannelState = GetChannelStateEntry,
    .GetChannelFlags = GetChannelFlagsEntry,
    .SetSelectedChannelID = SetSelectedChannelIDEntry,
    .GetSelectedChannelID = GetSelectedChannelIDEntry,
    .SelectNextChannel = SelectNextChannelEntry,
    .SelectPreviousChannel = SelectPreviousChannelEntry,
    .AddChannelOffset = AddChannelOffsetEntry,
    .SetChannelFader = SetChannelFaderEntry,
    .GetChannelFader = GetChannelFaderEntry,
    .GetChannelNumChannels = GetChannelNumChannelsEntry,
    .GetChannelMeterValues = GetChannelMeterValuesEntry,
    .GetChannelPanType = GetChannelPanTypeEntry,
    .GetChannelName = GetChannelNameEntry,
    .HasComponent = HasComponentEntry,
    .GetComponentName = GetComponentNameEntry,
    .SetComponentBypass = SetComponentBypassEntry,
    .GetComponentBypass = GetComponentBypassEntry,
    .GetComponentParameterCount = GetComponentParameterCountEntry,
    .GetComponentParameterName = GetComponentParameterNameEntry,
    .GetComponentParameterDisplay = GetComponentParameterDisplayEntry,
    .SetComponentParameterValue = SetComponentParameterValueEntry,
    .GetComponentParameterValue = GetComponentParameterValueEntry,
    .ComponentParameterTouched = ComponentParameterTouchedEntry,
    .ListenToComponentParameterChanges = ListenToComponentParameterChangesEntry,
    .SpinComponentParameterValue = SpinComponentParameterValueEntry,
    .ShowComponentUI = ShowComponentUIEntry,
    .IsComponentUIShown = IsComponentUIShownEntry,
    .SetAutomationMode = SetAutomationModeEntry,
    .GetAutomationMode = GetAutomationModeEntry,
    .SetTrackControlsMode = SetTrackControlsModeEntry,
    .GetTrackControlsMode = GetTrackControlsModeEntry,
};

} // namespace

void ControlSurfaceHostMixerBase::RegisterSuite()
{
    // Hands over the address of the table, not of an object, so one table serves every mixer
    // object; the reference in each call picks the object. kSuite is a namespace-scope constant,
    // so its address stays good until the program ends.
    RegisterHostSuite(kMIRVASDK_ControlSurfaceHostMixerSuite, &kSuite);
}

} // namespace zorcontrolsurfacehost
