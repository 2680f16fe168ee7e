/*
 * Verifies that calls through the published C function tables arrive at the matching C++ virtual
 * methods with arguments and results intact. The tables are acquired once through the broker,
 * before the tests run, and copied into Tables. Entries() describes one call per table function
 * together with the text that call should log; the tests run this list against recording objects,
 * whose overrides report to the shared log, and against plain base objects that override nothing.
 * Tests set log.result before a call to choose the application's answer, and read log.last and
 * log.calls afterwards. Further tests cover string handles, null arguments and multiple
 * inheritance.
 */
#include "../support/HostSuites.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKBroker.h>
#include <zorcore/ImmutableString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
namespace SS = zorcontrolsurfacehost::StringSuite;

namespace {

// Every argument is rendered by its exact bits, so a float that lost a bit or a flag byte
// that was normalised to 1 shows as a different call.
std::string A(MIRVASDK_F32 v)
{
    // Copies the object representation instead of converting the value: -0.0f becomes "f80000000"
    // while 0.0f would become "f00000000", although the two compare equal. The text needs ten
    // bytes with its terminator, so the buffer is large enough.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "f%08x", bits);
    return buffer;
}
// The byte is promoted to int, so it prints as a number and not as a character: 0xFE gives "b254".
// The leading letter keeps arguments of different types apart even when their values are equal.
std::string A(MIRVASDK_U8 v) { return "b" + std::to_string(v); }
std::string A(MIRVASDK_U32 v) { return "u" + std::to_string(v); }
std::string A(MIRVASDK_I32 v) { return "i" + std::to_string(v); }
// Typed out pointers convert to this overload, so they are logged by address and never read. A
// match therefore proves that the method got the caller's own pointer and not one to a temporary.
std::string A(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "p%p", p);
    return buffer;
}
// Converts to UTF-8 so that the log can be compared with ordinary narrow literals; the "s:" prefix
// keeps an empty text visible as an argument.
std::string A(const zorcore::UString& s) { return "s:" + zorcore::UTF16to8(s); }

// The A overloads have to stand above this template: for built-in argument types the lookup sees
// only what is declared before the definition, so an overload added further down would not be
// found.
template <typename... Args>
std::string Call(const char* name, const Args&... args)
{
    std::string text = name;
    // The fold appends a comma after each argument, the last one included. No arguments give
    // "Play()", while GotoMarker with 0x01020304 gives "GotoMarker(u16909060,)". Literals compared
    // with the log must include that final comma.
    text += "(";
    ((text += A(args) + ","), ...);
    return text + ")";
}

// The application's side: what was called last, and what the next call answers.
struct CallLog {
    // Holds only the latest call, so a test that expects one call also checks the counter;
    // otherwise an earlier extra call would go unnoticed.
    std::string last;
    int calls = 0;
    // Set by the test before the call and returned unchanged by Hit. It keeps its value until it
    // is set again, so each test has to choose its own.
    MIRVASDK_Result result = 0;
    // Takes the rendered call by value and moves it into place. The recorders return what this
    // returns, which is how the answer chosen by the test reaches the table function.
    MIRVASDK_Result Hit(std::string call)
    {
        last = std::move(call);
        ++calls;
        return result;
    }
};
// A global and not a member of the recorders, so the const getters can log to it and the recording
// objects share one counter. The fixture resets it before each test.
CallLog log;

// Overrides the transport methods so that each logs its own name and arguments. A table slot wired
// to the wrong method shows up by name even where the signatures are identical, as with Stop and
// Play.
class RecordingTransport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result BeginRewind() override
    {
        return log.Hit(Call("BeginRewind"));
    }
    MIRVASDK_Result EndRewind() override
    {
        return log.Hit(Call("EndRewind"));
    }
    MIRVASDK_Result BeginForward() override
    {
        return log.Hit(Call("BeginForward"));
    }
    MIRVASDK_Result EndForward() override
    {
        return log.Hit(Call("EndForward"));
    }
    MIRVASDK_Result Stop() override
    {
        return log.Hit(Call("Stop"));
    }
    MIRVASDK_Result Play() override
    {
        return log.Hit(Call("Play"));
    }
    MIRVASDK_Result Record() override
    {
        return log.Hit(Call("Record"));
    }
    MIRVASDK_Result Pause() override
    {
        return log.Hit(Call("Pause"));
    }
    MIRVASDK_Result ToggleCycle() override
    {
        return log.Hit(Call("ToggleCycle"));
    }
    MIRVASDK_Result GotoPrevious() override
    {
        return log.Hit(Call("GotoPrevious"));
    }
    MIRVASDK_Result GotoNext() override
    {
        return log.Hit(Call("GotoNext"));
    }
    MIRVASDK_Result GotoStart() override
    {
        return log.Hit(Call("GotoStart"));
    }
    MIRVASDK_Result ShuttleLeft() override
    {
        return log.Hit(Call("ShuttleLeft"));
    }
    MIRVASDK_Result ShuttleStop() override
    {
        return log.Hit(Call("ShuttleStop"));
    }
    MIRVASDK_Result ShuttleRight() override
    {
        return log.Hit(Call("ShuttleRight"));
    }
    // With the arguments used in Entries() this logs "JogDial(f80000000,f000ae398,b254,)". Swapped
    // floats, a denormal flushed to zero or a flag reduced to 1 would each change that text.
    MIRVASDK_Result JogDial(MIRVASDK_F32 a0, MIRVASDK_F32 a1, MIRVASDK_U8 a2) override
    {
        return log.Hit(Call("JogDial", a0, a1, a2));
    }
    MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* a0, MIRVASDK_U32 a1, zorcore::UString& a2) const override
    {
        // The text is written whatever result follows, so a failing answer also tests that the
        // library throws the text away. The "T-" prefix plus the method name is a convention that
        // the string test rebuilds from the entry's name.
        a2 = u"T-GetTimeDisplayString";
        // Only the caller's arguments are logged. The string is a C++ object supplied by the
        // library, and the C caller has no matching value that could be compared.
        return log.Hit(Call("GetTimeDisplayString", a0, a1));
    }
    MIRVASDK_Result GetRecordState(MIRVASDK_U8* a0) const override
    {
        // The state byte is left unwritten, so the caller's sentinel must survive; a table
        // function that filled in a value of its own would be noticed.
        return log.Hit(Call("GetRecordState", a0));
    }
    MIRVASDK_Result GetStopState(MIRVASDK_U8* a0) const override
    {
        return log.Hit(Call("GetStopState", a0));
    }
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* a0) const override
    {
        return log.Hit(Call("GetPlayState", a0));
    }
    MIRVASDK_Result GetSoloState(MIRVASDK_U8* a0) const override
    {
        return log.Hit(Call("GetSoloState", a0));
    }
};

