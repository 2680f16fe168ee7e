/*
 * example_surface.c: a control-surface plug-in in plain C, against the installed SDK.
 *
 * It has a Play key, a Stop key and two user buttons. There is no hardware behind it, so
 * it pretends: on its first update tick after connecting it "presses" Play, on the second
 * its first user button. It prints what the host reports back to it.
 */
#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKSuites.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BUTTON_COUNT 2
#define TEXT_SIZE 256

/* [device] */
/* The one device of this module. Every opaque reference the host gets (instance, surface,
 * transport, command) points at it. */
typedef struct Device {
    MIRVASDK_ControlSurfaceHost* host; /* while connected */
    char settings[TEXT_SIZE];
    char buttonData[BUTTON_COUNT][TEXT_SIZE];    /* what each user button is bound to */
    char buttonCommand[BUTTON_COUNT][TEXT_SIZE];
    int ticks;                                   /* update ticks since Connect */
} Device;

static const PKSuitesSuite2* gSuites;   /* the broker's registration suite */
static PKSuiteList* gSuiteList;         /* this module's own list of suites */
static const MIRVASDK_StringSuite1* gStrings;
static const MIRVASDK_ControlSurfaceHostSuite1* gHost;
static const MIRVASDK_ControlSurfaceHostTransportSuite1* gHostTransport;
static const MIRVASDK_ControlSurfaceHostCommandSuite1* gHostCommand;
/* [device end] */

/* [strings] */
/* Out handles: register the text; the host takes it and disposes the handle. */
static MIRVASDK_Result ReturnString(const char* text, MIRVASDK_String* out)
{
    if (!out || !gStrings)
        return MIRVASDK_BadParameter;
    return gStrings->AllocateFromUTF8((const MIRVASDK_U8*)text, out);
}

/* In handles: copy the text during the call; the host disposes the handle afterwards. */
static int CopyString(const MIRVASDK_String* handle, char* buffer, MIRVASDK_U32 size)
{
    return handle && gStrings && gStrings->CopyToUTF8String(handle, (MIRVASDK_U8*)buffer, &size) == MIRVASDK_Success;
}
/* [strings end] */

/* The host's suites live in the broker's global list (a null list). */
static const void* AcquireHostSuite(const char* name)
{
    const void* table = NULL;
    if (gSuites->AcquireSuite(NULL, name, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor, &table) !=
        PK_Success)
        return NULL;
    return table;
}

/* ---- "MIRVASDK ControlSurfacePlugin Suite": the instance ---- */

static MIRVASDK_Result Connect(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_ControlSurfaceHost* host,
                               MIRVASDK_ControlSurface** outSurface)
{
    Device* device = (Device*)instance;
    if (!gHost) {
        gHost = AcquireHostSuite(kMIRVASDK_ControlSurfaceHostSuite);
        gHostTransport = AcquireHostSuite(kMIRVASDK_ControlSurfaceHostTransportSuite);
        gHostCommand = AcquireHostSuite(kMIRVASDK_ControlSurfaceHostCommandSuite);
    }
    device->host = host;
    device->ticks = 0;
    *outSurface = (MIRVASDK_ControlSurface*)device;
    return MIRVASDK_Success;
}

static MIRVASDK_Result Disconnect(MIRVASDK_ControlSurfacePluginInstance* instance)
{
    ((Device*)instance)->host = NULL;
    return MIRVASDK_Success;
}

static MIRVASDK_Result GetPluginID(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* outID)
{
    (void)instance;
    return ReturnString("com.example.csurface", outID); /* stable: settings are kept under it */
}

static MIRVASDK_Result GetPluginDisplayString(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* out)
{
    (void)instance;
    return ReturnString("Example C Surface", out);
}

static MIRVASDK_Result GetSettings(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* outSettings)
{
    return ReturnString(((Device*)instance)->settings, outSettings);
}

static MIRVASDK_Result SetSettings(MIRVASDK_ControlSurfacePluginInstance* instance, const MIRVASDK_String* settings)
{
    Device* device = (Device*)instance;
    if (!CopyString(settings, device->settings, sizeof device->settings))
        device->settings[0] = '\0';
    return MIRVASDK_Success;
}

static MIRVASDK_Result HasSettingsDialog(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_Boolean* outHas)
{
    (void)instance;
    *outHas = MIRVASDK_False;
    return MIRVASDK_Success;
}

static MIRVASDK_Result RunSettingsDialog(MIRVASDK_ControlSurfacePluginInstance* instance,
                                         MIRVASDK_PlatformWindow* parent, MIRVASDK_Boolean* outChanged)
{
    (void)instance;
    (void)parent;
    *outChanged = MIRVASDK_False;
    return MIRVASDK_Success;
}

static const MIRVASDK_ControlSurfacePluginSuite1 kPluginSuite = {
    Connect, Disconnect, GetPluginID, GetPluginDisplayString, GetSettings, SetSettings,
    HasSettingsDialog, RunSettingsDialog, NULL /* Suspend */, NULL /* Resume */,
};

/* [keys] */
/* ---- What the device does when a key is pressed ---- */

