/*
 * Host suites: what a plug-in calls to drive the application. Each is published in the
 * broker's global list under its name with versions 1 and 1.
 *
 * Acquire each with PK_ACQUIRE_SUITE(suites, NULL, name, 1, 1, &table) (or the basic suite)
 * from EntryPoint on; the tables stay published and valid until the process ends.
 *
 * Threads: every entry of every suite here may be called from any thread, the plug-in's own
 * device thread included, also concurrently. Each entry runs the application's handler on
 * the calling thread, inside the call; the host takes no lock (but the string registry's)
 * and changes no thread. Whether a handler is safe to call concurrently is the
 * application's promise (its profile header says so).
 *
 * Arguments: "out" pointers are filled by the host only when the result is 0. Entries
 * marked (string) return text through an out handle: it must not be null (else
 * BadParameter), the host registers the text only on result 0, and the plug-in disposes
 * the handle with DisposeString. Plain out pointers are not tested: pass valid ones.
 * A result of the application's handler is returned unchanged; an unhandled entry
 * returns MIRVASDK_Unimplemented.
 *
 * References: the first argument is a reference the host gave the plug-in (Connect's host
 * argument, or one of GetCommandRef..GetTransportRef); it is valid from Connect until the
 * plug-in's Disconnect returns, and is never tested by the host.
 *
 * Application-defined numbers: channel identifiers and indexes, state selectors, flags,
 * modes, component and parameter numbers, time-display kinds, and the meaning and unit of
 * every maxLength argument pass through the host library unchanged; the application's
 * profile header defines them. For the reference application, maxLength counts UTF-16 code
 * units (0: no limit) and a cut never splits a surrogate pair.
 */
#ifndef MIRVASDK_CONTROLSURFACEHOSTSUITES_H
#define MIRVASDK_CONTROLSURFACEHOSTSUITES_H

#include <mirvasdk/MIRVASDK_Types.h>

MIRVASDK_EXTERN_C_BEGIN

#define kMIRVASDK_ControlSurfaceHostSuite "MIRVASDK ControlSurfaceHost Suite"
#define kMIRVASDK_ControlSurfaceHostTransportSuite "MIRVASDK ControlSurfaceHost Transport Suite"
#define kMIRVASDK_ControlSurfaceHostMixerSuite "MIRVASDK ControlSurfaceHost Mixer Suite"
#define kMIRVASDK_ControlSurfaceHostCommandSuite "MIRVASDK ControlSurfaceHost Command Suite"
#define kMIRVASDK_ControlSurfaceHostMarkerSuite "MIRVASDK ControlSurfaceHost Marker Suite"
#define kMIRVASDK_ControlSurfaceHostSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceHostTransportSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceHostMixerSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceHostCommandSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceHostMarkerSuiteVersion1 1

/* "MIRVASDK ControlSurfaceHost Suite": the host object handed to Connect. Each entry writes
 * the channel reference on result 0; a reference is valid while the plug-in is connected. */
typedef struct MIRVASDK_ControlSurfaceHostSuite1 {
    MIRVASDK_Result (*GetCommandRef)(MIRVASDK_ControlSurfaceHost* host, MIRVASDK_ControlSurfaceHostCommand** outCommand);
    MIRVASDK_Result (*GetMarkerRef)(MIRVASDK_ControlSurfaceHost* host, MIRVASDK_ControlSurfaceHostMarker** outMarker);
    MIRVASDK_Result (*GetMixerRef)(MIRVASDK_ControlSurfaceHost* host, MIRVASDK_ControlSurfaceHostMixer** outMixer);
    MIRVASDK_Result (*GetTransportRef)(MIRVASDK_ControlSurfaceHost* host,
                                       MIRVASDK_ControlSurfaceHostTransport** outTransport);
} MIRVASDK_ControlSurfaceHostSuite1;

