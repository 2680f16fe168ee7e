#include <zorcontrolsurfacehost/PluginCommandWrapper.h>
#include <zorcontrolsurfacehost/PluginLimits.h>
#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>
#include <zorcontrolsurfacehost/PluginMixerWrapper.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>
#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
namespace SS = zorcontrolsurfacehost::StringSuite;
using zorcore::UString;

namespace {

// A small plug-in that records each call as "Entry(arg,arg,...)", reads in handles through
// the string suite during the call, as a real plug-in must, and answers what the test set.
struct FakePlugin {
    std::vector<std::string> calls;
    MIRVASDK_Result result = MIRVASDK_Success;
    MIRVASDK_U32 count = 0;
    int outHandlesWritten = 2;               // how many out handles a successful call fills
    const char* outTexts[2] = {"out1", "out2"};
    MIRVASDK_U32 inHandleSize16 = 0;          // UTF-16 size of the last in handle read
};
FakePlugin plugin;

const MIRVASDK_StringSuite1& Strings()
{
    return *SS::GetStringSuiteTable();
}

std::string Read(const MIRVASDK_String* handle)
{
    if (!handle)
        return "<null>";
    MIRVASDK_U32 length = 0;
    if (Strings().CopyToUTF8String(handle, nullptr, &length) != MIRVASDK_StringBufferTooSmall)
        return "<not registered>";
    std::string text(length, '\0');
    Strings().CopyToUTF8String(handle, reinterpret_cast<MIRVASDK_U8*>(text.data()), &length);
    text.resize(length - 1);
    MIRVASDK_U32 units = 0;
    Strings().CopyToUTF16String(handle, nullptr, &units);
    plugin.inHandleSize16 = units;
    return "'" + text + "'";
}

std::string Bits(MIRVASDK_F32 v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return "f" + std::to_string(bits);
}

template <typename... T>
MIRVASDK_Result Record(const char* entry, const T&... args)
{
    std::string call = std::string(entry) + "(";
    ((call += args + ","), ...);
    plugin.calls.push_back(call + ")");
    return plugin.result;
}

std::string N(unsigned v) { return std::to_string(v); }

void WriteOut(MIRVASDK_String* out, int index)
{
    if (out && plugin.result == MIRVASDK_Success && index < plugin.outHandlesWritten) {
        ASSERT_EQ(Strings().AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(plugin.outTexts[index]), out),
                  MIRVASDK_Success);
    }
}

auto* const kTransportObject = reinterpret_cast<MIRVASDK_ControlSurfaceTransport*>(0x7001);
auto* const kMixerObject = reinterpret_cast<MIRVASDK_ControlSurfaceMixer*>(0x7002);
auto* const kMarkerObject = reinterpret_cast<MIRVASDK_ControlSurfaceMarker*>(0x7003);
auto* const kCommandObject = reinterpret_cast<MIRVASDK_ControlSurfaceCommand*>(0x7004);

template <typename Object>
std::string Obj(Object* object)
{
    return "@" + std::to_string(reinterpret_cast<std::uintptr_t>(object));
}

const MIRVASDK_ControlSurfaceTransportSuite1 kTransportSuite = {
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetStopState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetPlayState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetRecordState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetRewindState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetForwardState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetCycleState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_Boolean v) { return Record("SetPauseState", Obj(t), N(v)); },
    [](MIRVASDK_ControlSurfaceTransport* t, MIRVASDK_U32 kind, const MIRVASDK_String* text) {
        return Record("SetTimeDisplay", Obj(t), N(kind), Read(text));
    },
};

const MIRVASDK_ControlSurfaceMixerSuite1 kMixerSuite = {
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32* out) {
        *out = plugin.count; // written even when failing: the wrapper must not believe it
        return Record("GetMaxChannelStripCount", Obj(m));
    },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a, MIRVASDK_U32 b) {
        return Record("ChannelConfigChanged", Obj(m), N(a), N(b));
    },
    [](MIRVASDK_ControlSurfaceMixer* m) { return Record("SelectionChanged", Obj(m)); },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a, MIRVASDK_U32 b, MIRVASDK_Boolean v) {
        return Record("SetChannelState", Obj(m), N(a), N(b), N(v));
    },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a, MIRVASDK_U32 b) {
        return Record("SetAutomationMode", Obj(m), N(a), N(b));
    },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a) { return Record("SetChannelOffset", Obj(m), N(a)); },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a) { return Record("SetChannelCount", Obj(m), N(a)); },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_Boolean v) { return Record("SetRudeSoloState", Obj(m), N(v)); },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a, MIRVASDK_U32 b, MIRVASDK_Boolean v) {
        return Record("SetComponentBypass", Obj(m), N(a), N(b), N(v));
    },
    [](MIRVASDK_ControlSurfaceMixer* m, MIRVASDK_U32 a, MIRVASDK_U32 b, MIRVASDK_U32 c, MIRVASDK_F32 v) {
        return Record("SetComponentParameter", Obj(m), N(a), N(b), N(c), Bits(v));
    },
};

