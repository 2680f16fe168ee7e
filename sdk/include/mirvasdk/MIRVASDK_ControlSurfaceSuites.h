/*
 * Plug-in suites: what a plug-in publishes in its own suite list (from GetSuiteList) for
 * the host, each under its name with versions 1 and 1. The host acquires them in the
 * order of the name constants below.
 *
 * Threads, suite by suite:
 *  - "MIRVASDK ControlSurfacePlugin Suite": the host's main thread (the registry's), one call
 *    at a time. Connect and Disconnect are the application's calls, also on that thread.
 *  - "MIRVASDK ControlSurface Suite": entry 6 on the host's main thread (the configuration
 *    dialog); entries 1 to 3 where the application connects (its main thread). Entries 4
 *    and 5 are the application's ticks, passed on from its host object: 4 from
 *    OnUpdateTimer on the application's event-loop thread, 5 from OnControlSurfaceUpdateTimer
 *    on a worker thread of the host library; each never runs concurrently with itself, but 4
 *    and 5 may run at the same time.
 *  - Transport, mixer and marker suites: on the thread from which the application calls
 *    its wrappers; the host library adds none (the reference application: its main thread,
 *    one call at a time per surface).
 *  - Command suite: the host's main thread for the configuration dialog, else the
 *    application's wrapper thread as above.
 *  A plug-in whose own device thread shares state with these calls guards it itself.
 *
 * Lifetime: every plug-in reference (surface, channel objects) stays the plug-in's; the
 * host stores and passes them back unchanged and never dereferences them. They must stay
 * valid from Connect until Disconnect returns.
 *
 * Strings: an in handle is registered by the host before the call and disposed right
 * after it returns; copy the text during the call. An out handle is registered by the
 * plug-in (AllocateFromUTF8/16 of "MIRVASDK StringSuite"); when the plug-in returns 0 the
 * host takes the text and disposes the handle. On any other result the host assumes no
 * handle was written, so register into the out handle only when returning 0.
 */
#ifndef MIRVASDK_CONTROLSURFACESUITES_H
#define MIRVASDK_CONTROLSURFACESUITES_H

#include <mirvasdk/MIRVASDK_Types.h>

MIRVASDK_EXTERN_C_BEGIN

#define kMIRVASDK_ControlSurfacePluginSuite "MIRVASDK ControlSurfacePlugin Suite"
#define kMIRVASDK_ControlSurfaceSuite "MIRVASDK ControlSurface Suite"
#define kMIRVASDK_ControlSurfaceMixerSuite "MIRVASDK ControlSurface Mixer Suite"
#define kMIRVASDK_ControlSurfaceTransportSuite "MIRVASDK ControlSurface Transport Suite"
#define kMIRVASDK_ControlSurfaceMarkerSuite "MIRVASDK ControlSurface Marker Suite"
#define kMIRVASDK_ControlSurfaceCommandSuite "MIRVASDK ControlSurface Command Suite"
#define kMIRVASDK_ControlSurfacePluginSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceMixerSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceTransportSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceMarkerSuiteVersion1 1
#define kMIRVASDK_ControlSurfaceCommandSuiteVersion1 1

/* "MIRVASDK ControlSurfacePlugin Suite": the plug-in instance. Required unless marked
 * optional (null is then skipped); a module missing a required entry is not loaded.
 * Every entry: host's main thread. */