/* "MIRVASDK ControlSurfaceHost Transport Suite". */
typedef struct MIRVASDK_ControlSurfaceHostTransportSuite1 {
    MIRVASDK_Result (*BeginRewind)(MIRVASDK_ControlSurfaceHostTransport* transport);   /* 1 */
    MIRVASDK_Result (*EndRewind)(MIRVASDK_ControlSurfaceHostTransport* transport);     /* 2 */
    MIRVASDK_Result (*BeginForward)(MIRVASDK_ControlSurfaceHostTransport* transport);  /* 3 */
    MIRVASDK_Result (*EndForward)(MIRVASDK_ControlSurfaceHostTransport* transport);    /* 4 */
    MIRVASDK_Result (*Stop)(MIRVASDK_ControlSurfaceHostTransport* transport);          /* 5 */
    MIRVASDK_Result (*Play)(MIRVASDK_ControlSurfaceHostTransport* transport);          /* 6 */
    MIRVASDK_Result (*Record)(MIRVASDK_ControlSurfaceHostTransport* transport);        /* 7 */
    MIRVASDK_Result (*Pause)(MIRVASDK_ControlSurfaceHostTransport* transport);         /* 8 */
    MIRVASDK_Result (*ToggleCycle)(MIRVASDK_ControlSurfaceHostTransport* transport);   /* 9 */
    MIRVASDK_Result (*GotoPrevious)(MIRVASDK_ControlSurfaceHostTransport* transport);  /* 10 */
    MIRVASDK_Result (*GotoNext)(MIRVASDK_ControlSurfaceHostTransport* transport);      /* 11 */
    MIRVASDK_Result (*GotoStart)(MIRVASDK_ControlSurfaceHostTransport* transport);     /* 12 */
    MIRVASDK_Result (*ShuttleLeft)(MIRVASDK_ControlSurfaceHostTransport* transport);   /* 13 */
    MIRVASDK_Result (*ShuttleStop)(MIRVASDK_ControlSurfaceHostTransport* transport);   /* 14 */
    MIRVASDK_Result (*ShuttleRight)(MIRVASDK_ControlSurfaceHostTransport* transport);  /* 15 */
    /* 16. Two wheel values and a flag byte, passed through as given (their meaning is the
     *     application's profile). */
    MIRVASDK_Result (*JogDial)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_F32 value1,
                               MIRVASDK_F32 value2, MIRVASDK_U8 flag);
    /* 17. (string) The time display. ioKind (a time-display kind of the application's
     *     profile) is handed to the application as it is, which may read and update it; the
     *     U32 is a further selector of the application's. The plug-in disposes *outText. */
    MIRVASDK_Result (*GetTimeDisplayString)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_U32* ioKind,
                                            MIRVASDK_U32 selector, MIRVASDK_String* outText);
    MIRVASDK_Result (*GetRecordState)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_U8* outState); /* 18 */
    MIRVASDK_Result (*GetStopState)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_U8* outState);   /* 19 */
    MIRVASDK_Result (*GetPlayState)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_U8* outState);   /* 20 */
    MIRVASDK_Result (*GetSoloState)(MIRVASDK_ControlSurfaceHostTransport* transport, MIRVASDK_U8* outState);   /* 21 */
} MIRVASDK_ControlSurfaceHostTransportSuite1;

/* "MIRVASDK ControlSurfaceHost Mixer Suite". Channel identifiers, indexes, state selectors,
 * modes, component and parameter numbers are the application's and pass through unchanged. */