// Mixer counterpart of the transport recorder. The order of the overrides differs from the
// numbering in Entries(), which is harmless, because calls are matched by name and not by
// position.
class RecordingMixer : public csh::ControlSurfaceHostMixerBase {
public:
    MIRVASDK_Result SetClipMixerMode(MIRVASDK_U8 a0) override
    {
        return log.Hit(Call("SetClipMixerMode", a0));
    }
    MIRVASDK_Result GetClipMixerMode(MIRVASDK_U8* a0) const override
    {
        return log.Hit(Call("GetClipMixerMode", a0));
    }
    MIRVASDK_Result GetChannelCount(MIRVASDK_U32* a0) const override
    {
        return log.Hit(Call("GetChannelCount", a0));
    }
    // Shares its signature with GetChannelIndexForID, so only the logged name reveals whether
    // these two table slots were exchanged.
    MIRVASDK_Result GetChannelIDForIndex(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetChannelIDForIndex", a0, a1));
    }
    MIRVASDK_Result GetChannelIndexForID(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetChannelIndexForID", a0, a1));
    }
    MIRVASDK_Result GetMasterChannelID(MIRVASDK_U32* a0) const override
    {
        return log.Hit(Call("GetMasterChannelID", a0));
    }
    MIRVASDK_Result SetChannelState(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8 a2) override
    {
        return log.Hit(Call("SetChannelState", a0, a1, a2));
    }
    // The getter logs an address ("p...") where SetChannelState logs a byte ("b254"), so the two
    // records differ in their arguments as well as in their names.
    MIRVASDK_Result GetChannelState(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8* a2) const override
    {
        return log.Hit(Call("GetChannelState", a0, a1, a2));
    }
    MIRVASDK_Result GetChannelFlags(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetChannelFlags", a0, a1));
    }
    MIRVASDK_Result SetSelectedChannelID(MIRVASDK_U32 a0) override
    {
        return log.Hit(Call("SetSelectedChannelID", a0));
    }
    MIRVASDK_Result SelectNextChannel() override
    {
        return log.Hit(Call("SelectNextChannel"));
    }
    MIRVASDK_Result SelectPreviousChannel() override
    {
        return log.Hit(Call("SelectPreviousChannel"));
    }
    MIRVASDK_Result GetSelectedChannelID(MIRVASDK_U32* a0) const override
    {
        return log.Hit(Call("GetSelectedChannelID", a0));
    }
    MIRVASDK_Result HasComponent(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8* a2) const override
    {
        return log.Hit(Call("HasComponent", a0, a1, a2));
    }
    // Three identifiers of the same type in a row: the test passes a different value for each, so
    // any reordering on the way shows in the log.
    MIRVASDK_Result GetComponentName(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, zorcore::UString& a3) const override
    {
        a3 = u"T-GetComponentName";
        return log.Hit(Call("GetComponentName", a0, a1, a2));
    }
    MIRVASDK_Result SetComponentBypass(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8 a2) override
    {
        return log.Hit(Call("SetComponentBypass", a0, a1, a2));
    }
    MIRVASDK_Result GetComponentBypass(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8* a2) const override
    {
        return log.Hit(Call("GetComponentBypass", a0, a1, a2));
    }
    MIRVASDK_Result GetComponentParameterCount(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32* a2) const override
    {
        return log.Hit(Call("GetComponentParameterCount", a0, a1, a2));
    }
    // Takes four integers before the text, the longest run of equal types in this class; it is the
    // reason a fourth integer constant, kU32d, exists.
    MIRVASDK_Result GetComponentParameterName(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_U32 a3, zorcore::UString& a4) const override
    {
        a4 = u"T-GetComponentParameterName";
        return log.Hit(Call("GetComponentParameterName", a0, a1, a2, a3));
    }
    MIRVASDK_Result GetComponentParameterDisplay(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_U32 a3, zorcore::UString& a4) const override
    {
        a4 = u"T-GetComponentParameterDisplay";
        return log.Hit(Call("GetComponentParameterDisplay", a0, a1, a2, a3));
    }
    MIRVASDK_Result SetComponentParameterValue(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_F32 a3) override
    {
        return log.Hit(Call("SetComponentParameterValue", a0, a1, a2, a3));
    }
    MIRVASDK_Result GetComponentParameterValue(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_F32* a3) const override
    {
        return log.Hit(Call("GetComponentParameterValue", a0, a1, a2, a3));
    }
    MIRVASDK_Result ComponentParameterTouched(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_U8 a3) override
    {
        return log.Hit(Call("ComponentParameterTouched", a0, a1, a2, a3));
    }
    MIRVASDK_Result ListenToComponentParameterChanges(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8 a2) override
    {
        return log.Hit(Call("ListenToComponentParameterChanges", a0, a1, a2));
    }
    // Has the same parameter list as SetComponentParameterValue, so a mix-up of the two compiles
    // and only the logged name tells them apart.
    MIRVASDK_Result SpinComponentParameterValue(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U32 a2, MIRVASDK_F32 a3) override
    {
        return log.Hit(Call("SpinComponentParameterValue", a0, a1, a2, a3));
    }
    MIRVASDK_Result ShowComponentUI(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8 a2) override
    {
        return log.Hit(Call("ShowComponentUI", a0, a1, a2));
    }
    MIRVASDK_Result IsComponentUIShown(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_U8* a2) const override
    {
        return log.Hit(Call("IsComponentUIShown", a0, a1, a2));
    }
    MIRVASDK_Result GetAutomationMode(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetAutomationMode", a0, a1));
    }
    MIRVASDK_Result SetAutomationMode(MIRVASDK_U32 a0, MIRVASDK_U32 a1) override
    {
        return log.Hit(Call("SetAutomationMode", a0, a1));
    }
    // Takes a signed value; the test passes -7 and expects "i-7", so a detour through an unsigned
    // type that altered the value would be seen.
    MIRVASDK_Result AddChannelOffset(MIRVASDK_I32 a0) override
    {
        return log.Hit(Call("AddChannelOffset", a0));
    }
    MIRVASDK_Result SetChannelFader(MIRVASDK_U32 a0, MIRVASDK_F32 a1) override
    {
        return log.Hit(Call("SetChannelFader", a0, a1));
    }
    MIRVASDK_Result GetChannelFader(MIRVASDK_U32 a0, MIRVASDK_F32* a1) const override
    {
        return log.Hit(Call("GetChannelFader", a0, a1));
    }
    MIRVASDK_Result GetChannelPanType(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetChannelPanType", a0, a1));
    }
    MIRVASDK_Result GetChannelNumChannels(MIRVASDK_U32 a0, MIRVASDK_U32* a1) const override
    {
        return log.Hit(Call("GetChannelNumChannels", a0, a1));
    }
    // The log holds the address of the first float only. Nothing is stored through the pointer, so
    // the whole array in Outs must keep its sentinel bytes.
    MIRVASDK_Result GetChannelMeterValues(MIRVASDK_U32 a0, MIRVASDK_U32 a1, MIRVASDK_F32* a2) const override
    {
        return log.Hit(Call("GetChannelMeterValues", a0, a1, a2));
    }
    MIRVASDK_Result GetChannelName(MIRVASDK_U32 a0, MIRVASDK_U32 a1, zorcore::UString& a2) const override
    {
        a2 = u"T-GetChannelName";
        return log.Hit(Call("GetChannelName", a0, a1));
    }
    MIRVASDK_Result SetTrackControlsMode(MIRVASDK_U32 a0) override
    {
        return log.Hit(Call("SetTrackControlsMode", a0));
    }
    MIRVASDK_Result GetTrackControlsMode(MIRVASDK_U32* a0) const override
    {
        return log.Hit(Call("GetTrackControlsMode", a0));
    }
};