const MIRVASDK_ControlSurfaceMarkerSuite1 kMarkerSuite = {
    [](MIRVASDK_ControlSurfaceMarker* m, MIRVASDK_U32 i) { return Record("MarkerChanged", Obj(m), N(i)); },
    [](MIRVASDK_ControlSurfaceMarker* m) { return Record("RebuildMarkers", Obj(m)); },
};

const MIRVASDK_ControlSurfaceCommandSuite1 kCommandSuite = {
    [](MIRVASDK_ControlSurfaceCommand* c, MIRVASDK_U32* out) {
        *out = plugin.count;
        return Record("GetUserButtonCount", Obj(c));
    },
    [](MIRVASDK_ControlSurfaceCommand* c, MIRVASDK_U32 index, MIRVASDK_String* out) {
        const MIRVASDK_Result r = Record("GetUserButtonIDAtIndex", Obj(c), N(index));
        WriteOut(out, 0);
        return r;
    },
    [](MIRVASDK_ControlSurfaceCommand* c, const MIRVASDK_String* id, MIRVASDK_String* out) {
        const MIRVASDK_Result r = Record("GetUserButtonDisplayName", Obj(c), Read(id));
        WriteOut(out, 0);
        return r;
    },
    [](MIRVASDK_ControlSurfaceCommand* c, const MIRVASDK_String* id, const MIRVASDK_String* data,
       const MIRVASDK_String* command) {
        return Record("SetUserButtonCommand", Obj(c), Read(id), Read(data), Read(command));
    },
    [](MIRVASDK_ControlSurfaceCommand* c, const MIRVASDK_String* id, MIRVASDK_String* data, MIRVASDK_String* command) {
        const MIRVASDK_Result r = Record("GetUserButtonCommand", Obj(c), Read(id));
        WriteOut(data, 0);
        WriteOut(command, 1);
        return r;
    },
};

class Wrappers : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = FakePlugin{};
        registeredBefore = SS::RegisteredCount();
    }
    // No wrapper call may leave a handle of its own registered.
    void TearDown() override { EXPECT_EQ(SS::RegisteredCount(), registeredBefore); }

    std::size_t registeredBefore = 0;
};

using TransportSetter = MIRVASDK_Result (csh::PluginTransportWrapper::*)(bool);
const struct {
    const char* entry;
    TransportSetter setter;
} kTransportSetters[] = {
    {"SetStopState", &csh::PluginTransportWrapper::SetStopState},
    {"SetPlayState", &csh::PluginTransportWrapper::SetPlayState},
    {"SetRecordState", &csh::PluginTransportWrapper::SetRecordState},
    {"SetRewindState", &csh::PluginTransportWrapper::SetRewindState},
    {"SetForwardState", &csh::PluginTransportWrapper::SetForwardState},
    {"SetCycleState", &csh::PluginTransportWrapper::SetCycleState},
    {"SetPauseState", &csh::PluginTransportWrapper::SetPauseState},
};

TEST_F(Wrappers, TransportSettersSendExactlyOneOrZeroAndReturnThePluginResult)
{
    csh::PluginTransportWrapper wrapper(kTransportObject, &kTransportSuite);
    plugin.result = 0x12345678;
    for (const auto& s : kTransportSetters) {
        SCOPED_TRACE(s.entry);
        plugin.calls.clear();
        EXPECT_EQ((wrapper.*s.setter)(true), 0x12345678);
        EXPECT_EQ((wrapper.*s.setter)(false), 0x12345678);
        const std::string object = Obj(kTransportObject);
        EXPECT_EQ(plugin.calls, (std::vector<std::string>{std::string(s.entry) + "(" + object + ",1,)",
                                                          std::string(s.entry) + "(" + object + ",0,)"}));
    }
}

