#pragma once

// The fixture of the tests that run zorrefapp as a child: a scratch folder for its
// preferences, plug-ins and outputs, the application and an oscdump listener as children
// (ended after every test, also a failed one), and the steps these tests share. Every wait
// is bounded. The test program defines ZOR_REFAPP_EXE.

#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zorapptest {

class AppFixture : public ::testing::Test {
protected:
    using Path = std::filesystem::path;

    // base: where the scratch folder is made (empty: the temporary folder).
    explicit AppFixture(const std::string& prefix, const Path& base = {}) : dir_(prefix, base) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir_.Made()) << "no scratch folder";
        ASSERT_FALSE(BuiltPlugins().empty()) << "ZOR_PLUGIN_DIR is not set";
        pluginDir_ = BuiltPlugins();
    }
    void TearDown() override
    {
        app_.Kill();
        dump_.Kill();
    }

    // Where the build put the plug-ins and the fixture modules (empty when the test runs
    // outside ctest).
    static Path BuiltPlugins() { return EnvPath("ZOR_PLUGIN_DIR"); }
    static Path BuiltFixtures() { return EnvPath("ZOR_FIXTURE_DIR"); }

    // A plug-in folder of the test's own with the given built plug-ins (files or folders,
    // such as a surface's maps); AddFixture puts fixture modules in it.
    void UsePluginFolder(const std::vector<std::string>& plugins = {"osc.mcsrf"})
    {
        const Path folder = dir_ / "plugins";
        std::filesystem::create_directories(folder);
        for (const std::string& name : plugins) {
            ASSERT_TRUE(std::filesystem::exists(BuiltPlugins() / name)) << name;
            std::filesystem::copy(BuiltPlugins() / name, folder / name, std::filesystem::copy_options::recursive);
        }
        pluginDir_ = folder;
    }
    void AddFixture(const std::string& name)
    {
        const Path module = BuiltFixtures() / (name + ".mcsrf");
        ASSERT_TRUE(std::filesystem::exists(module)) << module;
        std::filesystem::copy_file(module, pluginDir_ / module.filename());
    }

    Path Prefs() const { return dir_ / "prefs"; }
    Path SettingsFile() const { return Prefs() / "ControlSurface" / "ControlSurfaceSettings.xml"; }
    std::vector<std::string> AppArgs(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> args = {ZOR_REFAPP_EXE, "--prefs", Prefs().string(), "--plugins", pluginDir_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Runs a program to its end; returns its output (stdout and stderr).
    std::string RunProgram(const std::vector<std::string>& args, int expectedExit = 0)
    {
        ChildProcess child;
        const Path out = dir_ / "run.txt";
        EXPECT_TRUE(child.Start(args, out.string()));
        int code = -1;
        EXPECT_TRUE(child.Wait(kAppWait, code)) << "still running: " << ReadFile(out);
        EXPECT_EQ(code, expectedExit) << ReadFile(out);
        return ReadFile(out);
    }
    std::string RunApp(const std::vector<std::string>& extra, int expectedExit = 0)
    {
        return RunProgram(AppArgs(extra), expectedExit);
    }
    // A tool (oscsend...) that must succeed.
    void RunTool(const std::vector<std::string>& args)
    {
        ChildProcess tool;
        const Path out = dir_ / "tool.txt";
        ASSERT_TRUE(tool.Start(args, out.string()));
        int code = -1;
        ASSERT_TRUE(tool.Wait(kAppWait, code));
        ASSERT_EQ(code, 0) << ReadFile(out);
    }
    void OscSend(const std::vector<std::string>& message)
    {
        std::vector<std::string> args = {"oscsend", "127.0.0.1", std::to_string(oscPort_)};
        args.insert(args.end(), message.begin(), message.end());
        RunTool(args);
    }

    // The application in the background, not waited for.
    void LaunchApp(const std::vector<std::string>& extra)
    {
        ASSERT_TRUE(app_.Start(AppArgs(extra), (dir_ / "app.txt").string()));
    }
    // The application in the background; done once its surface says where it listens
    // (with "--osc-port auto" in extra).
    void StartApp(const std::vector<std::string>& extra, const std::string& address = "127.0.0.1")
    {
        ASSERT_NO_FATAL_FAILURE(LaunchApp(extra));
        ASSERT_TRUE(WaitFor([&] { return (oscPort_ = SaidOscPort(AppOutput(), address)) != 0; })) << AppOutput();
    }
    // Done once the application's main loop prints its status: its buttons are bound, and a
    // surface moved into a process of its own at start-up listens anew.
    void WaitForStatus()
    {
        ASSERT_TRUE(WaitFor([&] { return AppOutput().find(" | surfaces ") != std::string::npos; })) << AppOutput();
    }
    // oscdump on a port of the system's choice (so that no port picked here can be taken
    // in the meantime); the test learns which.
    void StartListener()
    {
        ASSERT_TRUE(dump_.Start({"oscdump", "-L", "0"}, (dir_ / "dump.txt").string()));
        ASSERT_TRUE(WaitFor([&] { return (dumpPort_ = BoundUdpPort(dump_.Pid())) != 0; })) << "oscdump bound no port";
    }
    // Points the surface's feedback (strip buttons and values, master section, timecode) at the
    // listener; done once the surface reports its transport there. With rereadPort, the port
    // is read again from the application's output each time (the surface may have moved).
    void ConnectListener(bool rereadPort = false)
    {
        using namespace std::chrono_literals;
        const bool connected = WaitFor([&] {
            if (rereadPort && (oscPort_ = SaidOscPort(AppOutput())) == 0)
                return false;
            OscSend({"/set_surface", "iiiiiii", "8", "0", "83", "3", "0", "0", std::to_string(dumpPort_)});
            return WaitFor([&] { return Dump().find(" /transport_stop i ") != std::string::npos; }, 200ms);
        });
        ASSERT_TRUE(connected) << "app output:\n" << AppOutput() << "\ndump:\n" << Dump();
    }
    // Ends the application as a person would; its whole output.
    std::string StopApp()
    {
        int code = -1;
        EXPECT_TRUE(app_.Terminate(kAppWait, code)) << AppOutput();
        EXPECT_EQ(code, 0) << AppOutput();
        return AppOutput();
    }

    std::string AppOutput() const { return ReadFile(dir_ / "app.txt"); }
    std::string Dump() const { return ReadFile(dir_ / "dump.txt"); }

    zortest::ScratchFolder dir_;
    Path pluginDir_;
    int oscPort_ = 0;
    int dumpPort_ = 0;
    ChildProcess app_;
    ChildProcess dump_;

private:
    static Path EnvPath(const char* variable)
    {
        const char* value = std::getenv(variable);
        return value ? Path(value) : Path();
    }
};

} // namespace zorapptest