typedef struct MIRVASDK_ControlSurfacePluginSuite1 {
    /* 1. Connects the device to a host object. *outSurface is preset to null; the result is
     *    ignored and the surface is whatever was written. Keep host for the host suite. */
    MIRVASDK_Result (*Connect)(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_ControlSurfaceHost* host,
                               MIRVASDK_ControlSurface** outSurface);
    /* 2. Ends the connection; the host reference and its channel references are invalid
     *    once it returns. Result ignored. */
    MIRVASDK_Result (*Disconnect)(MIRVASDK_ControlSurfacePluginInstance* instance);
    /* 3. (optional) Out handle: the plug-in's stable identifier (kept in the host's
     *    settings file between runs). Register it only when returning 0; the host disposes. */
    MIRVASDK_Result (*GetPluginID)(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* outID);
    /* 4. (optional) Out handle: the name the user sees; as entry 3. */
    MIRVASDK_Result (*GetPluginDisplayString)(MIRVASDK_ControlSurfacePluginInstance* instance,
                                              MIRVASDK_String* outDisplayName);
    /* 5. (optional) Out handle: the plug-in's private settings text, stored by the host;
     *    as entry 3. */
    MIRVASDK_Result (*GetSettings)(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* outSettings);
    /* 6. In handle: the settings text last stored for this plug-in (disposed by the host
     *    when the call returns: copy it). Result ignored. */
    MIRVASDK_Result (*SetSettings)(MIRVASDK_ControlSurfacePluginInstance* instance, const MIRVASDK_String* settings);
    /* 7. *outHasDialog is preset to 0; true only for result 0 and the value exactly 1. */
    MIRVASDK_Result (*HasSettingsDialog)(MIRVASDK_ControlSurfacePluginInstance* instance,
                                         MIRVASDK_Boolean* outHasDialog);
    /* 8. Runs the plug-in's settings dialog over the parent window, modally.
     *    *outSettingsChanged is preset to 0; true only for result 0 and the value exactly 1,
     *    after which the host reads GetSettings again. */
    MIRVASDK_Result (*RunSettingsDialog)(MIRVASDK_ControlSurfacePluginInstance* instance,
                                         MIRVASDK_PlatformWindow* parentWindow, MIRVASDK_Boolean* outSettingsChanged);
    /* 9. (optional) The application was suspended. Result ignored. */
    MIRVASDK_Result (*Suspend)(MIRVASDK_ControlSurfacePluginInstance* instance);
    /* 10. (optional) The application was resumed. Result ignored. */
    MIRVASDK_Result (*Resume)(MIRVASDK_ControlSurfacePluginInstance* instance);
} MIRVASDK_ControlSurfacePluginSuite1;

/*
 * "MIRVASDK ControlSurface Suite": one connected surface. The library itself calls only
 * entry 6. Entries 1 to 5 are how an embedding application reaches the surface's other
 * channel objects, to fill its transport, mixer and marker wrappers, and how it hands the
 * surface its two update ticks. An out reference is preset to null and usable only when
 * the result is 0 and the pointer is non-null. The two tick entries may be null.
 */
typedef struct MIRVASDK_ControlSurfaceSuite1 {
    /* 1. The surface's transport object, for "MIRVASDK ControlSurface Transport Suite". */
    MIRVASDK_Result (*GetTransportRef)(MIRVASDK_ControlSurface* surface,
                                       MIRVASDK_ControlSurfaceTransport** outTransport);
    /* 2. The surface's mixer object, for "MIRVASDK ControlSurface Mixer Suite". */
    MIRVASDK_Result (*GetMixerRef)(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceMixer** outMixer);
    /* 3. The surface's marker object, for "MIRVASDK ControlSurface Marker Suite". */
    MIRVASDK_Result (*GetMarkerRef)(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceMarker** outMarker);
    /* 4. (may be null) The host's event-loop tick (main thread, about every 10 ms): a place
     *    for the device to refresh what it shows from the host suites. Entries 4 and 5 may
     *    return MIRVASDK_Idle when there is nothing to do until the next call either way. */
    MIRVASDK_Result (*OnUpdateTimer)(MIRVASDK_ControlSurface* surface);
    /* 5. (may be null) The host's worker-thread tick (about every 10 ms): for device I/O
     *    that must not wait for the main thread. */
    MIRVASDK_Result (*OnControlSurfaceUpdateTimer)(MIRVASDK_ControlSurface* surface);
    /* 6. The surface's command object, for "MIRVASDK ControlSurface Command Suite". */
    MIRVASDK_Result (*GetCommandRef)(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceCommand** outCommand);
} MIRVASDK_ControlSurfaceSuite1;

/* "MIRVASDK ControlSurface Transport Suite": the host reports transport state. Booleans are
 * exactly 0 or 1. */
typedef struct MIRVASDK_ControlSurfaceTransportSuite1 {
    MIRVASDK_Result (*SetStopState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);    /* 1 */
    MIRVASDK_Result (*SetPlayState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);    /* 2 */
    MIRVASDK_Result (*SetRecordState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);  /* 3 */
    MIRVASDK_Result (*SetRewindState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);  /* 4 */
    MIRVASDK_Result (*SetForwardState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state); /* 5 */
    MIRVASDK_Result (*SetCycleState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);   /* 6 */
    MIRVASDK_Result (*SetPauseState)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean state);   /* 7 */
    /* 8. In handle: the time display text of the given kind (a time-display kind of the
     *    application's profile); copy the text during the call. */
    MIRVASDK_Result (*SetTimeDisplay)(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_U32 kind,
                                      const MIRVASDK_String* text);
} MIRVASDK_ControlSurfaceTransportSuite1;

