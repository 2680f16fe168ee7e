/*
 * Checks what the library asks of a suite broker, first with fake brokers and then with the real
 * one. RecBasicAcquire hands out kRecordingSuites, whose entries append what they receive to the
 * shared calls vector, and the tests compare that log with the expected requests. BindSuiteBroker
 * sets library-wide state that outlives a test, so each test binds the broker it needs before
 * doing anything else and clears the log just before the step it measures.
 */
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKBroker.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;

namespace {

// A recording broker: what the library asks of the application's broker, exactly.
struct Call {
    std::string entry;
    std::string name;
    int32_t major = 0;
    int32_t minor = 0;
    const void* list = nullptr;
    const void* plugin = nullptr;
    const void* table = nullptr;
    bool outPointerGiven = false;
};
// Global because the broker entries are plain function pointers with no context argument. It
// carries over from one test to the next, so a test has to clear it before counting.
std::vector<Call> calls;

PKResult RecAddSuite(PKSuiteList* list, PKPlugin* plugin, const char* name, int32_t major, int32_t minor,
                     const void* table, PKSuiteRef** outRef)
{
    calls.push_back({"AddSuite", name, major, minor, list, plugin, table, outRef != nullptr});
    return PK_Success;
}
PKResult RecAcquireSuite(PKSuiteList* list, const char* name, int32_t major, int32_t minor, const void** table)
{
    calls.push_back({"AcquireSuite", name, major, minor, list, nullptr, nullptr, table != nullptr});
    return PK_SuiteNotFound;
}
PKResult RecReleaseSuite(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
{
    // The omitted trailing members take their defaults, so plugin and table stay null and
    // outPointerGiven stays false.
    calls.push_back({"ReleaseSuite", name, major, minor, list});
    return PK_Success;
}
// The first two entries are null, so the library may use only add, acquire and release here; a
// call through either of the others would crash the test.
const PKSuitesSuite2 kRecordingSuites = {nullptr, nullptr, RecAddSuite, RecAcquireSuite, RecReleaseSuite};

PKResult RecBasicAcquire(const char* name, int32_t version, const void** suite)
{
    // The basic suite has a single version number; it is logged as major, with minor fixed at 0.
    calls.push_back({"Basic.AcquireSuite", name, version, 0, nullptr, nullptr, nullptr, suite != nullptr});
    *suite = &kRecordingSuites;
    return PK_Success;
}
const PKBasicSuite kRecordingBasic = {RecBasicAcquire, nullptr};

PKResult RefusingAcquire(const char*, int32_t, const void**) { return PK_SuiteNotFound; }
const PKBasicSuite kRefusingBasic = {RefusingAcquire, nullptr};

TEST(SuiteBinding, AsksForSuitesSuiteVersion2AndRegistersWithVersions1And1)
{
    calls.clear();
    EXPECT_EQ(csh::BindSuiteBroker(&kRecordingBasic), PK_Success);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, "Basic.AcquireSuite");
    EXPECT_EQ(calls[0].name, "PK Suites Suite");
    EXPECT_EQ(calls[0].major, 2);
    EXPECT_EQ(csh::GetBasicSuite(), &kRecordingBasic);
    EXPECT_EQ(csh::GetSuitesSuite(), &kRecordingSuites);

    // Drops the acquire logged while binding, so the count of 1 below covers registration alone.
    calls.clear();
    csh::RegisterStringSuite();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, "AddSuite");
    EXPECT_EQ(calls[0].name, "MIRVASDK StringSuite");
    EXPECT_EQ(calls[0].major, 1);
    EXPECT_EQ(calls[0].minor, 1);
    EXPECT_EQ(calls[0].list, nullptr);
    EXPECT_EQ(calls[0].plugin, nullptr);
    EXPECT_EQ(calls[0].table, csh::StringSuite::GetStringSuiteTable());
    EXPECT_TRUE(calls[0].outPointerGiven);
}

TEST(SuiteBinding, PluginSuitesAreAcquiredAndReleasedFromTheirOwnList)
{
    csh::BindSuiteBroker(&kRecordingBasic);
    calls.clear();
    // An invented address that is only compared, never dereferenced; it shows that the list is
    // passed on unchanged.
    auto* list = reinterpret_cast<PKSuiteList*>(0x1000);
    const void* table = nullptr;
    EXPECT_EQ(csh::AcquirePluginSuite(list, "MIRVASDK ControlSurfacePlugin Suite", &table), PK_SuiteNotFound);
    EXPECT_EQ(table, nullptr); // left as the broker wrote it
    csh::ReleasePluginSuite(list, "MIRVASDK ControlSurfacePlugin Suite");
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& c : calls) {
        EXPECT_EQ(c.list, list);
        EXPECT_EQ(c.name, "MIRVASDK ControlSurfacePlugin Suite");
        EXPECT_EQ(c.major, 1);
        EXPECT_EQ(c.minor, 1);
    }
}

TEST(SuiteBinding, WithoutSuitesSuiteNothingIsAttempted)
{
    EXPECT_EQ(csh::BindSuiteBroker(&kRefusingBasic), PK_SuiteNotFound);
    EXPECT_EQ(csh::GetSuitesSuite(), nullptr);
    // The refusing broker logs nothing, so an entry appearing after this point would mean that a
    // suites table from an earlier binding is still in use.
    calls.clear();
    csh::RegisterStringSuite();
    const void* table = nullptr;
    EXPECT_NE(csh::AcquirePluginSuite(nullptr, "x", &table), PK_Success);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(csh::BindSuiteBroker(nullptr), PK_BadParameter);
}

TEST(SuiteBinding, RealBrokerPublishesOnlyTheStringSuite)
{
    PKBroker_ResetGlobalList();
    ASSERT_EQ(csh::BindSuiteBroker(PKBroker_GetBasicSuite()), PK_Success);
    csh::RegisterStringSuite();

    const void* table = nullptr;
    ASSERT_EQ(csh::GetSuitesSuite()->AcquireSuite(nullptr, kMIRVASDK_StringSuite, 1, 1, &table), PK_Success);
    EXPECT_EQ(table, csh::StringSuite::GetStringSuiteTable());
    csh::GetSuitesSuite()->ReleaseSuite(nullptr, kMIRVASDK_StringSuite, 1, 1);

    // Only the string suite was registered above, so the host suites must be unknown to the
    // broker.
    for (const char* name :
         {kMIRVASDK_ControlSurfaceHostSuite, kMIRVASDK_ControlSurfaceHostTransportSuite,
          kMIRVASDK_ControlSurfaceHostMixerSuite, kMIRVASDK_ControlSurfaceHostCommandSuite,
          kMIRVASDK_ControlSurfaceHostMarkerSuite}) {
        const void* none = nullptr;
        EXPECT_EQ(csh::GetSuitesSuite()->AcquireSuite(nullptr, name, 1, 1, &none), PK_SuiteNotFound) << name;
    }
    // The broker's own registration suite and the string suite, nothing else.
    EXPECT_EQ(PKBroker_CountSuites(nullptr), 2);
}

} // namespace