// Records the command calls, including two special shapes: GetCommand returns four texts at once
// and ExecuteCommand has no result.
class RecordingCommand : public csh::ControlSurfaceHostCommandBase {
public:
    // The two flags and the two signed numbers each get different values in the test, because
    // swapping either pair would still compile.
    MIRVASDK_Result Navigate(MIRVASDK_U8 a0, MIRVASDK_I32 a1, MIRVASDK_I32 a2, MIRVASDK_U8 a3) override
    {
        return log.Hit(Call("Navigate", a0, a1, a2, a3));
    }
    MIRVASDK_Result GetCommandCount(MIRVASDK_U32* a0) const override { return log.Hit(Call("GetCommandCount", a0)); }
    MIRVASDK_Result GetCommand(MIRVASDK_U32 a0, zorcore::UString& t1, zorcore::UString& t2, zorcore::UString& t3,
                               zorcore::UString& t4) const override
    {
        // Four different texts, so that handles delivered in the wrong order are noticed. The
        // third is empty and must still yield a registered handle; the fourth mixes a two-byte
        // UTF-8 character with one outside the basic multilingual plane.
        t1 = u"T-GetCommand";
        t2 = u"second";
        t3 = u"";
        t4 = u"f\u00fcnf \U0001F600";
        return log.Hit(Call("GetCommand", a0));
    }
    // Returns void, so the answer from Hit is dropped here and cannot reach the caller. That is
    // why the matching entry in Entries() has returnsMethodResult set to false.
    void ExecuteCommand(const zorcore::UString& data, const zorcore::UString& id) override
    {
        log.Hit(Call("ExecuteCommand", data, id));
    }
};

// Records the marker calls; GetMarkerName follows the same "T-" text convention as the other
// string methods.
class RecordingMarker : public csh::ControlSurfaceHostMarkerBase {
public:
    MIRVASDK_Result GetMarkerCount(MIRVASDK_U32* a0) const override
    {
        return log.Hit(Call("GetMarkerCount", a0));
    }
    MIRVASDK_Result GetMarkerName(MIRVASDK_U32 a0, MIRVASDK_U32 a1, zorcore::UString& a2) const override
    {
        a2 = u"T-GetMarkerName";
        return log.Hit(Call("GetMarkerName", a0, a1));
    }
    MIRVASDK_Result GotoMarker(MIRVASDK_U32 a0) override
    {
        return log.Hit(Call("GotoMarker", a0));
    }
};

// Records requests for the channel references without handing any out. The caller's ref field must
// therefore stay untouched, even when the answer is a success code.
class RecordingHost : public csh::ControlSurfaceHostBase {
public:
    MIRVASDK_Result GetCommandRef(MIRVASDK_ControlSurfaceHostCommand** a0) override
    {
        return log.Hit(Call("GetCommandRef", a0));
    }
    MIRVASDK_Result GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker** a0) override
    {
        return log.Hit(Call("GetMarkerRef", a0));
    }
    MIRVASDK_Result GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** a0) override
    {
        return log.Hit(Call("GetMixerRef", a0));
    }
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** a0) override
    {
        return log.Hit(Call("GetTransportRef", a0));
    }
};

// The published tables, acquired as a plug-in acquires them.
struct Tables {
    MIRVASDK_ControlSurfaceHostSuite1 host;
    MIRVASDK_ControlSurfaceHostTransportSuite1 transport;
    MIRVASDK_ControlSurfaceHostMixerSuite1 mixer;
    MIRVASDK_ControlSurfaceHostCommandSuite1 command;
    MIRVASDK_ControlSurfaceHostMarkerSuite1 marker;
    MIRVASDK_StringSuite1 strings;

    // The static object is created on the first call and shared from then on. Its members hold
    // nothing usable until PublishedSuites::SetUp has filled them, so call through them only from
    // running tests.
    static Tables& Get()
    {
        static Tables tables;
        return tables;
    }
};

// Follows a plug-in's route: basic suite, then the suites suite, then the named suite in version
// 1.1 from the null list. It returns void because ASSERT_EQ leaves the function with a plain
// return; on failure the target is left as it was and the caller carries on.
template <typename Table>
void Acquire(const char* name, Table& into)
{
    const void* suitesTable = nullptr;
    ASSERT_EQ(csh::GetBasicSuite()->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &suitesTable), PK_Success);
    const void* table = nullptr;
    ASSERT_EQ(static_cast<const PKSuitesSuite2*>(suitesTable)->AcquireSuite(nullptr, name, 1, 1, &table), PK_Success)
        << name;
    // Copies the whole table out of the broker's pointer. The cast from void is unchecked, so the
    // name passed in and the type of the target must belong together.
    into = *static_cast<const Table*>(table);
}

// Runs once before the first test. Publishing has to precede the Acquire calls, which can find
// only suites that are already registered.
class PublishedSuites : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The reset comes before publishing; done later, it would act on the very list from which
        // the tables are about to be acquired.
        PKBroker_ResetGlobalList();
        zortest::PublishHostSuites();
        Tables& t = Tables::Get();
        Acquire(kMIRVASDK_ControlSurfaceHostSuite, t.host);
        Acquire(kMIRVASDK_ControlSurfaceHostTransportSuite, t.transport);
        Acquire(kMIRVASDK_ControlSurfaceHostMixerSuite, t.mixer);
        Acquire(kMIRVASDK_ControlSurfaceHostCommandSuite, t.command);
        Acquire(kMIRVASDK_ControlSurfaceHostMarkerSuite, t.marker);
        Acquire(kMIRVASDK_StringSuite, t.strings);
    }
};
// The variable exists to make the registration run during static initialisation, ahead of
// RUN_ALL_TESTS. GoogleTest takes ownership of the environment and deletes it, so it must not be
// deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PublishedSuites);

// Arguments chosen so that any change on the way shows: -0.0 and a denormal, flag bytes
// that are neither 0 nor 1, extreme integers.
constexpr MIRVASDK_U32 kU32a = 0x01020304u, kU32b = 0xA0B0C0D0u, kU32c = 0xFFFFFFFEu, kU32d = 0x80000001u;
// As flags both bytes count as true, but neither is 1: a conversion through bool would turn b254
// or b127 into b1. They differ from each other so that the two flags of Navigate cannot be swapped
// unseen.
constexpr MIRVASDK_U8 kU8 = 0xFE, kU8b = 0x7F;
// A negative value and the largest 32-bit signed value, so changes of sign and narrowing both
// show.
constexpr MIRVASDK_I32 kI32 = -7, kI32b = 0x7FFFFFFF;
// Equal to 0.0f when compared as a float; only the sign bit differs, which is why arguments are
// logged by their bits.
const MIRVASDK_F32 kF32a = -0.0f;
// Below the smallest normal float, about 1.18e-38, so it is stored as a denormal with the bits
// 000ae398. Flushing denormals to zero on the way would be visible.
const MIRVASDK_F32 kF32b = 1.0e-39f;