TEST_F(Wrappers, EmptyTransportWrapperRefusesEverythingAndCallsNothing)
{
    csh::PluginTransportWrapper wrapper;
    for (const auto& s : kTransportSetters)
        EXPECT_EQ((wrapper.*s.setter)(true), MIRVASDK_BadParameter) << s.entry;
    EXPECT_EQ(wrapper.SetTimeDisplay(1, u"00:00"), MIRVASDK_BadParameter);
    // Emptied again after use.
    csh::PluginTransportWrapper used(kTransportObject, &kTransportSuite);
    used.SetContext(nullptr, nullptr);
    EXPECT_EQ(used.SetCycleState(true), MIRVASDK_BadParameter);
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(Wrappers, SetTimeDisplayLendsTheTextForTheCallOnly)
{
    csh::PluginTransportWrapper wrapper;
    wrapper.SetContext(kTransportObject, &kTransportSuite);
    const csh::PluginTransportWrapper copy = wrapper;
    plugin.result = MIRVASDK_Unimplemented;
    EXPECT_EQ(wrapper.SetTimeDisplay(3, u"01:02:03:04 \u00fc"), MIRVASDK_Unimplemented);
    plugin.result = MIRVASDK_Success;
    EXPECT_EQ(csh::PluginTransportWrapper(copy).SetTimeDisplay(0xFFFFFFFFu, u""), MIRVASDK_Success);
    EXPECT_EQ(plugin.inHandleSize16, 1u); // the empty text: just the terminator
    const std::string object = Obj(kTransportObject);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"SetTimeDisplay(" + object + ",3,'01:02:03:04 \xC3\xBC',)",
                                                      "SetTimeDisplay(" + object + ",4294967295,'',)"}));
}

TEST_F(Wrappers, MixerNotificationsPassArgumentsAndDropResults)
{
    csh::PluginMixerWrapper wrapper(kMixerObject, &kMixerSuite);
    plugin.result = MIRVASDK_BadParameter; // not reported: the calls still happen
    const MIRVASDK_F32 denormal = 1.0e-39f;
    wrapper.ChannelConfigChanged(7, 0xFFFFFFFFu);
    wrapper.SelectionChanged();
    wrapper.SetChannelState(1, 2, true);
    wrapper.SetChannelState(1, 2, false);
    wrapper.SetAutomationMode(3, 4);
    wrapper.SetChannelOffset(5);
    wrapper.SetChannelCount(6);
    wrapper.SetRudeSoloState(true);
    wrapper.SetComponentBypass(8, 9, true);
    wrapper.SetComponentParameter(10, 11, 12, denormal);
    wrapper.SetComponentParameter(10, 11, 12, -0.0f);
    const std::string m = Obj(kMixerObject);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{
                                "ChannelConfigChanged(" + m + ",7,4294967295,)",
                                "SelectionChanged(" + m + ",)",
                                "SetChannelState(" + m + ",1,2,1,)",
                                "SetChannelState(" + m + ",1,2,0,)",
                                "SetAutomationMode(" + m + ",3,4,)",
                                "SetChannelOffset(" + m + ",5,)",
                                "SetChannelCount(" + m + ",6,)",
                                "SetRudeSoloState(" + m + ",1,)",
                                "SetComponentBypass(" + m + ",8,9,1,)",
                                "SetComponentParameter(" + m + ",10,11,12," + Bits(denormal) + ",)",
                                "SetComponentParameter(" + m + ",10,11,12,f2147483648,)",
                            }));
}

TEST_F(Wrappers, MaxChannelStripCountOnlyWhenThePluginSucceeds)
{
    plugin.count = 8;
    EXPECT_EQ(csh::PluginMixerWrapper().GetMaxChannelStripCount(), 0u);
    EXPECT_TRUE(plugin.calls.empty());
    const csh::PluginMixerWrapper wrapper(kMixerObject, &kMixerSuite);
    EXPECT_EQ(wrapper.GetMaxChannelStripCount(), 8u);
    plugin.result = MIRVASDK_Unimplemented;
    EXPECT_EQ(wrapper.GetMaxChannelStripCount(), 0u); // the plug-in wrote 8 but failed
    EXPECT_EQ(plugin.calls.size(), 2u);
}