typedef struct MIRVASDK_ControlSurfaceHostMixerSuite1 {
    MIRVASDK_Result (*SetClipMixerMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U8 mode);        /* 1 */
    MIRVASDK_Result (*GetClipMixerMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U8* outMode);    /* 2 */
    MIRVASDK_Result (*GetChannelCount)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32* outCount);   /* 3 */
    MIRVASDK_Result (*GetChannelIDForIndex)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 index,
                                            MIRVASDK_U32* outChannelID);                                   /* 4 */
    MIRVASDK_Result (*GetChannelIndexForID)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                            MIRVASDK_U32* outIndex);                                       /* 5 */
    MIRVASDK_Result (*GetMasterChannelID)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32* outChannelID); /* 6 */
    MIRVASDK_Result (*SetChannelState)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_U32 state, MIRVASDK_U8 value);                             /* 7 */
    MIRVASDK_Result (*GetChannelState)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_U32 state, MIRVASDK_U8* outValue);                         /* 8 */
    MIRVASDK_Result (*GetChannelFlags)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_U32* outFlags);                                            /* 9 */
    MIRVASDK_Result (*SetSelectedChannelID)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID); /* 10 */
    MIRVASDK_Result (*GetSelectedChannelID)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32* outChannelID); /* 11 */
    MIRVASDK_Result (*SelectNextChannel)(MIRVASDK_ControlSurfaceHostMixer* mixer);                         /* 12 */
    MIRVASDK_Result (*SelectPreviousChannel)(MIRVASDK_ControlSurfaceHostMixer* mixer);                     /* 13 */
    MIRVASDK_Result (*AddChannelOffset)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_I32 offset);     /* 14 */
    MIRVASDK_Result (*SetChannelFader)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_F32 value);                                                /* 15 */
    MIRVASDK_Result (*GetChannelFader)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_F32* outValue);                                            /* 16 */
    MIRVASDK_Result (*GetChannelNumChannels)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                             MIRVASDK_U32* outCount);                                      /* 17 */
    /* 18. Meter levels of a channel into the caller's array. count is the array's length in
     *     F32 values and bounds what is written: an application writes no more than count
     *     values (the reference application writes exactly count and refuses a count above
     *     GetChannelNumChannels). The host passes all three through and does not test
     *     outValues. */
    MIRVASDK_Result (*GetChannelMeterValues)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                             MIRVASDK_U32 count, MIRVASDK_F32* outValues);
    MIRVASDK_Result (*GetChannelPanType)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                         MIRVASDK_U32* outPanType);                                        /* 19 */
    /* 20. (string) The channel's name, cut to maxLength (the application's unit, 0: no
     *     limit). The plug-in disposes *outName. */
    MIRVASDK_Result (*GetChannelName)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                      MIRVASDK_U32 maxLength, MIRVASDK_String* outName);
    MIRVASDK_Result (*HasComponent)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                    MIRVASDK_U32 component, MIRVASDK_U8* outHas);                          /* 21 */
    /* 22. (string) A component's name, cut to maxLength; the plug-in disposes it. */
    MIRVASDK_Result (*GetComponentName)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                        MIRVASDK_U32 component, MIRVASDK_U32 maxLength, MIRVASDK_String* outName);
    MIRVASDK_Result (*SetComponentBypass)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                          MIRVASDK_U32 component, MIRVASDK_U8 bypass);                     /* 23 */
    MIRVASDK_Result (*GetComponentBypass)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                          MIRVASDK_U32 component, MIRVASDK_U8* outBypass);                 /* 24 */
    MIRVASDK_Result (*GetComponentParameterCount)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                  MIRVASDK_U32 component, MIRVASDK_U32* outCount);         /* 25 */
    /* 26. (string) A parameter's name, cut to maxLength; the plug-in disposes it. */
    MIRVASDK_Result (*GetComponentParameterName)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                 MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                 MIRVASDK_U32 maxLength, MIRVASDK_String* outName);
    /* 27. (string) A parameter's value as display text, cut to maxLength; the plug-in
     *     disposes it. */
    MIRVASDK_Result (*GetComponentParameterDisplay)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                    MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                    MIRVASDK_U32 maxLength, MIRVASDK_String* outDisplay);
    MIRVASDK_Result (*SetComponentParameterValue)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                  MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                  MIRVASDK_F32 value);                                     /* 28 */
    MIRVASDK_Result (*GetComponentParameterValue)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                  MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                  MIRVASDK_F32* outValue);                                 /* 29 */
    MIRVASDK_Result (*ComponentParameterTouched)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                 MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                 MIRVASDK_U8 touched);                                     /* 30 */
    MIRVASDK_Result (*ListenToComponentParameterChanges)(MIRVASDK_ControlSurfaceHostMixer* mixer,
                                                         MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                         MIRVASDK_U8 listen);                              /* 31 */
    MIRVASDK_Result (*SpinComponentParameterValue)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                                   MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                                   MIRVASDK_F32 delta);                                    /* 32 */
    MIRVASDK_Result (*ShowComponentUI)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_U32 component, MIRVASDK_U8 show);                          /* 33 */
    MIRVASDK_Result (*IsComponentUIShown)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                          MIRVASDK_U32 component, MIRVASDK_U8* outShown);                  /* 34 */
    MIRVASDK_Result (*SetAutomationMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                         MIRVASDK_U32 mode);                                               /* 35 */
    MIRVASDK_Result (*GetAutomationMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 channelID,
                                         MIRVASDK_U32* outMode);                                           /* 36 */
    MIRVASDK_Result (*SetTrackControlsMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32 mode);   /* 37 */
    MIRVASDK_Result (*GetTrackControlsMode)(MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32* outMode); /* 38 */
} MIRVASDK_ControlSurfaceHostMixerSuite1;