// Out values the entries must leave alone unless the application writes them. No padding,
// so two sets compare by their bytes.
struct Outs {
    // The first slot is the usual target of Ctx::out; the other three serve GetCommand, which
    // returns four handles.
    MIRVASDK_String handles[4];
    // Shared by the four host entries, which cast its address to the reference type they need. The
    // pointer is only passed along and logged.
    void* ref;
    MIRVASDK_U32 u32;
    MIRVASDK_U32 ioKind;
    // An array, since GetChannelMeterValues is given a pointer to several floats; entries with a
    // single float result use the first element.
    MIRVASDK_F32 f32[4];
    MIRVASDK_U8 u8;
    // Fills the eight bytes begun by u8, so the compiler has no tail padding to add after it.
    MIRVASDK_U8 spare[7];
};
// The sum is 64 + 8 + 4 + 4 + 16 + 8 = 104 bytes. If a new field brought in padding, the size
// would exceed the sum and the build would stop, before memcmp could compare bytes that belong to
// no field.
static_assert(sizeof(Outs) == 4 * 16 + 8 + 4 + 4 + 16 + 8);

// Gives each byte the same non-zero pattern, so u32 reads 0xA5A5A5A5. Writing zero, a null pointer
// or a small count over it is therefore detected.
Outs Sentinels()
{
    Outs o;
    std::memset(&o, 0xA5, sizeof o);
    return o;
}

