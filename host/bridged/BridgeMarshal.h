#pragma once

// Turns suite entries into messages and back, for the bridge between the host and a plug-in
// process. Both sides share this code so that they agree on every byte. A side supplies a
// policy that says how its object references cross:
//   struct Policy {
//       using Context = ...;
//       struct Target { BridgeChannel* channel; std::uint64_t value; Context* context; };
//       template <class Ref> static bool Resolve(Ref self, Target& out, Holder& keep); // caller
//       template <class Ref> static Ref Unwrap(std::uint64_t value, Context*);          // caller: out refs
//       template <class Ref> static Ref Decode(std::uint64_t value, Context*, bool& ok); // server
//       template <class Ref> static std::uint64_t Encode(Ref value, Context*);         // server: out refs
//       static bool Exchange(const Target&, std::uint32_t op, const WireWriter& args,
//                            std::vector<std::uint8_t>& reply);                 // caller: one answered call
//   };

#include "BridgeChannel.h"
#include "BridgeWire.h"

#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK.h>
#include <zorcore/ImmutableString.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace zorcontrolsurfacehost::bridge {

// Message numbers: suite in the high bits, entry index (from 0) in the low byte.
constexpr std::uint32_t Op(std::uint32_t suite, std::uint32_t entry)
{
    return (suite << 8) | entry;
}

enum Suite : std::uint32_t {
    kModuleOps = 1, // the plug-in object's own calls (load, connect, settings...)
    kSurfaceSuite = 2,
    kTransportSuite = 3,
    kMixerSuite = 4,
    kMarkerSuite = 5,
    kCommandSuite = 6,
    kHostSuite = 16,
    kHostTransportSuite = 17,
    kHostMixerSuite = 18,
    kHostCommandSuite = 19,
    kHostMarkerSuite = 20,
    kHostBatch = 21, // several host calls in one message (see HostCallBatcher)
};

// The batch message: a count, then per call its op and its message; the answer holds the
// answers in the same order, each as the single call would have had it.
constexpr std::uint32_t kHostBatchOp = Op(kHostBatch, 0);

// Host suite entries that only read (Get..., Has..., Is...): answering them a little early
// changes nothing the plug-in can tell.
constexpr bool IsHostQuery(std::uint32_t op)
{
    const std::uint32_t suite = op >> 8, entry = op & 0xFF;
    switch (suite) {
    case kHostSuite:
        return true; // the four reference getters
    case kHostTransportSuite:
        return entry >= 16; // GetTimeDisplayString .. GetSoloState
    case kHostMixerSuite:
        // Get/Has/Is entries by position (from 0): the mixer suite mixes setters and getters.
        return entry == 1 || entry == 2 || entry == 3 || entry == 4 || entry == 5 || entry == 7 || entry == 8 ||
               entry == 10 || entry == 15 || entry == 16 || entry == 17 || entry == 18 || entry == 19 ||
               entry == 20 || entry == 21 || entry == 23 || entry == 24 || entry == 25 || entry == 26 ||
               entry == 28 || entry == 33 || entry == 35 || entry == 37;
    case kHostCommandSuite:
        return entry == 1 || entry == 2;
    case kHostMarkerSuite:
        return entry == 0 || entry == 1;
    default:
        return false;
    }
}

// The surface suite's two ticks (OnUpdateTimer, OnControlSurfaceUpdateTimer: entries 3 and 4).
// Their messages carry, after the surface reference, the host's answers to the queries the
// tick of that kind asked last time (see TickPrefetch), and their answers what to prefetch next.
constexpr std::uint32_t kTickOps[] = {Op(kSurfaceSuite, 3), Op(kSurfaceSuite, 4)};

constexpr bool IsTick(std::uint32_t op)
{
    return op == kTickOps[0] || op == kTickOps[1];
}