/* "MIRVASDK ControlSurface Mixer Suite": the host reports mixer changes. Channel identifiers,
 * state selectors, modes and component numbers are the application's profile's. Results are
 * ignored except GetMaxChannelStripCount's (0 means the count is valid). */
typedef struct MIRVASDK_ControlSurfaceMixerSuite1 {
    MIRVASDK_Result (*GetMaxChannelStripCount)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32* outCount); /* 1 */
    MIRVASDK_Result (*ChannelConfigChanged)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 channelID,
                                            MIRVASDK_U32 what);                                              /* 2 */
    MIRVASDK_Result (*SelectionChanged)(MIRVASDK_ControlSurfaceMixer* mixer);                                /* 3 */
    MIRVASDK_Result (*SetChannelState)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 channelID,
                                       MIRVASDK_U32 state, MIRVASDK_Boolean value);                          /* 4 */
    MIRVASDK_Result (*SetAutomationMode)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 channelID,
                                         MIRVASDK_U32 mode);                                                 /* 5 */
    MIRVASDK_Result (*SetChannelOffset)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 offset);           /* 6 */
    MIRVASDK_Result (*SetChannelCount)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 count);             /* 7 */
    MIRVASDK_Result (*SetRudeSoloState)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_Boolean state);        /* 8 */
    MIRVASDK_Result (*SetComponentBypass)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 channelID,
                                          MIRVASDK_U32 component, MIRVASDK_Boolean bypass);                  /* 9 */
    MIRVASDK_Result (*SetComponentParameter)(MIRVASDK_ControlSurfaceMixer* mixer, MIRVASDK_U32 channelID,
                                             MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                             MIRVASDK_F32 value);                                            /* 10 */
} MIRVASDK_ControlSurfaceMixerSuite1;

/* "MIRVASDK ControlSurface Marker Suite": the host reports marker changes; results ignored. */
typedef struct MIRVASDK_ControlSurfaceMarkerSuite1 {
    MIRVASDK_Result (*MarkerChanged)(MIRVASDK_ControlSurfaceMarker* marker, MIRVASDK_U32 index); /* 1 */
    MIRVASDK_Result (*RebuildMarkers)(MIRVASDK_ControlSurfaceMarker* marker);                    /* 2 */
} MIRVASDK_ControlSurfaceMarkerSuite1;

/* "MIRVASDK ControlSurface Command Suite": the device's user buttons and their commands.
 * A button carries two command strings, commandData and commandID (empty: none bound);
 * commandID is a command identifier, the first text of the host's GetCommand, and both are
 * what the plug-in passes to the host's ExecuteCommand when the button is pressed. In
 * handles are the host's (disposed when the call returns); out handles are registered by the
 * plug-in only when returning 0 and disposed by the host. */
typedef struct MIRVASDK_ControlSurfaceCommandSuite1 {
    /* 1. Number of user buttons. */
    MIRVASDK_Result (*GetUserButtonCount)(MIRVASDK_ControlSurfaceCommand* command, MIRVASDK_U32* outCount);
    /* 2. Out handle: the identifier of the button at an index. The host may pass this handle
     *    back as an in handle before it disposes it. */
    MIRVASDK_Result (*GetUserButtonIDAtIndex)(MIRVASDK_ControlSurfaceCommand* command, MIRVASDK_U32 index,
                                              MIRVASDK_String* outButtonID);
    /* 3. In handle (button identifier), out handle (display name). */
    MIRVASDK_Result (*GetUserButtonDisplayName)(MIRVASDK_ControlSurfaceCommand* command,
                                                const MIRVASDK_String* buttonID, MIRVASDK_String* outDisplayName);
    /* 4. In handles: binds commandData and commandID to the button. Result ignored. */
    MIRVASDK_Result (*SetUserButtonCommand)(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                            const MIRVASDK_String* commandData, const MIRVASDK_String* commandID);
    /* 5. In handle (button identifier); out handles: the bound commandData and commandID. */
    MIRVASDK_Result (*GetUserButtonCommand)(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                            MIRVASDK_String* outCommandData, MIRVASDK_String* outCommandID);
} MIRVASDK_ControlSurfaceCommandSuite1;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfacePluginSuite1) == 10, "plug-in suite: 10");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceSuite1) == 6, "surface suite: 6");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceTransportSuite1) == 8, "transport: 8");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceMixerSuite1) == 10, "mixer: 10");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceMarkerSuite1) == 2, "marker: 2");
MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceCommandSuite1) == 5, "command: 5");

MIRVASDK_EXTERN_C_END

#endif
