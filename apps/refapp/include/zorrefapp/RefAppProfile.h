/* The reference application's profile: the numbers that the plug-in ABI leaves to each
 * application (state selectors, flags, pan types, component numbers, display kinds...), as
 * zorrefapp defines them. A plug-in written for zorrefapp includes this header instead of
 * guessing; another application publishes a profile of its own with the same shape.
 *
 * C11 and C++; no other header needed. Every value is part of zorrefapp's contract with its
 * plug-ins and does not change within a major version. */
#ifndef ZORREFAPP_REFAPPPROFILE_H
#define ZORREFAPP_REFAPPPROFILE_H

/* Host identifier passed to EntryPoint (the four characters 'ZREF'). */
#define ZORREFAPP_HOST_ID 0x5A524546u

/* Channel identifiers (GetChannelIDForIndex, GetMasterChannelID). Index i (0-based) of the
 * ordinary channels has identifier ZORREFAPP_FIRST_CHANNEL_ID + i. The session has
 * ZORREFAPP_CHANNEL_COUNT channels unless started with --channels N (1 to
 * ZORREFAPP_MAX_CHANNEL_COUNT); GetChannelCount answers the number. The first eight have
 * fixed names, the others are named "Track N" (N from 9). */
#define ZORREFAPP_CHANNEL_COUNT 8u
#define ZORREFAPP_MAX_CHANNEL_COUNT 1024u
#define ZORREFAPP_MASTER_CHANNEL_ID 100u
#define ZORREFAPP_FIRST_CHANNEL_ID 101u

/* State selectors of SetChannelState / GetChannelState. Any other selector is refused with
 * MIRVASDK_BadParameter. */
#define ZORREFAPP_CHANNEL_STATE_MUTE 0u
#define ZORREFAPP_CHANNEL_STATE_SOLO 1u
#define ZORREFAPP_CHANNEL_STATE_RECORD_ARM 2u

/* Bits of GetChannelFlags. */
#define ZORREFAPP_CHANNEL_FLAG_AUDIO 1u
#define ZORREFAPP_CHANNEL_FLAG_MASTER 2u
#define ZORREFAPP_CHANNEL_FLAG_STEREO 4u

/* Fader values (SetChannelFader / GetChannelFader) are positions 0..1 on the application's
 * fader law: ZORREFAPP_FADER_UNITY_POSITION is 0 dB (unity gain), 1 is ZORREFAPP_FADER_MAX_DB,
 * 0 is silence. */
#define ZORREFAPP_FADER_UNITY_POSITION 0.75f
#define ZORREFAPP_FADER_MAX_DB 6.0f

/* GetChannelPanType. */
#define ZORREFAPP_PAN_MONO 0u   /* one pan position */
#define ZORREFAPP_PAN_STEREO 1u /* balance of a stereo channel */

/* Components (HasComponent, GetComponentName, the component parameter entries). Every
 * parameter value is in 0..1; a value outside is clamped, a non-finite one refused.
 * - ZORREFAPP_COMPONENT_EQ, "Channel EQ": three gains (0..2), 0.5 is 0 dB; bypass works.
 * - ZORREFAPP_COMPONENT_PAN, "Pan" (mono channels) or "Balance" (stereo channels and the
 *   master, GetChannelPanType's ZORREFAPP_PAN_STEREO): one parameter, the position, 0 full
 *   left, 0.5 centre, 1 full right; shown as "L40", "C", "R40". No bypass.
 * - ZORREFAPP_COMPONENT_SEND_1 and _SEND_2, "Send 1" and "Send 2" (ordinary channels only,
 *   not the master): the level (on the fader law below, 0 silence, 0.75 unity) and on/off
 *   (0 off, 1 on; 0.5 or more is on). Bypassing a send switches it off, and back on.
 * Every channel starts with pan centred and both sends off at level 0. A change made by any
 * surface is reported to every surface with SetComponentParameter (and SetComponentBypass). */
#define ZORREFAPP_COMPONENT_EQ 0u
#define ZORREFAPP_EQ_PARAMETER_COUNT 3u
#define ZORREFAPP_COMPONENT_PAN 1u
#define ZORREFAPP_PAN_PARAMETER_POSITION 0u
#define ZORREFAPP_PAN_PARAMETER_COUNT 1u
#define ZORREFAPP_COMPONENT_SEND_1 2u
#define ZORREFAPP_COMPONENT_SEND_2 3u
#define ZORREFAPP_SEND_COUNT 2u
#define ZORREFAPP_SEND_PARAMETER_LEVEL 0u
#define ZORREFAPP_SEND_PARAMETER_ON 1u
#define ZORREFAPP_SEND_PARAMETER_COUNT 2u
#define ZORREFAPP_COMPONENT_COUNT 4u

