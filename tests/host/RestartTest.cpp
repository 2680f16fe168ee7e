#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace hosttest;

namespace {

std::string RunProbe(const std::string& mode, const TempDir& prefs, const TempDir& plugins, const TempDir& scratch)
{
    const auto out = scratch.path() / (mode + ".txt");
    const std::string command = std::string(ZOR_RESTART_PROBE) + " " + mode + " '" + prefs.path().string() + "' '" +
                                plugins.path().string() + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Restart, ASecondProcessFindsTheSameActivePluginsInOrderWithTheirSettings)
{
    TempDir prefs, plugins, scratch;
    for (const char* name : {"alpha", "beta", "gamma"})
        plugins.AddModule("good", std::string(name) + ".mcsrf");

    RunProbe("first", prefs, plugins, scratch);
    const std::string second = RunProbe("second", prefs, plugins, scratch);
    EXPECT_EQ(second,
              "active fixture.gamma [settings of fixture.gamma \xC3\xA9\xE2\x82\xAC]\n"
              "active fixture.alpha [settings of fixture.alpha \xC3\xA9\xE2\x82\xAC]\n"
              "loaded gamma;alpha;\n"); // in active order; beta stays unloaded
}

} // namespace
