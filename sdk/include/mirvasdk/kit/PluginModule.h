/*
 * Bridges the host's tables of plain functions to the virtual methods of a C++ plug-in object.
 * Enter runs first: it stores the factory and the tick flags, fills the module's suite list once
 * and hands the host its create, delete and list functions. CreateInstance then makes an object
 * whose address serves as instance, surface and channel reference alike, so an entry casts its
 * first argument back and calls the matching method. Entries that run plug-in code go through
 * Guard, which makes a result code of any exception. Factory(), Ticks() and Services() hold state
 * for the whole module, and Ticks() must be set before SurfaceSuite() first runs.
 */
#pragma once

// Authoring kit: the module glue. MIRVASDK_KIT_EXPORT_PLUGIN(MyPlugin) in one source file
// exports "EntryPoint", which publishes the six suites (and the optional status suite) in the
// module's own suite list; each
// suite entry forwards to the MyPlugin instance the host created, turns strings into and
// out of handles by the ownership rules and stops exceptions at the boundary.

#include <mirvasdk/kit/PluginBase.h>

#include <new>
#include <type_traits>

namespace mirvasdk::kit {

using PluginFactory = ControlSurfacePluginBase* (*)();

// The host's ticks a plug-in class overrides; a tick it leaves alone is published as a null
// entry, so that the host never calls it (a device in a process of its own would pay a round
// trip for each). One it cannot see (not public) counts as overridden.
enum TickEntries : unsigned { kTickOnUpdate = 1, kTickOnWorker = 2 };
// Works out at compile time which ticks a class handles, as a mix of TickEntries bits. Either form
// of a tick is enough: a class that overrides only OnUpdateTick gives update false and updateIdle
// true, so bit 1 is set; with both worker forms inherited bit 2 stays clear, and the result is 1.
template <typename Plugin>
constexpr unsigned TicksOverridden()
{
    using Tick = void (ControlSurfacePluginBase::*)();
    using IdleTick = TickResult (ControlSurfacePluginBase::*)();
    // A tick counts as left alone when neither of its two forms is overridden.
    bool update = true, worker = true, updateIdle = true, workerIdle = true;
    // Taking the address of an inherited member gives a pointer to member of the base class, while
    // an override gives one of the overriding class, so comparing the types shows who declares it.
    // An override in a class between the base and Plugin counts too. When the name is not
    // accessible the requires test fails and the initial true stands, so the tick is published
    // rather than lost.
    if constexpr (requires { &Plugin::OnUpdateTimer; })
        update = !std::is_same_v<decltype(&Plugin::OnUpdateTimer), Tick>;
    if constexpr (requires { &Plugin::OnControlSurfaceUpdateTimer; })
        worker = !std::is_same_v<decltype(&Plugin::OnControlSurfaceUpdateTimer), Tick>;
    if constexpr (requires { &Plugin::OnUpdateTick; })
        updateIdle = !std::is_same_v<decltype(&Plugin::OnUpdateTick), IdleTick>;
    if constexpr (requires { &Plugin::OnControlSurfaceUpdateTick; })
        workerIdle = !std::is_same_v<decltype(&Plugin::OnControlSurfaceUpdateTick), IdleTick>;
    // Without the mask for a tick its entry in SurfaceSuite() becomes null.
    return ((update || updateIdle) ? kTickOnUpdate : 0u) | ((worker || workerIdle) ? kTickOnWorker : 0u);
}

// Only static members: the module's state lives in function-local statics and in Services(), and
// the state of an instance in the plug-in object. The base class names this struct a friend so
// that Connect and Disconnect can set the private host_.
struct PluginModule {
    // The instance is the plug-in object, and so are the surface and its channel references:
    // the host passes each back unchanged and never looks inside.
    template <typename Ref>
    static ControlSurfacePluginBase* Self(Ref* ref)
    {
        return reinterpret_cast<ControlSurfacePluginBase*>(ref);
    }
    // Counterpart of Self. The parameter is the base pointer on purpose: both casts keep the
    // address as it is, so a reference must be made from a ControlSurfacePluginBase* and not from
    // a pointer to the derived class, whose address may differ under multiple inheritance.
    template <typename Ref>
    static Ref* RefOf(ControlSurfacePluginBase* self)
    {
        return reinterpret_cast<Ref*>(self);
    }