/* ChannelConfigChanged(channelID, what): what is one of these. The fader is reported on every
 * change of its value (by any surface or the application), since the mixer suite has no
 * entry of its own for it; a surface that polls its faders can ignore it. */
#define ZORREFAPP_CHANNEL_CHANGED_FADER 1u

/* SetRudeSoloState: zorrefapp reports true to every surface while any channel is soloed, and
 * false once none is (also when a surface connects). */

/* Automation modes (SetAutomationMode / GetAutomationMode) are stored as given; the
 * simulation records no automation. Track-control modes likewise. */
#define ZORREFAPP_AUTOMATION_OFF 0u

/* Time-display kinds (GetTimeDisplayString's in/out kind, SetTimeDisplay). */
#define ZORREFAPP_TIME_DISPLAY_TIMECODE 0u /* "HH:MM:SS:FF" at ZORREFAPP_FRAMES_PER_SECOND */
#define ZORREFAPP_TIME_DISPLAY_SECONDS 1u  /* seconds with three decimals, "12.345" */
#define ZORREFAPP_FRAMES_PER_SECOND 25
/* Texts about the project through the same entry (GetTimeDisplayString only; never sent with
 * SetTimeDisplay), so that a surface needs no suite of its own for them. */
#define ZORREFAPP_TIME_DISPLAY_PROJECT_NAME 2u /* the project's name */
#define ZORREFAPP_TIME_DISPLAY_MARKER 3u       /* the last marker at or before the playhead; "" before the first */

/* Navigate's kind argument. dx > 0 moves forward, dx < 0 back; dy and extend are unused. */
#define ZORREFAPP_NAVIGATE_CHANNELS 0u /* the selection moves by one channel */
#define ZORREFAPP_NAVIGATE_MARKERS 1u  /* the playhead jumps to the next / previous marker */

/* BeginForward / BeginRewind wind the playhead at this many times normal speed. */
#define ZORREFAPP_WIND_SPEED 4.0

/* JogDial: value1 is the wheel's movement in frames (signed); value2 and the flag are unused. */

/* Command identifiers (ExecuteCommand) of actions that have no transport or marker entry. */
#define ZORREFAPP_COMMAND_GOTO_END "transport.gotoEnd"
/* The timeline's zoom (a surface's zoom keys or wheel). */
#define ZORREFAPP_COMMAND_ZOOM_IN "view.zoomIn"
#define ZORREFAPP_COMMAND_ZOOM_OUT "view.zoomOut"
#define ZORREFAPP_COMMAND_ADD_MARKER "marker.add"
#define ZORREFAPP_COMMAND_REMOVE_MARKER "marker.removeLast"
#define ZORREFAPP_COMMAND_SAVE "file.save"

/* GetTimeDisplayString: the kind pointer may be null (timecode); any other kind than the four
 * above is refused with MIRVASDK_BadParameter; the second U32 is unused. */

/* GetCommand's four texts, in order: the command's identifier (for example "transport.play"),
 * its display name, its context (a group such as "Transport") and a description. Indexes run
 * from 0 to GetCommandCount - 1; another index is MIRVASDK_BadParameter.
 * ExecuteCommand: commandID is that identifier; commandData is the plug-in's own and is
 * ignored. An unknown identifier runs nothing. */

/* maxLength (GetChannelName, GetComponentName, GetComponentParameterName,
 * GetComponentParameterDisplay, GetMarkerName) counts UTF-16 code units; 0 means no limit.
 * A longer text is cut to at most maxLength units, never between the two units of a
 * surrogate pair, so what arrives may be one unit shorter. */
#define ZORREFAPP_MAX_LENGTH_UNLIMITED 0u

/* GetChannelMeterValues writes exactly count levels (0..1, one per side of the channel) into
 * the caller's array; count must be at most GetChannelNumChannels (1 or 2), else
 * MIRVASDK_BadParameter and nothing is written. */
#define ZORREFAPP_MAX_METER_COUNT 2u

/* Threads: every host suite entry may be called from any thread, concurrently; the project
 * model takes its own lock. zorrefapp calls the plug-in's transport, mixer, marker and
 * command suites and OnUpdateTimer on its main thread, and OnControlSurfaceUpdateTimer on
 * the host's worker thread, one surface at a time. */

#endif /* ZORREFAPP_REFAPPPROFILE_H */