/* "MIRVASDK ControlSurfaceHost Command Suite". */
typedef struct MIRVASDK_ControlSurfaceHostCommandSuite1 {
    /* 1. Moves the application's focus or selection; the values are the application's. */
    MIRVASDK_Result (*Navigate)(MIRVASDK_ControlSurfaceHostCommand* command, MIRVASDK_U8 kind, MIRVASDK_I32 dx,
                                MIRVASDK_I32 dy, MIRVASDK_U8 extend);
    /* 2. Number of host commands. */
    MIRVASDK_Result (*GetCommandCount)(MIRVASDK_ControlSurfaceHostCommand* command, MIRVASDK_U32* outCount);
    /* 3. (string) The four texts of the command at index (0 .. count - 1):
     *      outText1  the command's identifier: the commandID that ExecuteCommand takes and
     *                that a user button carries;
     *      outText2  its display name;
     *      outText3  the context or group it belongs to (may be empty);
     *      outText4  a description for the user (may be empty).
     *    The host library fills them in this order from the application's handler; the
     *    order of meaning is the application's contract (the reference application's is
     *    the one above). All four out handles must be non-null (else BadParameter, nothing
     *    called); on result 0 all four are registered and the plug-in disposes each. */
    MIRVASDK_Result (*GetCommand)(MIRVASDK_ControlSurfaceHostCommand* command, MIRVASDK_U32 index,
                                  MIRVASDK_String* outText1, MIRVASDK_String* outText2, MIRVASDK_String* outText3,
                                  MIRVASDK_String* outText4);
    /* 4. Runs a command given as a button carries it: commandData, then commandID.
     *    A null commandData pointer stands for empty data; a commandData handle that is not
     *    registered is BadParameter and runs nothing. A null or unregistered commandID
     *    returns 0 and runs nothing. Otherwise the command runs and the result is 0.
     *    The plug-in keeps ownership of both handles. */
    MIRVASDK_Result (*ExecuteCommand)(MIRVASDK_ControlSurfaceHostCommand* command, const MIRVASDK_String* commandData,
                                      const MIRVASDK_String* commandID);
} MIRVASDK_ControlSurfaceHostCommandSuite1;

/* "MIRVASDK ControlSurfaceHost Marker Suite". Markers are counted by index, 0 .. count - 1. */
typedef struct MIRVASDK_ControlSurfaceHostMarkerSuite1 {
    MIRVASDK_Result (*GetMarkerCount)(MIRVASDK_ControlSurfaceHostMarker* marker, MIRVASDK_U32* outCount); /* 1 */
    /* 2. (string) The marker's name, cut to maxLength (the application's unit, 0: no
     *    limit). The plug-in disposes *outName. */
    MIRVASDK_Result (*GetMarkerName)(MIRVASDK_ControlSurfaceHostMarker* marker, MIRVASDK_U32 index,
                                     MIRVASDK_U32 maxLength, MIRVASDK_String* outName);
    MIRVASDK_Result (*GotoMarker)(MIRVASDK_ControlSurfaceHostMarker* marker, MIRVASDK_U32 index);          /* 3 */
} MIRVASDK_ControlSurfaceHostMarkerSuite1;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostSuite1) == 4, "host suite: 4 entries");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostTransportSuite1) == 21,
                       "host transport suite: 21 entries");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMixerSuite1) == 38,
                       "host mixer suite: 38 entries");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostCommandSuite1) == 4,
                       "host command suite: 4 entries");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMarkerSuite1) == 3,
                       "host marker suite: 3 entries");

MIRVASDK_EXTERN_C_END

#endif