    // Runs the body of an entry and passes its result through. It is noexcept because the caller
    // is on the far side of a C-style function table, where no exception may arrive. The order of
    // the handlers matters: bad_alloc has to come before the catch-all to keep its own code.
    template <typename F>
    static MIRVASDK_Result Guard(F&& body) noexcept
    {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return MIRVASDK_OutOfMemory;
        } catch (...) {
            return MIRVASDK_BadParameter;
        }
    }

    // Creates the plug-in object; null until Enter has stored it. A function-local static gives
    // the header one shared variable without a definition in a source file.
    static PluginFactory& Factory()
    {
        static PluginFactory factory = nullptr;
        return factory;
    }
    // TicksOverridden of the module's class, known before the suites are published.
    static unsigned& Ticks()
    {
        // Both bits are the default, so that a tick is published unless it is known to be left
        // alone.
        static unsigned ticks = kTickOnUpdate | kTickOnWorker;
        return ticks;
    }

    // ---- module functions ----
    static MIRVASDK_Result CreateInstance(MIRVASDK_ControlSurfacePluginInstance** outInstance)
    {
        // The factory runs inside Guard, so a throwing plug-in constructor becomes a result code
        // and *outInstance is left unwritten.
        return Guard([&] {
            if (!outInstance || !Factory())
                return MIRVASDK_BadParameter;
            *outInstance = RefOf<MIRVASDK_ControlSurfacePluginInstance>(Factory()());
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result DeleteInstance(MIRVASDK_ControlSurfacePluginInstance* instance)
    {
        // Deletes through the base pointer, which the virtual destructor of the base allows.
        // OnDisconnect is not called from here; it runs only from Disconnect.
        return Guard([&] {
            delete Self(instance);
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result GetSuiteList(PKSuiteList** outList)
    {
        // The list exists once Enter has succeeded. Every call hands out the same pointer, which
        // the module keeps in Services().
        if (!outList || !Services().suiteList)
            return MIRVASDK_BadParameter;
        *outList = Services().suiteList;
        return MIRVASDK_Success;
    }

    // ---- plug-in suite ----
    using Instance = MIRVASDK_ControlSurfacePluginInstance;
    static MIRVASDK_Result Connect(Instance* i, MIRVASDK_ControlSurfaceHost* host, MIRVASDK_ControlSurface** out)
    {
        // The order is a promise to the plug-in: host_ is set first so that HostRef() and the
        // channel references already work inside OnConnect. The surface given back is the same
        // address as the instance.
        return Guard([&] {
            Self(i)->host_ = host;
            *out = RefOf<MIRVASDK_ControlSurface>(Self(i));
            Self(i)->OnConnect();
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result Disconnect(Instance* i)
    {
        // Mirror image of Connect: the plug-in can still reach the host during OnDisconnect, and
        // IsConnected() turns false only afterwards.
        return Guard([&] {
            Self(i)->OnDisconnect();
            Self(i)->host_ = nullptr;
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result GetPluginID(Instance* i, MIRVASDK_String* out)
    {
        return Guard([&] { return WriteString(Self(i)->GetPluginID(), out); });
    }
    static MIRVASDK_Result GetPluginDisplayString(Instance* i, MIRVASDK_String* out)
    {
        return Guard([&] { return WriteString(Self(i)->GetPluginDisplayString(), out); });
    }
    static MIRVASDK_Result GetSettings(Instance* i, MIRVASDK_String* out)
    {
        return Guard([&] { return WriteString(Self(i)->GetSettings(), out); });
    }
    static MIRVASDK_Result SetSettings(Instance* i, const MIRVASDK_String* settings)
    {
        return Guard([&] {
            Self(i)->SetSettings(ReadString(settings));
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result HasSettingsDialog(Instance* i, MIRVASDK_Boolean* out)
    {
        return Guard([&] {
            *out = Self(i)->HasSettingsDialog() ? MIRVASDK_True : MIRVASDK_False;
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result RunSettingsDialog(Instance* i, MIRVASDK_PlatformWindow* parent, MIRVASDK_Boolean* out)
    {
        return Guard([&] {
            *out = Self(i)->RunSettingsDialog(parent) ? MIRVASDK_True : MIRVASDK_False;
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result Suspend(Instance* i)
    {
        return Guard([&] {
            Self(i)->Suspend();
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result Resume(Instance* i)
    {
        return Guard([&] {
            Self(i)->Resume();
            return MIRVASDK_Success;
        });
    }

    // ---- status suite ----
    static MIRVASDK_Result GetStatusText(Instance* i, MIRVASDK_String* out)
    {
        // The text is fetched once into a local, so the test for empty and the string sent are the
        // same value even if the plug-in's status changes in between.
        return Guard([&] {
            const std::string text = Self(i)->GetStatusText();
            // Nothing to say: no handle is registered.
            return text.empty() ? MIRVASDK_Unimplemented : WriteString(text, out);
        });
    }
    // Like the other suite tables below, this is a function-local static because the suite list is
    // given its address: the table has to outlive the call that publishes it.
    static const MIRVASDK_ControlSurfaceStatusSuite1& StatusSuite()
    {
        static const MIRVASDK_ControlSurfaceStatusSuite1 suite = {GetStatusText};
        return suite;
    }

    // ---- control-surface suite ----
    template <typename Ref>
    static MIRVASDK_Result ChannelRef(MIRVASDK_ControlSurface* surface, Ref** out)
    {
        // One template serves the transport, mixer, marker and command channels, which differ only
        // in the type of the reference. No plug-in code runs here, so there is no Guard.
        if (!out)
            return MIRVASDK_BadParameter;
        *out = RefOf<Ref>(Self(surface));
        return MIRVASDK_Success;
    }
    static MIRVASDK_Result TickAnswer(TickResult result)
    {
        return result == TickResult::kIdle ? MIRVASDK_Idle : MIRVASDK_Success;
    }
    // Calls the form of the tick that can say idle. Its default in the base class calls the void
    // OnUpdateTimer and reports kWorked, so a plug-in that overrides only the void form answers
    // MIRVASDK_Success each time and never lets the host skip ticks.
    static MIRVASDK_Result OnUpdateTimer(MIRVASDK_ControlSurface* surface)
    {
        return Guard([&] { return TickAnswer(Self(surface)->OnUpdateTick()); });
    }
    static MIRVASDK_Result OnControlSurfaceUpdateTimer(MIRVASDK_ControlSurface* surface)
    {
        return Guard([&] { return TickAnswer(Self(surface)->OnControlSurfaceUpdateTick()); });
    }

    // ---- transport, mixer, marker ----
    using Transport = MIRVASDK_ControlSurfaceTransport;
    using Mixer = MIRVASDK_ControlSurfaceMixer;
    using Marker = MIRVASDK_ControlSurfaceMarker;
    using Command = MIRVASDK_ControlSurfaceCommand;
    using U32 = MIRVASDK_U32;
    using Bool = MIRVASDK_Boolean;

// Makes one entry per lamp, with the same name as the method it calls. The comparison with 0 turns
// any nonzero Boolean into true. A setter the plug-in does not override goes on to
// OnTransportState, so one override there can serve all seven lamps.
#define MIRVASDK_KIT_STATE(Name)                                                                                  \
    static MIRVASDK_Result Name(Transport* t, Bool state)                                                         \
    {                                                                                                             \
        return Guard([&] { return Self(t)->Name(state != 0); });                                                  \
    }
    MIRVASDK_KIT_STATE(SetStopState)
    MIRVASDK_KIT_STATE(SetPlayState)
    MIRVASDK_KIT_STATE(SetRecordState)
    MIRVASDK_KIT_STATE(SetRewindState)
    MIRVASDK_KIT_STATE(SetForwardState)
    MIRVASDK_KIT_STATE(SetCycleState)
    MIRVASDK_KIT_STATE(SetPauseState)
#undef MIRVASDK_KIT_STATE
    static MIRVASDK_Result SetTimeDisplay(Transport* t, U32 kind, const MIRVASDK_String* text)
    {
        return Guard([&] { return Self(t)->SetTimeDisplay(kind, ReadString(text)); });
    }

    // The pointer is tested here because the method takes a reference. As in the other mixer,
    // marker and transport entries, the method's own result goes back to the host, so one that is
    // not overridden answers MIRVASDK_Unimplemented.
    static MIRVASDK_Result GetMaxChannelStripCount(Mixer* m, U32* out)
    {
        return Guard([&] { return out ? Self(m)->GetMaxChannelStripCount(*out) : MIRVASDK_BadParameter; });
    }
    static MIRVASDK_Result ChannelConfigChanged(Mixer* m, U32 id, U32 what)
    {
        return Guard([&] { return Self(m)->ChannelConfigChanged(id, what); });
    }
    static MIRVASDK_Result SelectionChanged(Mixer* m)
    {
        return Guard([&] { return Self(m)->SelectionChanged(); });
    }
    static MIRVASDK_Result SetChannelState(Mixer* m, U32 id, U32 state, Bool value)
    {
        return Guard([&] { return Self(m)->SetChannelState(id, state, value != 0); });
    }
    static MIRVASDK_Result SetAutomationMode(Mixer* m, U32 id, U32 mode)
    {
        return Guard([&] { return Self(m)->SetAutomationMode(id, mode); });
    }
    static MIRVASDK_Result SetChannelOffset(Mixer* m, U32 offset)
    {
        return Guard([&] { return Self(m)->SetChannelOffset(offset); });
    }
    static MIRVASDK_Result SetChannelCount(Mixer* m, U32 count)
    {
        return Guard([&] { return Self(m)->SetChannelCount(count); });
    }
    static MIRVASDK_Result SetRudeSoloState(Mixer* m, Bool state)
    {
        return Guard([&] { return Self(m)->SetRudeSoloState(state != 0); });
    }
    static MIRVASDK_Result SetComponentBypass(Mixer* m, U32 id, U32 component, Bool bypass)
    {
        return Guard([&] { return Self(m)->SetComponentBypass(id, component, bypass != 0); });
    }
    static MIRVASDK_Result SetComponentParameter(Mixer* m, U32 id, U32 component, U32 parameter, MIRVASDK_F32 value)
    {
        return Guard([&] { return Self(m)->SetComponentParameter(id, component, parameter, value); });
    }

    static MIRVASDK_Result MarkerChanged(Marker* m, U32 index)
    {
        return Guard([&] { return Self(m)->MarkerChanged(index); });
    }
    static MIRVASDK_Result RebuildMarkers(Marker* m)
    {
        return Guard([&] { return Self(m)->RebuildMarkers(); });
    }

    // ---- command suite ----
    static MIRVASDK_Result GetUserButtonCount(Command* c, U32* out)
    {
        // Unlike the mixer methods, the user-button methods return a plain value or a bool, so the
        // result code is chosen here.
        return Guard([&] {
            if (!out)
                return MIRVASDK_BadParameter;
            *out = Self(c)->GetUserButtonCount();
            return MIRVASDK_Success;
        });
    }
    static MIRVASDK_Result GetUserButtonIDAtIndex(Command* c, U32 index, MIRVASDK_String* out)
    {
        return Guard([&] {
            std::string id;
            // A false from the plug-in, such as for an index past its last button, becomes
            // MIRVASDK_BadParameter before any handle is made.
            if (!Self(c)->GetUserButtonID(index, id))
                return MIRVASDK_BadParameter;
            return WriteString(id, out);
        });
    }
    static MIRVASDK_Result GetUserButtonDisplayName(Command* c, const MIRVASDK_String* buttonID,
                                                    MIRVASDK_String* out)
    {
        return Guard([&] {
            std::string name;
            if (!Self(c)->GetUserButtonDisplayName(ReadString(buttonID), name))
                return MIRVASDK_BadParameter;
            return WriteString(name, out);
        });
    }
    static MIRVASDK_Result SetUserButtonCommand(Command* c, const MIRVASDK_String* buttonID,
                                                const MIRVASDK_String* commandData, const MIRVASDK_String* commandID)
    {
        // The three handles are read into strings before the plug-in is called, so it never
        // handles host strings itself. False, the base class default, is reported as
        // MIRVASDK_BadParameter.
        return Guard([&] {
            return Self(c)->SetUserButtonCommand(ReadString(buttonID), ReadString(commandData), ReadString(commandID))
                       ? MIRVASDK_Success
                       : MIRVASDK_BadParameter;
        });
    }
    static MIRVASDK_Result GetUserButtonCommand(Command* c, const MIRVASDK_String* buttonID, MIRVASDK_String* outData,
                                                MIRVASDK_String* outID)
    {
        // Two strings go out together or not at all. Both pointers are tested before the plug-in
        // is asked, and both texts are complete before the first handle is made.
        return Guard([&] {
            std::string data, id;
            if (!outData || !outID || !Self(c)->GetUserButtonCommand(ReadString(buttonID), data, id))
                return MIRVASDK_BadParameter;
            MIRVASDK_Result result = WriteString(data, outData);
            if (result != MIRVASDK_Success)
                return result;
            // From here on the first handle exists, so a failure of the second has to release it;
            // the host gets an error and would not know to dispose of anything.
            result = WriteString(id, outID);
            if (result != MIRVASDK_Success)
                Services().strings->DisposeString(outData); // nothing reaches the host on failure
            return result;
        });
    }

    // The table is filled by position, so its order has to follow the struct's. The compiler does
    // not notice a swap between entries of the same signature, such as Suspend and Resume, or
    // GetPluginID and GetSettings.
    static const MIRVASDK_ControlSurfacePluginSuite1& PluginSuite()
    {
        static const MIRVASDK_ControlSurfacePluginSuite1 suite = {
            Connect,     Disconnect,        GetPluginID,       GetPluginDisplayString, GetSettings,
            SetSettings, HasSettingsDialog, RunSettingsDialog, Suspend,                Resume};
        return suite;
    }
    static const MIRVASDK_ControlSurfaceSuite1& SurfaceSuite()
    {
        // Built on the first call and fixed from then on, so Ticks() is read just once. With
        // Ticks() at 1, OnUpdateTimer is published and the slot of the worker tick is null; a
        // later change of Ticks() has no effect on the table.
        static const MIRVASDK_ControlSurfaceSuite1 suite = {
            ChannelRef<MIRVASDK_ControlSurfaceTransport>, ChannelRef<MIRVASDK_ControlSurfaceMixer>,
            ChannelRef<MIRVASDK_ControlSurfaceMarker>,
            (Ticks() & kTickOnUpdate) ? OnUpdateTimer : nullptr,
            (Ticks() & kTickOnWorker) ? OnControlSurfaceUpdateTimer : nullptr,
            ChannelRef<MIRVASDK_ControlSurfaceCommand>};
        return suite;
    }
    static const MIRVASDK_ControlSurfaceTransportSuite1& TransportSuite()
    {
        // The seven lamp entries share one signature, so a wrong order compiles and lights the
        // wrong lamp.
        static const MIRVASDK_ControlSurfaceTransportSuite1 suite = {
            SetStopState,    SetPlayState,  SetRecordState, SetRewindState,
            SetForwardState, SetCycleState, SetPauseState,  SetTimeDisplay};
        return suite;
    }
    static const MIRVASDK_ControlSurfaceMixerSuite1& MixerSuite()
    {
        static const MIRVASDK_ControlSurfaceMixerSuite1 suite = {
            GetMaxChannelStripCount, ChannelConfigChanged, SelectionChanged, SetChannelState,
            SetAutomationMode,       SetChannelOffset,     SetChannelCount,  SetRudeSoloState,
            SetComponentBypass,      SetComponentParameter};
        return suite;
    }
    static const MIRVASDK_ControlSurfaceMarkerSuite1& MarkerSuite()
    {
        static const MIRVASDK_ControlSurfaceMarkerSuite1 suite = {MarkerChanged, RebuildMarkers};
        return suite;
    }
    static const MIRVASDK_ControlSurfaceCommandSuite1& CommandSuite()
    {
        static const MIRVASDK_ControlSurfaceCommandSuite1 suite = {GetUserButtonCount, GetUserButtonIDAtIndex,
                                                                   GetUserButtonDisplayName, SetUserButtonCommand,
                                                                   GetUserButtonCommand};
        return suite;
    }

    // What "EntryPoint" does: binds the broker, publishes the suites once (the module is never
    // unmapped, so the list serves every later load) and fills the function table.
    static MIRVASDK_Result Enter(const PKBasicSuite* basicSuite, MIRVASDK_U32 hostID,
                                 MIRVASDK_ControlSurfacePluginFuncs* outFuncs, PluginFactory factory,
                                 unsigned ticks = kTickOnUpdate | kTickOnWorker) noexcept
    {
        if (!basicSuite || !outFuncs || !factory)
            return MIRVASDK_BadParameter;
        // Has to come before the suites are added below, because SurfaceSuite() reads the flags
        // when its table is first built.
        Ticks() = ticks;
        HostServices& services = Services();
        // Refreshed at each entry, while the suites suite and the suite list are kept from the
        // first one that succeeded.
        services.basicSuite = basicSuite;
        services.hostID = hostID;
        if (!services.suitesSuite) {
            const void* table = nullptr;
            if (basicSuite->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table) != PK_Success || !table)
                return MIRVASDK_BadParameter;
            services.suitesSuite = static_cast<const PKSuitesSuite2*>(table);
        }
        // A failure above or in here leaves suiteList null, so a later entry tries again.
        if (!services.suiteList) {
            PKSuiteList* list = nullptr;
            if (services.suitesSuite->AllocateSuiteList(&list) != PK_Success || !list)
                return MIRVASDK_OutOfMemory;
            const auto add = [&](const char* name, const void* table) {
                services.suitesSuite->AddSuite(list, nullptr, name, MIRVASDK_SuiteVersionMajor,
                                               MIRVASDK_SuiteVersionMinor, table, nullptr);
            };
            add(kMIRVASDK_ControlSurfacePluginSuite, &PluginSuite());
            add(kMIRVASDK_ControlSurfaceSuite, &SurfaceSuite());
            add(kMIRVASDK_ControlSurfaceMixerSuite, &MixerSuite());
            add(kMIRVASDK_ControlSurfaceTransportSuite, &TransportSuite());
            add(kMIRVASDK_ControlSurfaceMarkerSuite, &MarkerSuite());
            add(kMIRVASDK_ControlSurfaceCommandSuite, &CommandSuite());
            add(kMIRVASDK_ControlSurfaceStatusSuite, &StatusSuite());
            // Stored only after all seven suites were added, so that GetSuiteList does not hand
            // out a half-filled list.
            services.suiteList = list;
        }
        // Host() repeats this call at each use, so a suite the host publishes later is still
        // picked up.
        services.AcquireHostSuites();
        // CreateInstance refuses to work until this is set. The factory is replaced at every
        // entry, even when the suite list is reused.
        Factory() = factory;
        // Null because the module has no start or stop step of its own: Enter does the setup, and
        // the rest belongs to the instances.
        outFuncs->Startup = nullptr;
        outFuncs->Shutdown = nullptr;
        outFuncs->CreateInstance = CreateInstance;
        outFuncs->DeleteInstance = DeleteInstance;
        outFuncs->GetSuiteList = GetSuiteList;
        return MIRVASDK_Success;
    }
};

} // namespace mirvasdk::kit

// Exports "EntryPoint" for a plug-in class derived from mirvasdk::kit::ControlSurfacePluginBase
// with a default constructor. Use once per module, at namespace scope.
#define MIRVASDK_KIT_EXPORT_PLUGIN(PluginClass)                                                                     \
    MIRVASDK_EXPORT_ENTRYPOINT MIRVASDK_Result EntryPoint(const PKBasicSuite* basicSuite, MIRVASDK_I32,            \
                                                          MIRVASDK_I32, MIRVASDK_U32 hostID,                       \
                                                          MIRVASDK_ControlSurfacePluginFuncs* outFuncs)            \
    {                                                                                                              \
        return ::mirvasdk::kit::PluginModule::Enter(                                                               \
            basicSuite, hostID, outFuncs,                                                                          \
            []() -> ::mirvasdk::kit::ControlSurfacePluginBase* { return new PluginClass(); },                      \
            ::mirvasdk::kit::TicksOverridden<PluginClass>());                                                      \
    }