enum ModuleOp : std::uint32_t {
    kLoad = Op(kModuleOps, 0),
    kGetSettings = Op(kModuleOps, 1),
    kSetSettings = Op(kModuleOps, 2),
    kHasSettingsDialog = Op(kModuleOps, 3),
    kRunSettingsDialog = Op(kModuleOps, 4),
    kSuspend = Op(kModuleOps, 5),
    kResume = Op(kModuleOps, 6),
    kConnect = Op(kModuleOps, 7),
    kDisconnect = Op(kModuleOps, 8),
    kUnload = Op(kModuleOps, 9),
    kGetPluginID = Op(kModuleOps, 10),
    kGetPluginDisplayString = Op(kModuleOps, 11),
    kGetStatusText = Op(kModuleOps, 12), // the optional status suite's text; empty when it has none
};

// What a failed call (the other side gone, refused or too slow) returns: no value delivered.
constexpr MIRVASDK_Result kCallFailed = MIRVASDK_Unimplemented;

#define ZOR_ENTRY_INDEX(Table, name) static_cast<std::uint32_t>(offsetof(Table, name) / sizeof(MIRVASDK_AnyFunction))

// ---- entry lists, in table order ----

#define ZOR_SURFACE_ENTRIES(X)                                                                                       \
    X(GetTransportRef) X(GetMixerRef) X(GetMarkerRef) X(OnUpdateTimer) X(OnControlSurfaceUpdateTimer) X(GetCommandRef)
#define ZOR_TRANSPORT_ENTRIES(X)                                                                                     \
    X(SetStopState) X(SetPlayState) X(SetRecordState) X(SetRewindState) X(SetForwardState) X(SetCycleState)            \
    X(SetPauseState) X(SetTimeDisplay)
#define ZOR_MIXER_ENTRIES(X)                                                                                         \
    X(GetMaxChannelStripCount) X(ChannelConfigChanged) X(SelectionChanged) X(SetChannelState) X(SetAutomationMode)     \
    X(SetChannelOffset) X(SetChannelCount) X(SetRudeSoloState) X(SetComponentBypass) X(SetComponentParameter)
#define ZOR_MARKER_ENTRIES(X) X(MarkerChanged) X(RebuildMarkers)
#define ZOR_COMMAND_ENTRIES(X)                                                                                       \
    X(GetUserButtonCount) X(GetUserButtonIDAtIndex) X(GetUserButtonDisplayName) X(SetUserButtonCommand)                \
    X(GetUserButtonCommand)

#define ZOR_HOST_ENTRIES(X) X(GetCommandRef) X(GetMarkerRef) X(GetMixerRef) X(GetTransportRef)
#define ZOR_HOST_TRANSPORT_ENTRIES(X)                                                                                \
    X(BeginRewind) X(EndRewind) X(BeginForward) X(EndForward) X(Stop) X(Play) X(Record) X(Pause) X(ToggleCycle)        \
    X(GotoPrevious) X(GotoNext) X(GotoStart) X(ShuttleLeft) X(ShuttleStop) X(ShuttleRight) X(JogDial)                  \
    X(GetTimeDisplayString) X(GetRecordState) X(GetStopState) X(GetPlayState) X(GetSoloState)
// GetChannelMeterValues fills an array; it has an entry of its own (below), not the generic one.
#define ZOR_HOST_MIXER_ENTRIES_BEFORE_METERS(X)                                                                      \
    X(SetClipMixerMode) X(GetClipMixerMode) X(GetChannelCount) X(GetChannelIDForIndex) X(GetChannelIndexForID)         \
    X(GetMasterChannelID) X(SetChannelState) X(GetChannelState) X(GetChannelFlags) X(SetSelectedChannelID)             \
    X(GetSelectedChannelID) X(SelectNextChannel) X(SelectPreviousChannel) X(AddChannelOffset) X(SetChannelFader)       \
    X(GetChannelFader) X(GetChannelNumChannels)
