#include <zorcontrolsurfacehost/StringSuite.h>

#include <mirvasdk/MIRVASDK.h>

#include <gtest/gtest.h>

extern "C" {
int c_plugin_string_round_trip(const MIRVASDK_StringSuite1* suite, char* failure, size_t failureSize);
size_t c_sizeof_string_handle(void);
size_t c_sizeof_plugin_funcs(void);
size_t c_entries_of_mixer_suite(void);
}

TEST(StringSuiteFromC, PluginWrittenInCRoundTripsText)
{
    char failure[256] = {0};
    const std::size_t before = zorcontrolsurfacehost::StringSuite::RegisteredCount();
    EXPECT_EQ(c_plugin_string_round_trip(zorcontrolsurfacehost::StringSuite::GetStringSuiteTable(), failure,
                                         sizeof failure),
              0)
        << failure;
    EXPECT_EQ(zorcontrolsurfacehost::StringSuite::RegisteredCount(), before);
}

TEST(StringSuiteFromC, CAndCppAgreeOnLayout)
{
    EXPECT_EQ(c_sizeof_string_handle(), sizeof(MIRVASDK_String));
    EXPECT_EQ(c_sizeof_plugin_funcs(), sizeof(MIRVASDK_ControlSurfacePluginFuncs));
    EXPECT_EQ(c_entries_of_mixer_suite(), 38u);
}