static void PressPlay(Device* device)
{
    MIRVASDK_ControlSurfaceHostTransport* transport = NULL;
    if (device->host && gHost && gHostTransport && gHost->GetTransportRef(device->host, &transport) == MIRVASDK_Success)
        gHostTransport->Play(transport);
}

/* A user button runs the command the user bound to it, if any, in the host. */
static void PressUserButton(Device* device, int index)
{
    MIRVASDK_ControlSurfaceHostCommand* command = NULL;
    MIRVASDK_String data, id;
    if (!device->host || !gHost || !gHostCommand || device->buttonCommand[index][0] == '\0' ||
        gHost->GetCommandRef(device->host, &command) != MIRVASDK_Success)
        return;
    if (gStrings->AllocateFromUTF8((const MIRVASDK_U8*)device->buttonData[index], &data) != MIRVASDK_Success)
        return;
    if (gStrings->AllocateFromUTF8((const MIRVASDK_U8*)device->buttonCommand[index], &id) == MIRVASDK_Success) {
        printf("example-c: button%d runs %s\n", index + 1, device->buttonCommand[index]);
        gHostCommand->ExecuteCommand(command, &data, &id);
        gStrings->DisposeString(&id); /* we registered them: we dispose them */
    }
    gStrings->DisposeString(&data);
}
/* [keys end] */

/* ---- "MIRVASDK ControlSurface Suite": the connected surface ---- */

static MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceTransport** out)
{
    *out = (MIRVASDK_ControlSurfaceTransport*)surface;
    return MIRVASDK_Success;
}

static MIRVASDK_Result GetCommandRef(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceCommand** out)
{
    *out = (MIRVASDK_ControlSurfaceCommand*)surface;
    return MIRVASDK_Success;
}

/* No mixer and no markers: the host then leaves those channels alone. */
static MIRVASDK_Result NoMixer(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceMixer** out)
{
    (void)surface;
    (void)out;
    return MIRVASDK_Unimplemented;
}

static MIRVASDK_Result NoMarkers(MIRVASDK_ControlSurface* surface, MIRVASDK_ControlSurfaceMarker** out)
{
    (void)surface;
    (void)out;
    return MIRVASDK_Unimplemented;
}

/* The host's main-thread tick: the pretend key presses. */
static MIRVASDK_Result OnUpdateTimer(MIRVASDK_ControlSurface* surface)
{
    Device* device = (Device*)surface;
    ++device->ticks;
    if (device->ticks == 1)
        PressPlay(device);
    else if (device->ticks == 2)
        PressUserButton(device, 0);
    return MIRVASDK_Success;
}

static const MIRVASDK_ControlSurfaceSuite1 kSurfaceSuite = {
    GetTransportRef, NoMixer, NoMarkers, OnUpdateTimer, NULL /* worker tick */, GetCommandRef,
};

/* ---- "MIRVASDK ControlSurface Transport Suite": the host lights the keys ---- */

static MIRVASDK_Result SetStopState(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean on)
{
    (void)transport;
    printf("example-c: stop lamp %s\n", on ? "on" : "off");
    fflush(stdout);
    return MIRVASDK_Success;
}

static MIRVASDK_Result SetPlayState(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean on)
{
    (void)transport;
    printf("example-c: play lamp %s\n", on ? "on" : "off");
    fflush(stdout);
    return MIRVASDK_Success;
}

static MIRVASDK_Result IgnoreState(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_Boolean on)
{
    (void)transport;
    (void)on;
    return MIRVASDK_Success;
}

static MIRVASDK_Result SetTimeDisplay(MIRVASDK_ControlSurfaceTransport* transport, MIRVASDK_U32 kind,
                                      const MIRVASDK_String* text)
{
    (void)transport;
    (void)kind;
    (void)text;
    return MIRVASDK_Success;
}

static const MIRVASDK_ControlSurfaceTransportSuite1 kTransportSuite = {
    SetStopState, SetPlayState, IgnoreState, IgnoreState, IgnoreState, IgnoreState, IgnoreState, SetTimeDisplay,
};

/* [buttons] */
/* ---- "MIRVASDK ControlSurface Command Suite": the user buttons ---- */

static const char* const kButtonIDs[BUTTON_COUNT] = {"button1", "button2"};
static const char* const kButtonNames[BUTTON_COUNT] = {"User 1", "User 2"};

static int ButtonIndex(const MIRVASDK_String* buttonID)
{
    char id[TEXT_SIZE];
    if (!CopyString(buttonID, id, sizeof id))
        return -1;
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (strcmp(id, kButtonIDs[i]) == 0)
            return i;
    return -1;
}

static MIRVASDK_Result GetUserButtonCount(MIRVASDK_ControlSurfaceCommand* command, MIRVASDK_U32* outCount)
{
    (void)command;
    *outCount = BUTTON_COUNT;
    return MIRVASDK_Success;
}

static MIRVASDK_Result GetUserButtonIDAtIndex(MIRVASDK_ControlSurfaceCommand* command, MIRVASDK_U32 index,
                                              MIRVASDK_String* outID)
{
    (void)command;
    return index < BUTTON_COUNT ? ReturnString(kButtonIDs[index], outID) : MIRVASDK_BadParameter;
}