#define ZOR_HOST_MIXER_ENTRIES_AFTER_METERS(X)                                                                       \
    X(GetChannelPanType) X(GetChannelName) X(HasComponent) X(GetComponentName) X(SetComponentBypass)                   \
    X(GetComponentBypass) X(GetComponentParameterCount) X(GetComponentParameterName)                                  \
    X(GetComponentParameterDisplay) X(SetComponentParameterValue) X(GetComponentParameterValue)                       \
    X(ComponentParameterTouched) X(ListenToComponentParameterChanges) X(SpinComponentParameterValue)                  \
    X(ShowComponentUI) X(IsComponentUIShown) X(SetAutomationMode) X(GetAutomationMode) X(SetTrackControlsMode)        \
    X(GetTrackControlsMode)
#define ZOR_HOST_COMMAND_ENTRIES(X) X(Navigate) X(GetCommandCount) X(GetCommand) X(ExecuteCommand)
#define ZOR_HOST_MARKER_ENTRIES(X) X(GetMarkerCount) X(GetMarkerName) X(GotoMarker)

static_assert(kTickOps[0] == Op(kSurfaceSuite, ZOR_ENTRY_INDEX(MIRVASDK_ControlSurfaceSuite1, OnUpdateTimer)) &&
              kTickOps[1] ==
                  Op(kSurfaceSuite, ZOR_ENTRY_INDEX(MIRVASDK_ControlSurfaceSuite1, OnControlSurfaceUpdateTimer)));

// Meter values one call carries at most (16 MB each way, well inside a message); a count past
// it is refused with MIRVASDK_BadParameter before anything is called.
constexpr MIRVASDK_U32 kMaxMeterValues = 1u << 22;

// ---- argument kinds ----

template <typename T>
constexpr bool kIsScalar = std::is_arithmetic_v<T>;
template <typename T>
constexpr bool kIsScalarOut = std::is_pointer_v<T> && std::is_arithmetic_v<std::remove_pointer_t<T>> &&
                              !std::is_const_v<std::remove_pointer_t<T>>;
template <typename T>
constexpr bool kIsInString = std::is_same_v<T, const MIRVASDK_String*>;
template <typename T>
constexpr bool kIsOutString = std::is_same_v<T, MIRVASDK_String*>;
template <typename T>
constexpr bool kIsOutRef = std::is_pointer_v<T> && std::is_pointer_v<std::remove_pointer_t<T>> &&
                           std::is_class_v<std::remove_pointer_t<std::remove_pointer_t<T>>>;

template <typename S>
void PutScalar(WireWriter& out, S value)
{
    out.Raw(&value, sizeof value);
}

template <typename S>
S TakeScalar(WireReader& in)
{
    if constexpr (sizeof(S) == 1)
        return static_cast<S>(in.U8());
    else if constexpr (std::is_same_v<S, float>)
        return in.F32();
    else if constexpr (std::is_signed_v<S>)
        return static_cast<S>(in.I32());
    else
        return static_cast<S>(in.U32());
}

inline void PutText(WireWriter& out, const zorcore::ImmutableString& text)
{
    out.Text(std::string_view(text.c_str(), text.size()));
}

// An in handle: 0 null, 1 registered (its text follows), 2 not registered.
inline void PutInString(WireWriter& out, const MIRVASDK_String* handle)
{
    if (!handle) {
        out.U8(0);
        return;
    }
    zorcore::ImmutableString text;
    if (StringSuite::Find(*handle, text)) {
        out.U8(1);
        PutText(out, text);
    } else {
        out.U8(2);
    }
}

// The caller's side of one argument: what goes out before the call, what comes back after.
template <typename Policy, typename T>
void PutArg(WireWriter& out, T value)
{
    if constexpr (kIsScalar<T>) {
        PutScalar(out, value);
    } else if constexpr (kIsInString<T>) {
        PutInString(out, value);
    } else if constexpr (kIsOutString<T> || kIsOutRef<T>) {
        out.U8(value ? 1 : 0);
    } else if constexpr (kIsScalarOut<T>) {
        out.U8(value ? 1 : 0);
        PutScalar(out, value ? *value : std::remove_pointer_t<T>{});
    } else {
        static_assert(sizeof(T) == 0, "an argument kind the bridge does not carry");
    }
}