// Compares bytes and not fields, so float slots are compared exactly and the handles need no
// comparison operator.
bool Same(const Outs& a, const Outs& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Per-call context: the out handle pointer of (string) entries, and ExecuteCommand's inputs.
struct Ctx {
    // Points into the Outs of the current call, or is null to provoke a refusal. It has to be set
    // anew for each Outs, since those are locals of a loop body.
    MIRVASDK_String* out;
    // Registered in SetUp and released in TearDown; the ExecuteCommand entry passes the addresses
    // of both handles.
    MIRVASDK_String data;
    MIRVASDK_String id;
};

// One C reference per interface. The fixture holds two sets, so the same entry can be run against
// recording objects or against base objects simply by passing the other set.
struct Refs {
    MIRVASDK_ControlSurfaceHost* host;
    MIRVASDK_ControlSurfaceHostTransport* transport;
    MIRVASDK_ControlSurfaceHostMixer* mixer;
    MIRVASDK_ControlSurfaceHostCommand* command;
    MIRVASDK_ControlSurfaceHostMarker* marker;
};

// One table function as data: how to call it, and what the recorder should then have logged.
// Adding a function to a published table calls for a new entry here, or the size test fails.
struct Entry {
    // Has the form "suite number method". The string test takes the part after the last space as
    // the method name, so that part has to match the method exactly.
    const char* name;
    // True when the call delivers its text through Ctx::out. It selects the entries for the
    // null-handle and read-back tests; an entry flagged wrongly would be skipped or tested on a
    // handle it never sets.
    bool returnsString;
    bool returnsMethodResult; // ExecuteCommand answers 0 itself
    // Goes through the acquired table and not through the C++ object, so the published slot itself
    // is what is tested.
    std::function<MIRVASDK_Result(Refs&, Outs&, Ctx&)> invoke;
    // Needs the same Outs that was passed to invoke, because the expected text contains addresses
    // inside it; another instance would give different addresses.
    std::function<std::string(Outs&)> expected;
};

// Built on first use and then shared. The lambdas look up Tables::Get() when they run and not when
// the list is built, so the list holds no copy of the tables.
const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        {"host 1 GetCommandRef", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().host.GetCommandRef(r.host, reinterpret_cast<MIRVASDK_ControlSurfaceHostCommand**>(&o.ref)); },
         [](Outs& o) { (void)o; return Call("GetCommandRef", static_cast<const void*>(&o.ref)); }},
        {"host 2 GetMarkerRef", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().host.GetMarkerRef(r.host, reinterpret_cast<MIRVASDK_ControlSurfaceHostMarker**>(&o.ref)); },
         [](Outs& o) { (void)o; return Call("GetMarkerRef", static_cast<const void*>(&o.ref)); }},
        {"host 3 GetMixerRef", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().host.GetMixerRef(r.host, reinterpret_cast<MIRVASDK_ControlSurfaceHostMixer**>(&o.ref)); },
         [](Outs& o) { (void)o; return Call("GetMixerRef", static_cast<const void*>(&o.ref)); }},
        {"host 4 GetTransportRef", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().host.GetTransportRef(r.host, reinterpret_cast<MIRVASDK_ControlSurfaceHostTransport**>(&o.ref)); },
         [](Outs& o) { (void)o; return Call("GetTransportRef", static_cast<const void*>(&o.ref)); }},
        {"transport 1 BeginRewind", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.BeginRewind(r.transport); },
         [](Outs& o) { (void)o; return Call("BeginRewind"); }},
        {"transport 2 EndRewind", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.EndRewind(r.transport); },
         [](Outs& o) { (void)o; return Call("EndRewind"); }},
        {"transport 3 BeginForward", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.BeginForward(r.transport); },
         [](Outs& o) { (void)o; return Call("BeginForward"); }},
        {"transport 4 EndForward", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.EndForward(r.transport); },
         [](Outs& o) { (void)o; return Call("EndForward"); }},
        {"transport 5 Stop", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.Stop(r.transport); },
         [](Outs& o) { (void)o; return Call("Stop"); }},
        {"transport 6 Play", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.Play(r.transport); },
         [](Outs& o) { (void)o; return Call("Play"); }},
        {"transport 7 Record", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.Record(r.transport); },
         [](Outs& o) { (void)o; return Call("Record"); }},
        {"transport 8 Pause", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.Pause(r.transport); },
         [](Outs& o) { (void)o; return Call("Pause"); }},
        {"transport 9 ToggleCycle", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.ToggleCycle(r.transport); },
         [](Outs& o) { (void)o; return Call("ToggleCycle"); }},
        {"transport 10 GotoPrevious", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GotoPrevious(r.transport); },
         [](Outs& o) { (void)o; return Call("GotoPrevious"); }},
        {"transport 11 GotoNext", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GotoNext(r.transport); },
         [](Outs& o) { (void)o; return Call("GotoNext"); }},
        {"transport 12 GotoStart", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GotoStart(r.transport); },
         [](Outs& o) { (void)o; return Call("GotoStart"); }},
        {"transport 13 ShuttleLeft", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.ShuttleLeft(r.transport); },
         [](Outs& o) { (void)o; return Call("ShuttleLeft"); }},
        {"transport 14 ShuttleStop", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.ShuttleStop(r.transport); },
         [](Outs& o) { (void)o; return Call("ShuttleStop"); }},
        {"transport 15 ShuttleRight", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.ShuttleRight(r.transport); },
         [](Outs& o) { (void)o; return Call("ShuttleRight"); }},
        {"transport 16 JogDial", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.JogDial(r.transport, kF32a, kF32b, kU8); },
         [](Outs& o) { (void)o; return Call("JogDial", kF32a, kF32b, kU8); }},
        {"transport 17 GetTimeDisplayString", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GetTimeDisplayString(r.transport, &o.u32, kU32a, c.out); },
         [](Outs& o) { (void)o; return Call("GetTimeDisplayString", static_cast<const void*>(&o.u32), kU32a); }},
        {"transport 18 GetRecordState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GetRecordState(r.transport, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetRecordState", static_cast<const void*>(&o.u8)); }},
        {"transport 19 GetStopState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GetStopState(r.transport, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetStopState", static_cast<const void*>(&o.u8)); }},
        {"transport 20 GetPlayState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GetPlayState(r.transport, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetPlayState", static_cast<const void*>(&o.u8)); }},
        {"transport 21 GetSoloState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().transport.GetSoloState(r.transport, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetSoloState", static_cast<const void*>(&o.u8)); }},
        {"mixer 1 SetClipMixerMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetClipMixerMode(r.mixer, kU8); },
         [](Outs& o) { (void)o; return Call("SetClipMixerMode", kU8); }},
        {"mixer 2 GetClipMixerMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetClipMixerMode(r.mixer, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetClipMixerMode", static_cast<const void*>(&o.u8)); }},
        {"mixer 3 GetChannelCount", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelCount(r.mixer, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelCount", static_cast<const void*>(&o.u32)); }},
        {"mixer 4 GetChannelIDForIndex", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelIDForIndex(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelIDForIndex", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 5 GetChannelIndexForID", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelIndexForID(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelIndexForID", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 6 GetMasterChannelID", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetMasterChannelID(r.mixer, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetMasterChannelID", static_cast<const void*>(&o.u32)); }},
        {"mixer 7 SetChannelState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetChannelState(r.mixer, kU32a, kU32b, kU8); },
         [](Outs& o) { (void)o; return Call("SetChannelState", kU32a, kU32b, kU8); }},
        {"mixer 8 GetChannelState", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelState(r.mixer, kU32a, kU32b, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetChannelState", kU32a, kU32b, static_cast<const void*>(&o.u8)); }},
        {"mixer 9 GetChannelFlags", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelFlags(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelFlags", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 10 SetSelectedChannelID", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetSelectedChannelID(r.mixer, kU32a); },
         [](Outs& o) { (void)o; return Call("SetSelectedChannelID", kU32a); }},
        {"mixer 11 GetSelectedChannelID", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetSelectedChannelID(r.mixer, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetSelectedChannelID", static_cast<const void*>(&o.u32)); }},
        {"mixer 12 SelectNextChannel", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SelectNextChannel(r.mixer); },
         [](Outs& o) { (void)o; return Call("SelectNextChannel"); }},
        {"mixer 13 SelectPreviousChannel", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SelectPreviousChannel(r.mixer); },
         [](Outs& o) { (void)o; return Call("SelectPreviousChannel"); }},
        {"mixer 14 AddChannelOffset", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.AddChannelOffset(r.mixer, kI32); },
         [](Outs& o) { (void)o; return Call("AddChannelOffset", kI32); }},
        {"mixer 15 SetChannelFader", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetChannelFader(r.mixer, kU32a, kF32a); },
         [](Outs& o) { (void)o; return Call("SetChannelFader", kU32a, kF32a); }},
        {"mixer 16 GetChannelFader", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelFader(r.mixer, kU32a, o.f32); },
         [](Outs& o) { (void)o; return Call("GetChannelFader", kU32a, static_cast<const void*>(o.f32)); }},
        {"mixer 17 GetChannelNumChannels", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelNumChannels(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelNumChannels", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 18 GetChannelMeterValues", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelMeterValues(r.mixer, kU32a, kU32b, o.f32); },
         [](Outs& o) { (void)o; return Call("GetChannelMeterValues", kU32a, kU32b, static_cast<const void*>(o.f32)); }},
        {"mixer 19 GetChannelPanType", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelPanType(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetChannelPanType", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 20 GetChannelName", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetChannelName(r.mixer, kU32a, kU32b, c.out); },
         [](Outs& o) { (void)o; return Call("GetChannelName", kU32a, kU32b); }},
        {"mixer 21 HasComponent", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.HasComponent(r.mixer, kU32a, kU32b, &o.u8); },
         [](Outs& o) { (void)o; return Call("HasComponent", kU32a, kU32b, static_cast<const void*>(&o.u8)); }},
        {"mixer 22 GetComponentName", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentName(r.mixer, kU32a, kU32b, kU32c, c.out); },
         [](Outs& o) { (void)o; return Call("GetComponentName", kU32a, kU32b, kU32c); }},
        {"mixer 23 SetComponentBypass", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetComponentBypass(r.mixer, kU32a, kU32b, kU8); },
         [](Outs& o) { (void)o; return Call("SetComponentBypass", kU32a, kU32b, kU8); }},
        {"mixer 24 GetComponentBypass", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentBypass(r.mixer, kU32a, kU32b, &o.u8); },
         [](Outs& o) { (void)o; return Call("GetComponentBypass", kU32a, kU32b, static_cast<const void*>(&o.u8)); }},
        {"mixer 25 GetComponentParameterCount", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentParameterCount(r.mixer, kU32a, kU32b, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetComponentParameterCount", kU32a, kU32b, static_cast<const void*>(&o.u32)); }},
        {"mixer 26 GetComponentParameterName", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentParameterName(r.mixer, kU32a, kU32b, kU32c, kU32d, c.out); },
         [](Outs& o) { (void)o; return Call("GetComponentParameterName", kU32a, kU32b, kU32c, kU32d); }},
        {"mixer 27 GetComponentParameterDisplay", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentParameterDisplay(r.mixer, kU32a, kU32b, kU32c, kU32d, c.out); },
         [](Outs& o) { (void)o; return Call("GetComponentParameterDisplay", kU32a, kU32b, kU32c, kU32d); }},
        {"mixer 28 SetComponentParameterValue", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetComponentParameterValue(r.mixer, kU32a, kU32b, kU32c, kF32a); },
         [](Outs& o) { (void)o; return Call("SetComponentParameterValue", kU32a, kU32b, kU32c, kF32a); }},
        {"mixer 29 GetComponentParameterValue", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetComponentParameterValue(r.mixer, kU32a, kU32b, kU32c, o.f32); },
         [](Outs& o) { (void)o; return Call("GetComponentParameterValue", kU32a, kU32b, kU32c, static_cast<const void*>(o.f32)); }},
        {"mixer 30 ComponentParameterTouched", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.ComponentParameterTouched(r.mixer, kU32a, kU32b, kU32c, kU8); },
         [](Outs& o) { (void)o; return Call("ComponentParameterTouched", kU32a, kU32b, kU32c, kU8); }},
        {"mixer 31 ListenToComponentParameterChanges", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.ListenToComponentParameterChanges(r.mixer, kU32a, kU32b, kU8); },
         [](Outs& o) { (void)o; return Call("ListenToComponentParameterChanges", kU32a, kU32b, kU8); }},
        {"mixer 32 SpinComponentParameterValue", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SpinComponentParameterValue(r.mixer, kU32a, kU32b, kU32c, kF32a); },
         [](Outs& o) { (void)o; return Call("SpinComponentParameterValue", kU32a, kU32b, kU32c, kF32a); }},
        {"mixer 33 ShowComponentUI", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.ShowComponentUI(r.mixer, kU32a, kU32b, kU8); },
         [](Outs& o) { (void)o; return Call("ShowComponentUI", kU32a, kU32b, kU8); }},
        {"mixer 34 IsComponentUIShown", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.IsComponentUIShown(r.mixer, kU32a, kU32b, &o.u8); },
         [](Outs& o) { (void)o; return Call("IsComponentUIShown", kU32a, kU32b, static_cast<const void*>(&o.u8)); }},
        {"mixer 35 SetAutomationMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetAutomationMode(r.mixer, kU32a, kU32b); },
         [](Outs& o) { (void)o; return Call("SetAutomationMode", kU32a, kU32b); }},
        {"mixer 36 GetAutomationMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetAutomationMode(r.mixer, kU32a, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetAutomationMode", kU32a, static_cast<const void*>(&o.u32)); }},
        {"mixer 37 SetTrackControlsMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.SetTrackControlsMode(r.mixer, kU32a); },
         [](Outs& o) { (void)o; return Call("SetTrackControlsMode", kU32a); }},
        {"mixer 38 GetTrackControlsMode", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().mixer.GetTrackControlsMode(r.mixer, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetTrackControlsMode", static_cast<const void*>(&o.u32)); }},
        {"command 1 Navigate", false, true,
         [](Refs& r, Outs&, Ctx&) { return Tables::Get().command.Navigate(r.command, kU8, kI32, kI32b, kU8b); },
         [](Outs&) { return Call("Navigate", kU8, kI32, kI32b, kU8b); }},
        {"command 2 GetCommandCount", false, true,
         [](Refs& r, Outs& o, Ctx&) { return Tables::Get().command.GetCommandCount(r.command, &o.u32); },
         [](Outs& o) { return Call("GetCommandCount", static_cast<const void*>(&o.u32)); }},
        {"command 3 GetCommand", true, true,
         [](Refs& r, Outs& o, Ctx& c) {
             // Only the first handle comes from the context, so the general null test can remove
             // just that one. The other three point straight into Outs, and
             // GetCommandRefusesAnyNullOutHandle covers them when they are null.
             return Tables::Get().command.GetCommand(r.command, kU32a, c.out, &o.handles[1], &o.handles[2],
                                                     &o.handles[3]);
         },
         [](Outs&) { return Call("GetCommand", kU32a); }},
        {"command 4 ExecuteCommand", false, false,
         [](Refs& r, Outs&, Ctx& c) { return Tables::Get().command.ExecuteCommand(r.command, &c.data, &c.id); },
         [](Outs&) { return Call("ExecuteCommand", zorcore::UString(u"D\u00fc"), zorcore::UString(u"I")); }},
        {"marker 1 GetMarkerCount", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().marker.GetMarkerCount(r.marker, &o.u32); },
         [](Outs& o) { (void)o; return Call("GetMarkerCount", static_cast<const void*>(&o.u32)); }},
        {"marker 2 GetMarkerName", true, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().marker.GetMarkerName(r.marker, kU32a, kU32b, c.out); },
         [](Outs& o) { (void)o; return Call("GetMarkerName", kU32a, kU32b); }},
        {"marker 3 GotoMarker", false, true,
         [](Refs& r, Outs& o, Ctx& c) { (void)o; (void)c; return Tables::Get().marker.GotoMarker(r.marker, kU32a); },
         [](Outs& o) { (void)o; return Call("GotoMarker", kU32a); }},
    };
    return entries;
}