TEST_F(Wrappers, EmptyMixerAndMarkerWrappersDropNotifications)
{
    csh::PluginMixerWrapper mixer;
    mixer.SelectionChanged();
    mixer.SetRudeSoloState(true);
    mixer.SetComponentParameter(1, 2, 3, 4.0f);
    csh::PluginMarkerWrapper marker(kMarkerObject, &kMarkerSuite);
    marker.SetContext(nullptr, &kMarkerSuite);
    marker.MarkerChanged(1);
    marker.RebuildMarkers();
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(Wrappers, MarkerNotificationsReachThePlugin)
{
    csh::PluginMarkerWrapper wrapper;
    wrapper = csh::PluginMarkerWrapper(kMarkerObject, &kMarkerSuite);
    plugin.result = MIRVASDK_Unimplemented;
    wrapper.MarkerChanged(0xFFFFFFFFu);
    wrapper.RebuildMarkers();
    const std::string m = Obj(kMarkerObject);
    EXPECT_EQ(plugin.calls,
              (std::vector<std::string>{"MarkerChanged(" + m + ",4294967295,)", "RebuildMarkers(" + m + ",)"}));
}

TEST_F(Wrappers, EmptyCommandWrapperAnswersEmptyAndCallsNothing)
{
    csh::PluginCommandWrapper wrapper;
    EXPECT_EQ(wrapper.GetUserButtonCount(), 0u);
    EXPECT_EQ(wrapper.GetUserButtonIDAtIndex(0), u"");
    EXPECT_EQ(wrapper.GetUserButtonDisplayName(u"b1"), u"");
    UString data = u"keep", id = u"these";
    wrapper.GetUserButtonCommand(u"b1", data, id);
    EXPECT_EQ(data, u"keep");
    EXPECT_EQ(id, u"these");
    wrapper.SetUserButtonCommand(u"b1", u"d", u"c");
    EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(Wrappers, ButtonCountAndIdentifiersReadAsEmptyWhenThePluginFails)
{
    const csh::PluginCommandWrapper wrapper(kCommandObject, &kCommandSuite);
    plugin.count = 4;
    EXPECT_EQ(wrapper.GetUserButtonCount(), 4u);
    plugin.outTexts[0] = "Button \xE2\x91\xA0";
    EXPECT_EQ(wrapper.GetUserButtonIDAtIndex(2), u"Button \u2460");
    plugin.outHandlesWritten = 0; // success without a handle
    EXPECT_EQ(wrapper.GetUserButtonIDAtIndex(2), u"");
    plugin.result = MIRVASDK_BadParameter;
    EXPECT_EQ(wrapper.GetUserButtonCount(), 0u);
    EXPECT_EQ(wrapper.GetUserButtonIDAtIndex(99), u"");
}

TEST_F(Wrappers, AButtonCountPastTheLimitIsRefused)
{
    const csh::PluginCommandWrapper wrapper(kCommandObject, &kCommandSuite);
    plugin.count = csh::kMaxUserButtons;
    EXPECT_EQ(wrapper.GetUserButtonCount(), csh::kMaxUserButtons);
    plugin.count = csh::kMaxUserButtons + 1;
    EXPECT_EQ(wrapper.GetUserButtonCount(), 0u);
    plugin.count = 0xFFFFFFFFu;
    EXPECT_EQ(wrapper.GetUserButtonCount(), 0u);
    EXPECT_EQ(wrapper.GetReportedUserButtonCount(), 0xFFFFFFFFu);
}

TEST_F(Wrappers, DisplayNameLendsTheIdentifierAndTakesTheName)
{
    const csh::PluginCommandWrapper wrapper(kCommandObject, &kCommandSuite);
    plugin.outTexts[0] = "Play";
    EXPECT_EQ(wrapper.GetUserButtonDisplayName(u"button-1"), u"Play");
    plugin.result = MIRVASDK_Unimplemented;
    EXPECT_EQ(wrapper.GetUserButtonDisplayName(u"button-2"), u"");
    const std::string c = Obj(kCommandObject);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"GetUserButtonDisplayName(" + c + ",'button-1',)",
                                                      "GetUserButtonDisplayName(" + c + ",'button-2',)"}));
}

TEST_F(Wrappers, GetUserButtonCommandCases)
{
    const csh::PluginCommandWrapper wrapper(kCommandObject, &kCommandSuite);
    const struct {
        const char* name;
        MIRVASDK_Result result;
        int written;
        const char16_t* data;
        const char16_t* id;
    } cases[] = {
        {"both written", MIRVASDK_Success, 2, u"out1", u"out2"},
        {"only the first written", MIRVASDK_Success, 1, u"out1", u""},
        {"none written", MIRVASDK_Success, 0, u"", u""},
        {"failure keeps both", MIRVASDK_Unimplemented, 2, u"old data", u"old id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plugin.result = c.result;
        plugin.outHandlesWritten = c.written;
        UString data = u"old data", id = u"old id";
        wrapper.GetUserButtonCommand(u"b7", data, id);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(plugin.calls.back(), "GetUserButtonCommand(" + Obj(kCommandObject) + ",'b7',)");
    }
}

TEST_F(Wrappers, SetUserButtonCommandLendsThreeTextsInOrder)
{
    csh::PluginCommandWrapper wrapper(kCommandObject, &kCommandSuite);
    for (const MIRVASDK_Result result : {MIRVASDK_Success, MIRVASDK_BadParameter}) {
        plugin.result = result;
        wrapper.SetUserButtonCommand(u"b1", u"", u"cmd.play");
    }
    const std::string expected = "SetUserButtonCommand(" + Obj(kCommandObject) + ",'b1','','cmd.play',)";
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{expected, expected}));
}

} // namespace