// What an out reference holds on the serving side before the call: a value no entry writes, so
// that the answer says whether the entry wrote one (null included) or left it alone.
template <typename Ref>
Ref UnwrittenRef()
{
    static char marker;
    return reinterpret_cast<Ref>(&marker);
}

template <typename Policy, typename T>
void GetArg(WireReader& in, T value, typename Policy::Context* context)
{
    if constexpr (kIsOutString<T>) {
        if (in.U8() == 1) {
            const std::string text = in.Text();
            if (value && in.Ok())
                StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(std::string_view(text)), *value);
        }
    } else if constexpr (kIsScalarOut<T>) {
        const auto result = TakeScalar<std::remove_pointer_t<T>>(in);
        if (value && in.Ok())
            *value = result;
    } else if constexpr (kIsOutRef<T>) {
        const bool written = in.U8() == 1;
        const std::uint64_t ref = in.U64();
        if (value && written && in.Ok())
            *value = ref ? Policy::template Unwrap<std::remove_pointer_t<T>>(ref, context) : nullptr;
    }
}

// The serving side of one argument: read, passed to the real entry, answered.
template <typename Policy, typename T, typename = void>
struct Slot;

template <typename Policy, typename T>
struct Slot<Policy, T, std::enable_if_t<kIsScalar<T>>> {
    T value{};
    void Read(WireReader& in, typename Policy::Context*) { value = TakeScalar<T>(in); }
    T Pass() { return value; }
    void Answer(WireWriter&, MIRVASDK_Result, typename Policy::Context*) {}
};

template <typename Policy, typename T>
struct Slot<Policy, T, std::enable_if_t<kIsScalarOut<T>>> {
    bool present = false;
    std::remove_pointer_t<T> value{};
    void Read(WireReader& in, typename Policy::Context*)
    {
        present = in.U8() == 1;
        value = TakeScalar<std::remove_pointer_t<T>>(in);
    }
    // The caller's value goes in and whatever the entry left comes back; a null pointer stays null.
    T Pass() { return present ? &value : nullptr; }
    void Answer(WireWriter& out, MIRVASDK_Result, typename Policy::Context*) { PutScalar(out, value); }
};

template <typename Policy>
struct Slot<Policy, const MIRVASDK_String*> {
    std::uint8_t kind = 0;
    MIRVASDK_String handle{};
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot()
    {
        if (kind == 1)
            StringSuite::Deallocate(handle);
    }
    void Read(WireReader& in, typename Policy::Context*)
    {
        kind = in.U8();
        if (kind == 1) {
            const std::string text = in.Text();
            StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(std::string_view(text)), handle);
        }
    }
    // Kind 2 passes 16 bytes the registry never wrote: not found, as on the other side.
    const MIRVASDK_String* Pass() { return kind == 0 ? nullptr : &handle; }
    void Answer(WireWriter&, MIRVASDK_Result, typename Policy::Context*) {}
};

template <typename Policy>
struct Slot<Policy, MIRVASDK_String*> {
    bool present = false;
    MIRVASDK_String handle{};
    void Read(WireReader& in, typename Policy::Context*) { present = in.U8() == 1; }
    MIRVASDK_String* Pass() { return present ? &handle : nullptr; }
    void Answer(WireWriter& out, MIRVASDK_Result result, typename Policy::Context*)
    {
        zorcore::ImmutableString text;
        if (present && result == MIRVASDK_Success && StringSuite::FindAndDeallocate(handle, text)) {
            out.U8(1);
            PutText(out, text);
        } else {
            out.U8(0);
        }
    }
};