// Puts a text into the registry the way the application side does. The caller owns the handle and
// has to release it, otherwise it stays registered after the test.
MIRVASDK_String Register(const char* utf8)
{
    MIRVASDK_String handle{};
    SS::Allocate(zorcore::ImmutableString::CreateDynamic(utf8), handle);
    return handle;
}

// Reads a handle without releasing it. The marker text for an unknown handle differs from the
// empty string, so a registered empty text and a missing one cannot be confused.
std::string Text(const MIRVASDK_String& handle)
{
    zorcore::ImmutableString text;
    if (!SS::Find(handle, text))
        return "<not registered>";
    return std::string(text.view());
}

// Creates fresh recording and base objects for each test and collects their C references. The
// references point at these members, so they are valid only as long as the fixture lives.
class HostSuites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and outlives the fixture, so a result or count left by an earlier test
        // has to be wiped here.
        log = CallLog{};
        // The two host objects are created on the heap and held by RefPtr, whereas the channel
        // objects are plain members that live and die with the fixture.
        host = zorcore::RefPtr<RecordingHost>(new RecordingHost);
        baseHost = zorcore::RefPtr<csh::ControlSurfaceHostBase>(new csh::ControlSurfaceHostBase);
        // The order must follow the fields of Refs: host, transport, mixer, command, marker. Each
        // reference comes from the object's own accessor, so the tests assume nothing about how it
        // is formed.
        recording = {host->GetControlSurfaceHostRef(), transport.GetControlSurfaceHostTransportRef(),
                     mixer.GetControlSurfaceHostMixerRef(), command.GetControlSurfaceHostCommandRef(),
                     marker.GetControlSurfaceHostMarkerRef()};
        // The same five references, taken from objects without overrides, to show what the library
        // answers when the application implements nothing.
        base = {baseHost->GetControlSurfaceHostRef(), baseTransport.GetControlSurfaceHostTransportRef(),
                baseMixer.GetControlSurfaceHostMixerRef(), baseCommand.GetControlSurfaceHostCommandRef(),
                baseMarker.GetControlSurfaceHostMarkerRef()};
        // These bytes are the UTF-8 form of the UTF-16 text that the ExecuteCommand entry expects.
        // The two spellings have to be changed together.
        ctx.data = Register("D\xC3\xBC");
        ctx.id = Register("I");
    }
    void TearDown() override
    {
        // Both handles are still registered at this point, because ExecuteCommand only reads them;
        // without the release each test would leave two texts behind.
        SS::Deallocate(ctx.data);
        SS::Deallocate(ctx.id);
    }

    // Holding the host here keeps the object behind recording.host alive for the whole test.
    zorcore::RefPtr<RecordingHost> host;
    zorcore::RefPtr<csh::ControlSurfaceHostBase> baseHost;
    RecordingTransport transport;
    RecordingMixer mixer;
    RecordingCommand command;
    RecordingMarker marker;
    csh::ControlSurfaceHostTransportBase baseTransport;
    csh::ControlSurfaceHostMixerBase baseMixer;
    csh::ControlSurfaceHostCommandBase baseCommand;
    csh::ControlSurfaceHostMarkerBase baseMarker;
    Refs recording{};
    Refs base{};
    Outs outs = Sentinels();
    Ctx ctx{};
};