static MIRVASDK_Result GetUserButtonDisplayName(MIRVASDK_ControlSurfaceCommand* command,
                                                const MIRVASDK_String* buttonID, MIRVASDK_String* outName)
{
    (void)command;
    const int i = ButtonIndex(buttonID);
    return i >= 0 ? ReturnString(kButtonNames[i], outName) : MIRVASDK_BadParameter;
}

/* The host binds a command to a button (the button assignment dialog, or the application). */
static MIRVASDK_Result SetUserButtonCommand(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                            const MIRVASDK_String* data, const MIRVASDK_String* commandID)
{
    Device* device = (Device*)command;
    const int i = ButtonIndex(buttonID);
    if (i < 0)
        return MIRVASDK_BadParameter;
    if (!CopyString(data, device->buttonData[i], TEXT_SIZE))
        device->buttonData[i][0] = '\0';
    if (!CopyString(commandID, device->buttonCommand[i], TEXT_SIZE))
        device->buttonCommand[i][0] = '\0';
    return MIRVASDK_Success;
}

static MIRVASDK_Result GetUserButtonCommand(MIRVASDK_ControlSurfaceCommand* command, const MIRVASDK_String* buttonID,
                                            MIRVASDK_String* outData, MIRVASDK_String* outCommandID)
{
    Device* device = (Device*)command;
    const int i = ButtonIndex(buttonID);
    if (i < 0 || ReturnString(device->buttonData[i], outData) != MIRVASDK_Success)
        return MIRVASDK_BadParameter;
    if (ReturnString(device->buttonCommand[i], outCommandID) != MIRVASDK_Success) {
        gStrings->DisposeString(outData); /* nothing may stay registered on failure */
        return MIRVASDK_BadParameter;
    }
    return MIRVASDK_Success;
}

static const MIRVASDK_ControlSurfaceCommandSuite1 kCommandSuite = {
    GetUserButtonCount, GetUserButtonIDAtIndex, GetUserButtonDisplayName, SetUserButtonCommand, GetUserButtonCommand,
};
/* [buttons end] */

/* [entry] */
/* ---- The module ---- */

static MIRVASDK_Result CreateInstance(MIRVASDK_ControlSurfacePluginInstance** outInstance)
{
    Device* device = calloc(1, sizeof *device);
    if (!device)
        return MIRVASDK_OutOfMemory;
    *outInstance = (MIRVASDK_ControlSurfacePluginInstance*)device;
    return MIRVASDK_Success;
}

static MIRVASDK_Result DeleteInstance(MIRVASDK_ControlSurfacePluginInstance* instance)
{
    free(instance);
    return MIRVASDK_Success;
}

static MIRVASDK_Result GetSuiteList(PKSuiteList** outList)
{
    *outList = gSuiteList;
    return MIRVASDK_Success;
}

MIRVASDK_EXPORT_ENTRYPOINT MIRVASDK_Result EntryPoint(const PKBasicSuite* basicSuite, MIRVASDK_I32 major,
                                                      MIRVASDK_I32 minor, MIRVASDK_U32 hostID,
                                                      MIRVASDK_ControlSurfacePluginFuncs* outFuncs)
{
    (void)minor;
    (void)hostID;
    if (!basicSuite || !outFuncs || major != MIRVASDK_ModuleInterfaceMajor)
        return MIRVASDK_BadParameter;
    /* The module stays mapped after an unload, so a later load reuses the list. */
    if (!gSuiteList) {
        /* [acquire] */
        const PKSuitesSuite2* suites = NULL;
        const MIRVASDK_StringSuite1* strings = NULL;
        if (PKAcquireSuitesSuite(basicSuite, &suites) != PK_Success)
            return MIRVASDK_BadParameter;
        if (PK_ACQUIRE_SUITE(suites, NULL, kMIRVASDK_StringSuite, 1, 1, &strings) != PK_Success)
            return MIRVASDK_BadParameter;
        /* [acquire end] */
        gSuites = suites;
        gStrings = strings;
        if (gSuites->AllocateSuiteList(&gSuiteList) != PK_Success)
            return MIRVASDK_OutOfMemory;
        gSuites->AddSuite(gSuiteList, NULL, kMIRVASDK_ControlSurfacePluginSuite, 1, 1, &kPluginSuite, NULL);
        gSuites->AddSuite(gSuiteList, NULL, kMIRVASDK_ControlSurfaceSuite, 1, 1, &kSurfaceSuite, NULL);
        gSuites->AddSuite(gSuiteList, NULL, kMIRVASDK_ControlSurfaceTransportSuite, 1, 1, &kTransportSuite, NULL);
        gSuites->AddSuite(gSuiteList, NULL, kMIRVASDK_ControlSurfaceCommandSuite, 1, 1, &kCommandSuite, NULL);
    }
    outFuncs->Startup = NULL;
    outFuncs->Shutdown = NULL;
    outFuncs->CreateInstance = CreateInstance;
    outFuncs->DeleteInstance = DeleteInstance;
    outFuncs->GetSuiteList = GetSuiteList;
    return MIRVASDK_Success;
}
/* [entry end] */