template <typename Policy, typename T>
struct Slot<Policy, T, std::enable_if_t<kIsOutRef<T>>> {
    using Ref = std::remove_pointer_t<T>;
    bool present = false;
    Ref ref = UnwrittenRef<Ref>();
    void Read(WireReader& in, typename Policy::Context*) { present = in.U8() == 1; }
    T Pass() { return present ? &ref : nullptr; }
    // Written back when the entry wrote it, null included, whatever the result.
    void Answer(WireWriter& out, MIRVASDK_Result, typename Policy::Context* context)
    {
        const bool written = present && ref != UnwrittenRef<Ref>();
        out.U8(written ? 1 : 0);
        out.U64(written && ref ? Policy::Encode(ref, context) : 0);
    }
};

// ---- one entry ----

template <typename Policy, std::uint32_t OpCode, typename Fn>
struct Proxy;

template <typename Policy, std::uint32_t OpCode, typename Self, typename... A>
struct Proxy<Policy, OpCode, MIRVASDK_Result (*)(Self, A...)> {
    static MIRVASDK_Result Call(Self self, A... args)
    {
        typename Policy::Target target;
        typename Policy::Holder keep;
        if (!Policy::Resolve(self, target, keep))
            return kCallFailed;
        WireWriter out;
        out.U64(target.value);
        (PutArg<Policy, A>(out, args), ...);
        std::vector<std::uint8_t> reply;
        if (!Policy::Exchange(target, OpCode, out, reply))
            return kCallFailed;
        WireReader in(reply);
        if (in.U8() != 1)
            return kCallFailed;
        const MIRVASDK_Result result = in.I32();
        (GetArg<Policy, A>(in, args, target.context), ...);
        return in.Ok() ? result : kCallFailed;
    }
};

template <typename Policy, typename Fn>
struct Server;

template <typename Policy, typename Self, typename... A>
struct Server<Policy, MIRVASDK_Result (*)(Self, A...)> {
    static void Run(MIRVASDK_Result (*entry)(Self, A...), WireReader& in, WireWriter& out,
                    typename Policy::Context* context)
    {
        bool known = true;
        Self self = Policy::template Decode<Self>(in.U64(), context, known);
        std::tuple<Slot<Policy, A>...> slots;
        std::apply([&](auto&... slot) { (slot.Read(in, context), ...); }, slots);
        if (!in.Ok())
            throw std::invalid_argument("malformed call");
        MIRVASDK_Result result = MIRVASDK_Unimplemented;
        if (!known)
            result = MIRVASDK_BadParameter; // a reference this side never handed out
        else if (entry)
            result = std::apply([&](auto&... slot) { return entry(self, slot.Pass()...); }, slots);
        out.I32(result);
        std::apply([&](auto&... slot) { (slot.Answer(out, result, context), ...); }, slots);
    }
};

template <typename Policy, typename Table, auto Member>
void ServeEntry(const Table* table, WireReader& in, WireWriter& out, typename Policy::Context* context)
{
    using Fn = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Table&>().*Member)>>;
    Server<Policy, Fn>::Run(table ? table->*Member : nullptr, in, out, context);
}

// ---- the meter array ----

// The caller's array crosses both ways: the entry finds what the caller had there and the
// caller gets back what the entry left, also on a failure, as in process. A null array stays
// null, and a count of 0 with an array passes an array.
template <typename Policy>
MIRVASDK_Result ProxyMeterValues(MIRVASDK_ControlSurfaceHostMixer* self, MIRVASDK_U32 channelID, MIRVASDK_U32 count,
                                 MIRVASDK_F32* outValues)
{
    typename Policy::Target target;
    typename Policy::Holder keep;
    if (!Policy::Resolve(self, target, keep))
        return kCallFailed;
    if (count > kMaxMeterValues)
        return MIRVASDK_BadParameter;
    constexpr std::uint32_t kOp =
        Op(kHostMixerSuite, ZOR_ENTRY_INDEX(MIRVASDK_ControlSurfaceHostMixerSuite1, GetChannelMeterValues));
    WireWriter out;
    out.U64(target.value);
    out.U32(channelID);
    out.U32(count);
    out.U8(outValues ? 1 : 0);
    if (outValues)
        out.Raw(outValues, sizeof(MIRVASDK_F32) * count);
    std::vector<std::uint8_t> reply;
    if (!Policy::Exchange(target, kOp, out, reply))
        return kCallFailed;
    WireReader in(reply);
    if (in.U8() != 1)
        return kCallFailed;
    const MIRVASDK_Result result = in.I32();
    if (outValues) {
        if (in.Remaining() != sizeof(MIRVASDK_F32) * count)
            return kCallFailed;
        for (MIRVASDK_U32 i = 0; i < count; ++i)
            outValues[i] = in.F32();
    }
    return in.Ok() ? result : kCallFailed;
}