TEST_F(HostSuites, PublishedTablesHaveTheCatalogueSizes)
{
    // The tables contribute 4 + 21 + 38 + 4 + 3 = 70 functions. Comparing the sum with the list
    // makes sure that a function added to a table cannot stay untested.
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostSuite1) +
                  MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostTransportSuite1) +
                  MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMixerSuite1) +
                  MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostCommandSuite1) +
                  MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMarkerSuite1),
              Entries().size());
    // Pins the total as well, so adding a function and its entry together still forces a
    // deliberate change of this number.
    EXPECT_EQ(Entries().size(), 70u);
}

TEST_F(HostSuites, EveryEntryReachesItsMethodWithArgumentsAndResultUnchanged)
{
    // Raised by one for each entry, so the answers run from 0x7E570001 to 0x7E570046. A result
    // left over from the previous entry, or one replaced by a fixed code, cannot match.
    MIRVASDK_Result answer = 0x7E570000;
    for (const Entry& entry : Entries()) {
        SCOPED_TRACE(entry.name);
        log.result = ++answer;
        // Clearing the text and the counter for each entry keeps a function that calls nothing
        // from passing on the record of the one before it.
        log.last.clear();
        log.calls = 0;
        Outs o = Sentinels();
        // The Outs is new in each round, so the pointer has to be aimed at it again; the old one
        // would refer to an object whose lifetime has ended.
        ctx.out = &o.handles[0];
        const MIRVASDK_Result result = entry.invoke(recording, o, ctx);
        // Exactly one call: a function that reached the method twice would otherwise pass, because
        // the log keeps only the last record.
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(log.last, entry.expected(o));
        // ExecuteCommand calls a void method, so its answer can only be success; for the other
        // entries the application's code must come back bit for bit.
        EXPECT_EQ(result, entry.returnsMethodResult ? answer : MIRVASDK_Success);
        // A failing (string) method registers nothing: the out handle keeps its bytes.
        EXPECT_TRUE(Same(o, Sentinels()));
    }
}

// Runs the list against objects that override nothing. The expected answer is
// MIRVASDK_Unimplemented, with the caller's memory and the string registry both unchanged.
TEST_F(HostSuites, EveryEntryWithoutOverrideIsUnimplementedAndWritesNothing)
{
    for (const Entry& entry : Entries()) {
        SCOPED_TRACE(entry.name);
        Outs o = Sentinels();
        ctx.out = &o.handles[0];
        // Counted before each call and compared after it, so the check does not depend on the two
        // texts that the fixture has already registered.
        const std::size_t registered = SS::RegisteredCount();
        const MIRVASDK_Result result = entry.invoke(base, o, ctx);
        // ExecuteCommand again reports success, since its void method has no way to say that it is
        // unimplemented.
        EXPECT_EQ(result, entry.returnsMethodResult ? MIRVASDK_Unimplemented : MIRVASDK_Success);
        EXPECT_TRUE(Same(o, Sentinels()));
        // Untouched out handles alone would not reveal a text that was registered and then lost;
        // the count does.
        EXPECT_EQ(SS::RegisteredCount(), registered);
    }
}

TEST_F(HostSuites, StringEntriesRefuseNullOutHandleWithoutCallingTheApplication)
{
    for (const Entry& entry : Entries()) {
        if (!entry.returnsString)
            continue;
        SCOPED_TRACE(entry.name);
        log.calls = 0;
        // The application would answer success if it were asked, so the refusal can come only from
        // the check on the pointer.
        log.result = MIRVASDK_Success;
        Outs o = Sentinels();
        ctx.out = nullptr;
        EXPECT_EQ(entry.invoke(recording, o, ctx), MIRVASDK_BadParameter);
        // Checking the pointer afterwards would not be enough: the application must not run at all
        // when its text has nowhere to go.
        EXPECT_EQ(log.calls, 0);
        EXPECT_TRUE(Same(o, Sentinels()));
    }
}

TEST_F(HostSuites, StringEntriesRegisterTheTextOnSuccessForThePluginToRead)
{
    // Reading goes through the acquired string table, so the handle is checked across the same
    // interface that a plug-in uses.
    const MIRVASDK_StringSuite1& strings = Tables::Get().strings;
    for (const Entry& entry : Entries()) {
        if (!entry.returnsString)
            continue;
        SCOPED_TRACE(entry.name);
        log.result = MIRVASDK_Success;
        Outs o = Sentinels();
        ctx.out = &o.handles[0];
        // A fatal assertion, because after a failure the handle would still hold sentinel bytes
        // and the remaining steps would make no sense.
        ASSERT_EQ(entry.invoke(recording, o, ctx), MIRVASDK_Success);
        // Read back as a plug-in does, then dispose as the plug-in must.
        char buffer[64] = {};
        // Capacity on input. The longest text, "T-GetComponentParameterDisplay", takes 31 bytes
        // with its terminator, so 64 is enough for each entry.
        MIRVASDK_U32 length = sizeof buffer;
        ASSERT_EQ(strings.CopyToUTF8String(&o.handles[0], reinterpret_cast<MIRVASDK_U8*>(buffer), &length),
                  MIRVASDK_Success);
        // Keeps what follows the last space: "mixer 20 GetChannelName" becomes "GetChannelName",
        // and the expected text is then "T-GetChannelName".
        const std::string method = std::string(entry.name).substr(std::string(entry.name).rfind(' ') + 1);
        EXPECT_EQ(std::string(buffer), "T-" + method);
        // Each successful call registers a new text that now belongs to the caller, so it is
        // released before the next entry runs.
        EXPECT_EQ(strings.DisposeString(&o.handles[0]), MIRVASDK_Success);
        // The only entry with more than one text. Its first handle was already checked and
        // released above; the other three are read here in order and then released.
        if (method == "GetCommand") {
            EXPECT_EQ(Text(o.handles[1]), "second");
            // Text would return its marker if the empty string had been left unregistered, so this
            // proves that an empty text gets a real handle.
            EXPECT_EQ(Text(o.handles[2]), "");
            // The UTF-16 surrogate pair of the last character has to arrive as a single four-byte
            // UTF-8 sequence, and not as two separately encoded halves.
            EXPECT_EQ(Text(o.handles[3]), "f\xC3\xBCnf \xF0\x9F\x98\x80");
            for (int i = 1; i < 4; ++i)
                EXPECT_EQ(strings.DisposeString(&o.handles[i]), MIRVASDK_Success);
        }
    }
}