template <typename Policy>
void ServeMeterValues(const MIRVASDK_ControlSurfaceHostMixerSuite1* table, WireReader& in, WireWriter& out,
                      typename Policy::Context* context)
{
    bool known = true;
    auto* self = Policy::template Decode<MIRVASDK_ControlSurfaceHostMixer*>(in.U64(), context, known);
    const MIRVASDK_U32 channelID = in.U32();
    const MIRVASDK_U32 count = in.U32();
    const bool present = in.U8() == 1;
    if (!in.Ok() || count > kMaxMeterValues || (present && in.Remaining() != sizeof(MIRVASDK_F32) * count))
        throw std::invalid_argument("malformed call");
    // One more than asked for, so that a count of 0 still has an address to pass.
    std::vector<MIRVASDK_F32> values(present ? count + 1 : 0);
    for (MIRVASDK_U32 i = 0; present && i < count; ++i)
        values[i] = in.F32();
    MIRVASDK_Result result = MIRVASDK_Unimplemented;
    if (!known)
        result = MIRVASDK_BadParameter;
    else if (table && table->GetChannelMeterValues)
        result = table->GetChannelMeterValues(self, channelID, count, present ? values.data() : nullptr);
    out.I32(result);
    if (present)
        out.Raw(values.data(), sizeof(MIRVASDK_F32) * count);
}

// ---- whole tables ----

#define ZOR_PROXY_FIELD(name) .name = &Proxy<Policy, Op(kSuiteNumber, ZOR_ENTRY_INDEX(Table, name)), decltype(Table::name)>::Call,
#define ZOR_SERVE_CASE(name)                                                                                         \
    case Op(kSuiteNumber, ZOR_ENTRY_INDEX(Table, name)):                                                             \
        ServeEntry<Policy, Table, &Table::name>(table, in, out, context);                                            \
        return true;

#define ZOR_DEFINE_SUITE_BRIDGE(Func, TableType, SuiteNumber, ENTRIES)                                               \
    template <typename Policy>                                                                                       \
    const TableType& Func##Proxies()                                                                                 \
    {                                                                                                                \
        using Table = TableType;                                                                                     \
        constexpr std::uint32_t kSuiteNumber = SuiteNumber;                                                          \
        static const Table table = {ENTRIES(ZOR_PROXY_FIELD)};                                                       \
        return table;                                                                                                \
    }                                                                                                                \
    template <typename Policy>                                                                                       \
    bool Func##Serve(const TableType* table, std::uint32_t op, WireReader& in, WireWriter& out,                      \
                     typename Policy::Context* context)                                                              \
    {                                                                                                                \
        using Table = TableType;                                                                                     \
        constexpr std::uint32_t kSuiteNumber = SuiteNumber;                                                          \
        switch (op) {                                                                                                \
            ENTRIES(ZOR_SERVE_CASE)                                                                                  \
        default:                                                                                                     \
            return false;                                                                                            \
        }                                                                                                            \
    }

ZOR_DEFINE_SUITE_BRIDGE(Surface, MIRVASDK_ControlSurfaceSuite1, kSurfaceSuite, ZOR_SURFACE_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(Transport, MIRVASDK_ControlSurfaceTransportSuite1, kTransportSuite, ZOR_TRANSPORT_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(Mixer, MIRVASDK_ControlSurfaceMixerSuite1, kMixerSuite, ZOR_MIXER_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(Marker, MIRVASDK_ControlSurfaceMarkerSuite1, kMarkerSuite, ZOR_MARKER_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(Command, MIRVASDK_ControlSurfaceCommandSuite1, kCommandSuite, ZOR_COMMAND_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(Host, MIRVASDK_ControlSurfaceHostSuite1, kHostSuite, ZOR_HOST_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(HostTransport, MIRVASDK_ControlSurfaceHostTransportSuite1, kHostTransportSuite,
                        ZOR_HOST_TRANSPORT_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(HostCommand, MIRVASDK_ControlSurfaceHostCommandSuite1, kHostCommandSuite,
                        ZOR_HOST_COMMAND_ENTRIES)
ZOR_DEFINE_SUITE_BRIDGE(HostMarker, MIRVASDK_ControlSurfaceHostMarkerSuite1, kHostMarkerSuite,
                        ZOR_HOST_MARKER_ENTRIES)

template <typename Policy>
const MIRVASDK_ControlSurfaceHostMixerSuite1& HostMixerProxies()
{
    using Table = MIRVASDK_ControlSurfaceHostMixerSuite1;
    constexpr std::uint32_t kSuiteNumber = kHostMixerSuite;
    static const Table table = {ZOR_HOST_MIXER_ENTRIES_BEFORE_METERS(ZOR_PROXY_FIELD).GetChannelMeterValues =
                                    &ProxyMeterValues<Policy>,
                                ZOR_HOST_MIXER_ENTRIES_AFTER_METERS(ZOR_PROXY_FIELD)};
    return table;
}

template <typename Policy>
bool HostMixerServe(const MIRVASDK_ControlSurfaceHostMixerSuite1* table, std::uint32_t op, WireReader& in,
                    WireWriter& out, typename Policy::Context* context)
{
    using Table = MIRVASDK_ControlSurfaceHostMixerSuite1;
    constexpr std::uint32_t kSuiteNumber = kHostMixerSuite;
    switch (op) {
        ZOR_HOST_MIXER_ENTRIES_BEFORE_METERS(ZOR_SERVE_CASE)
        ZOR_HOST_MIXER_ENTRIES_AFTER_METERS(ZOR_SERVE_CASE)
    case Op(kSuiteNumber, ZOR_ENTRY_INDEX(Table, GetChannelMeterValues)):
        ServeMeterValues<Policy>(table, in, out, context);
        return true;
    default:
        return false;
    }
}

// Which entries of a table are set, one bit per entry (tables here have at most 64).
template <typename Table>
std::uint64_t PresentEntries(const Table* table)
{
    std::uint64_t mask = 0;
    if (!table)
        return mask;
    MIRVASDK_AnyFunction entries[MIRVASDK_SUITE_ENTRIES(Table)];
    static_assert(sizeof entries == sizeof(Table));
    std::memcpy(entries, table, sizeof entries);
    for (std::size_t i = 0; i < MIRVASDK_SUITE_ENTRIES(Table); ++i)
        if (entries[i])
            mask |= std::uint64_t{1} << i;
    return mask;
}

// A copy of the proxy table with the entries the plug-in left null cleared, so that the host
// sees the same holes as in process.
template <typename Table>
Table MaskedTable(const Table& proxies, std::uint64_t mask)
{
    MIRVASDK_AnyFunction entries[MIRVASDK_SUITE_ENTRIES(Table)];
    std::memcpy(entries, &proxies, sizeof entries);
    for (std::size_t i = 0; i < MIRVASDK_SUITE_ENTRIES(Table); ++i)
        if (!(mask & (std::uint64_t{1} << i)))
            entries[i] = nullptr;
    Table table;
    std::memcpy(&table, entries, sizeof table);
    return table;
}

} // namespace zorcontrolsurfacehost::bridge