// Leaves out one of the four pointers at a time. Refusal must come before the application is
// called and before any of the remaining handles is written.
TEST_F(HostSuites, GetCommandRefusesAnyNullOutHandle)
{
    MIRVASDK_String h[4];
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        // Rebuilt in each round so that exactly one pointer is null; the gap left by the round
        // before is filled again.
        MIRVASDK_String* p[4] = {&h[0], &h[1], &h[2], &h[3]};
        p[missing] = nullptr;
        log.calls = 0;
        log.result = MIRVASDK_Success;
        // Refilled in each round, so a handle written in an earlier round cannot distort the
        // comparison below.
        std::memset(h, 0x5A, sizeof h);
        EXPECT_EQ(Tables::Get().command.GetCommand(recording.command, 0, p[0], p[1], p[2], p[3]), MIRVASDK_BadParameter);
        EXPECT_EQ(log.calls, 0);
        // Includes the handle whose pointer was withheld; it could not have been written anyway,
        // so one loop over the four is simpler than leaving it out.
        for (const MIRVASDK_String& handle : h) {
            MIRVASDK_String untouched;
            std::memset(&untouched, 0x5A, sizeof untouched);
            EXPECT_EQ(std::memcmp(&handle, &untouched, sizeof handle), 0);
        }
    }
}

TEST_F(HostSuites, ExecuteCommandReadsHandlesAndLeavesThemToThePlugin)
{
    // A handle that was once valid. Using it must fail the lookup, although its bytes came from
    // the registry itself.
    const MIRVASDK_String gone = Register("gone");
    SS::Deallocate(gone);
    // Bytes that were never handed out by the registry; the case relies on no registered handle
    // having this pattern.
    MIRVASDK_String never;
    std::memset(&never, 0x3C, sizeof never);

    // The cases fix the rules. Null data counts as empty text, data that cannot be found is a bad
    // parameter, and a null or unknown command is ignored with a success result. Where both
    // arguments are unusable, the error for the data takes precedence.
    const struct {
        const char* name;
        const MIRVASDK_String* data;
        const MIRVASDK_String* id;
        MIRVASDK_Result result;
        const char* expectedCall; // null: the application is not called
    } cases[] = {
        {"both registered", &ctx.data, &ctx.id, MIRVASDK_Success, "ExecuteCommand(s:D\xC3\xBC,s:I,)"},
        {"null data is empty data", nullptr, &ctx.id, MIRVASDK_Success, "ExecuteCommand(s:,s:I,)"},
        {"disposed data", &gone, &ctx.id, MIRVASDK_BadParameter, nullptr},
        {"never registered data", &never, &ctx.id, MIRVASDK_BadParameter, nullptr},
        {"disposed command", &ctx.data, &gone, MIRVASDK_Success, nullptr},
        {"null command", &ctx.data, nullptr, MIRVASDK_Success, nullptr},
        {"disposed data wins over null command", &gone, nullptr, MIRVASDK_BadParameter, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the counter and the last call together, so a case that must not reach the
        // application is judged on its own.
        log = CallLog{};
        // The result alone does not tell a skipped command from an executed one, as both give
        // success; the call count below makes the difference.
        EXPECT_EQ(Tables::Get().command.ExecuteCommand(recording.command, c.data, c.id), c.result);
        if (c.expectedCall) {
            EXPECT_EQ(log.calls, 1);
            // Data comes first and the command second, in the table function as well as in the C++
            // method; a swap would exchange the two texts here.
            EXPECT_EQ(log.last, c.expectedCall);
        } else {
            EXPECT_EQ(log.calls, 0);
        }
    }
    // The plug-in still owns its handles.
    EXPECT_EQ(Text(ctx.data), "D\xC3\xBC");
    // Still readable after being used in several cases, so neither a successful nor a refused call
    // releases the caller's handles.
    EXPECT_EQ(Text(ctx.id), "I");
}

TEST_F(HostSuites, GetTimeDisplayStringHandsTheKindPointerThroughForTheApplicationToUpdate)
{
    // A small stand-alone transport, needed because the recorder logs the kind pointer but never
    // reads or writes through it.
    class Clock : public csh::ControlSurfaceHostTransportBase {
    public:
        MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32 selector,
                                             zorcore::UString& text) const override
        {
            // The proper text appears only for selector 2, so the final comparison also proves
            // that the selector arrived unchanged.
            text = selector == 2 ? u"01:02:03:04" : u"?";
            *ioKind += 1;
            return MIRVASDK_Success;
        }
    } clock;
    // Starts at 41 and must end at 42: the method has to read the caller's value and write back to
    // the same variable. A library that passed a fresh local would leave 41 here.
    MIRVASDK_U32 kind = 41;
    MIRVASDK_String handle{};
    ASSERT_EQ(Tables::Get().transport.GetTimeDisplayString(clock.GetControlSurfaceHostTransportRef(), &kind, 2, &handle),
              MIRVASDK_Success);
    EXPECT_EQ(kind, 42u);
    EXPECT_EQ(Text(handle), "01:02:03:04");
    EXPECT_TRUE(SS::Deallocate(handle));
}

TEST_F(HostSuites, ReferenceOfASubobjectLeadsBackToTheSameObject)
{
    // An application class deriving from several channel bases hands out each base's own
    // address; every table must land on the right subobject.
    class Everything : public csh::ControlSurfaceHostTransportBase, public csh::ControlSurfaceHostMarkerBase {
    public:
        // The fixed answer 11 and the echoed index differ, so each result shows which override was
        // reached.
        MIRVASDK_Result Play() override { return 11; }
        MIRVASDK_Result GotoMarker(MIRVASDK_U32 index) override { return static_cast<MIRVASDK_Result>(index); }
    } app;
    // The two bases sit at different addresses inside app, so their references differ too.
    // Treating one as the start of the whole object would call through the wrong virtual table.
    EXPECT_EQ(Tables::Get().transport.Play(app.GetControlSurfaceHostTransportRef()), 11);
    EXPECT_EQ(Tables::Get().marker.GotoMarker(app.GetControlSurfaceHostMarkerRef(), 12), 12);
}

TEST_F(HostSuites, HostReferenceIsTheObjectAndChannelsAreHandedOut)
{
    // Shows the usual starting point for a plug-in: it is given the host reference and asks it for
    // the channels.
    class App : public csh::ControlSurfaceHostBase {
    public:
        MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** out) override
        {
            *out = transport.GetControlSurfaceHostTransportRef();
            return MIRVASDK_Success;
        }
        // Lives inside the host object, so the reference handed out above remains valid for as
        // long as the host does.
        RecordingTransport transport;
    };
    const zorcore::RefPtr<App> app(new App);
    // Compares plain addresses: the C reference has to be the address of the
    // ControlSurfaceHostBase part itself, with no wrapper object or offset in between.
    EXPECT_EQ(static_cast<void*>(app->GetControlSurfaceHostRef()),
              static_cast<void*>(static_cast<csh::ControlSurfaceHostBase*>(app.get())));
    MIRVASDK_ControlSurfaceHostTransport* transportRef = nullptr;
    // Fatal on failure, since transportRef would still be null and is used for a call right
    // afterwards.
    ASSERT_EQ(Tables::Get().host.GetTransportRef(app->GetControlSurfaceHostRef(), &transportRef), MIRVASDK_Success);
    log.result = 5;
    // Completes the chain: the reference obtained from one table is used with another and reaches
    // the recorder inside the host, which answers 5 and logs the call.
    EXPECT_EQ(Tables::Get().transport.Play(transportRef), 5);
    EXPECT_EQ(log.last, "Play()");
}

} // namespace
