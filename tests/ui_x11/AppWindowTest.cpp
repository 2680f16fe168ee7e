// zorrefapp --window on a private X server, used with xdotool as a person would: open the
// device list editor, add the OSC surface, give it another port in its own settings dialog,
// bind one of its buttons in the assignment dialog, and see an OSC client's fader move on the
// screen. The settings file and a later start show what the session did.
#include "X11TestSupport.h"

#include "../support/ScratchFolder.h"

#include "../support/AppTestSupport.h"
#include "../ui_assign/AssignTestSupport.h"

#include <zorui/UI_ArchivedDialog.h>
#include <zorui/x11/X11WindowSystem.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_Popup.h>

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <quillo/Supplier.h>

#include <zorcore/BinaryEncoding.h>

#ifdef ZOR_HAVE_OSC_SETTINGS_DIALOG
#include "OscSettingsDialog.h"
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace xtest {
namespace {

namespace fs = std::filesystem;
using zorcore::RefPtr;
using zorapptest::FreeUdpPort;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The plug-in's settings text as the settings file keeps it (encoded).
std::string PluginSettingsText(const std::string& file)
{
    const std::string key = "<key>PluginSettings</key>";
    const std::size_t at = file.find(key);
    const std::size_t start = at == std::string::npos ? at : file.find("<ustring>", at);
    const std::size_t end = start == std::string::npos ? start : file.find("</ustring>", start);
    if (end == std::string::npos)
        return {};
    std::vector<unsigned char> bytes;
    if (!zorcore::DecodeBinaryDataFromUTF8String(file.substr(start + 9, end - start - 9), bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// Where a node of a layout lies in its window, read from the library's own layout.
Quillo::FloatRect NodeRect(const std::string& layout, const std::string& id)
{
    RefPtr<zorui::UI_ArchivedDialog> dialog(new zorui::UI_ArchivedDialog(
        &Quillo::Supplier::Default(),
        zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance().GetResourceManager(), layout, u"", nullptr));
    RefPtr<zorui::UI_Node> node = dialog->GetNodeForID(id);
    return node ? node->UI_GetWindowRect() : Quillo::FloatRect{};
}

std::string N(float v)
{
    return std::to_string(static_cast<int>(std::lround(v)));
}

// xdotool words that find a window by its title, then move the pointer to a point of it.
std::vector<std::string> In(const std::string& title, float x, float y)
{
    return {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "mousemove", "--window", "%1", N(x), N(y)};
}

std::vector<std::string> Center(const std::string& title, const Quillo::FloatRect& r)
{
    return In(title, r.left + r.width / 2.0f, r.top + r.height / 2.0f);
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class AppWindowTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!HaveProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        scratch = std::make_unique<zortest::ScratchFolder>("zor-appwindow");
        ASSERT_TRUE(scratch->Made());
        dir = scratch->Path();
        const char* plugins = std::getenv("ZOR_PLUGIN_DIR");
        ASSERT_NE(plugins, nullptr);
        fs::create_directories(dir / "plugins");
        fs::copy_file(fs::path(plugins) / "osc.mcsrf", dir / "plugins" / "osc.mcsrf");
        oscPort = FreeUdpPort();
    }
    void TearDown() override
    {
        StopProgram(app);
        ScreenTest::TearDown();
        scratch.reset();
    }

    pid_t StartApp(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args{ZOR_REFAPP_EXE, "--prefs", (dir / "prefs").string(), "--plugins",
                                      (dir / "plugins").string(), "--osc-port", std::to_string(oscPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        return StartProgram(args, Display(), (dir / "app.txt").string());
    }

    // Sends one OSC message with the liblo tools, to the application's port.
    void OscSend(const std::vector<std::string>& message)
    {
        std::vector<std::string> args{"oscsend", "127.0.0.1", std::to_string(oscPort)};
        args.insert(args.end(), message.begin(), message.end());
        const pid_t pid = StartProgram(args, {});
        int status = -1;
        for (int i = 0; i < 500 && !HasEnded(pid, status); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // What a program on the display printed.
    std::string Output(const std::vector<std::string>& argv)
    {
        const fs::path out = dir / "output.txt";
        fs::remove(out);
        const pid_t pid = StartProgram(argv, Display(), out.string());
        int status = -1;
        PumpUntil([&] { return HasEnded(pid, status); });
        return ReadText(out);
    }

    // The X window with that title, by xdotool; 0 when none shows.
    std::uint32_t FindWindow(const std::string& title, bool wait = true)
    {
        std::vector<std::string> args{"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"};
        if (wait)
            args.insert(args.begin() + 2, "--sync");
        return static_cast<std::uint32_t>(std::strtoul(Output(args).c_str(), nullptr, 10));
    }

    // The display the application and the tools run on: the shared one unless a test has a
    // server of its own.
    std::string Display() const { return display.empty() ? SharedServer()->GetDisplay() : display; }

    std::unique_ptr<zortest::ScratchFolder> scratch;
    fs::path dir;
    int oscPort = 0;
    pid_t app = -1;
    std::string display;
};

TEST_F(AppWindowTest, APersonAddsTheOscSurfaceSetsItsPortBindsAButtonAndSeesAFaderMove)
{
    // A first start keeps the OSC surface's port in the settings; the window starts with no
    // device active, so that Add offers the OSC surface (which gets its stored settings back).
    {
        const pid_t first = StartApp({"--seconds", "0.2"});
        int status = -1;
        for (int i = 0; i < 1000 && !HasEnded(first, status); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(status, 0) << ReadText(dir / "app.txt");
    }
    app = StartApp({"--window", "--deactivate", "zor.osc.surface", "--seconds", "120"});
    ASSERT_GT(app, 0);

    const Quillo::FloatRect add = NodeRect("ControlSurfaceListEditor", "AddButton");
    const Quillo::FloatRect popup = NodeRect("ControlSurfaceConfig", "DeviceClassPopup");
    const Quillo::FloatRect assignments = NodeRect("ControlSurfaceConfig", "ButtonAssignments");
    const Quillo::FloatRect configOK = NodeRect("ControlSurfaceConfig", "OkButton");
    const Quillo::FloatRect find = NodeRect("ControlSurfaceButtonAssignmentDialog", "FindTextEdit");
    const Quillo::FloatRect hosts = NodeRect("ControlSurfaceButtonAssignmentDialog", "HostCommandList");
    const Quillo::FloatRect buttons = NodeRect("ControlSurfaceButtonAssignmentDialog", "ButtonCommandList");
    const Quillo::FloatRect assignOK = NodeRect("ControlSurfaceButtonAssignmentDialog", "OkButton");
    ASSERT_GT(add.width, 0.0f);
    ASSERT_GT(find.width, 0.0f);
    const float header = zorui::UI_MultiColumnTree::kHeaderHeight;
    const float row = zorui::UI_MultiColumnTree::kRowHeight;
    const std::string main = "zorrefapp";
    const std::string editor = "Control Surfaces";
    const std::string config = "Add Control Surface";
    const std::string assign = "Control Surface Button Assignments";

    // The main window's button, the editor's Add, the one device class in the popup.
    ASSERT_EQ(Xdotool(Then(In(main, 680 - 75, 23), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(editor, add), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(config, popup), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(config, popup.left + 20, popup.Bottom() + row / 2), {"click", "1"})), 0);
#ifdef ZOR_HAVE_OSC_SETTINGS_DIALOG
    // Settings...: the surface's own dialog, over the configuration dialog; a new port, OK.
    const Quillo::FloatRect settingsButton = NodeRect("ControlSurfaceConfig", "Settings");
    RefPtr<zorosc::OscSettingsDialog> oscLayout(new zorosc::OscSettingsDialog(zorosc::OscSettings(), nullptr));
    const Quillo::FloatRect port = oscLayout->UI_FindNodeByID("Port")->UI_GetWindowRect();
    const Quillo::FloatRect oscOK = oscLayout->UI_FindNodeByID("OK")->UI_GetWindowRect();
    const std::string osc = "OSC Control Surface Settings";
    ASSERT_EQ(Xdotool(Then(Center(config, settingsButton), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(osc, port.left + 20, port.top + port.height / 2), {"click", "1"})), 0);
    // Control+A, then typing replaces the whole value.
    ASSERT_EQ(Xdotool({"key", "ctrl+a"}), 0);
    oscPort = FreeUdpPort();
    ASSERT_EQ(Xdotool({"type", "--delay", "10", std::to_string(oscPort)}), 0);
    // The plug-in's dialog is transient for the dialog it was opened from.
    char parent[32];
    std::snprintf(parent, sizeof parent, "0x%x", FindWindow(config));
    EXPECT_NE(Output({"xprop", "-id", std::to_string(FindWindow(osc)), "WM_TRANSIENT_FOR"}).find(parent),
              std::string::npos)
        << parent;
    ASSERT_EQ(Xdotool(Then(Center(osc, oscOK), {"click", "1"})), 0);
#endif
    // Button Assignments: find "Start", drag the first command found onto the third button.
    ASSERT_EQ(Xdotool(Then(Center(config, assignments), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(assign, find.left + 20, find.top + find.height / 2), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool({"type", "--delay", "10", "Go to Start"}), 0);
    const float hostY = hosts.top + header + row / 2;
    const float buttonY = buttons.top + header + row * 2.5f;
    ASSERT_EQ(Xdotool(Then(Then(Then(In(assign, hosts.left + 30, hostY), {"mousedown", "1"}),
                                Then(In(assign, hosts.left + 40, hostY), {"sleep", "0.05"})),
                           Then(In(assign, buttons.left + 40, buttonY), {"sleep", "0.05", "mouseup", "1"}))),
              0);
    ASSERT_EQ(Xdotool(Then(Center(assign, assignOK), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(config, configOK), {"click", "1"})), 0);

    // An OSC client moves the second strip's fader (on the port set in the settings dialog,
    // where there is one); the main window shows it there.
    OscSend({"/strip/fader", "if", "2", "0.2"});
    const std::uint32_t mainWindow = FindWindow(main);
    ASSERT_NE(mainWindow, 0u);
    // The cap of strip 2 at 0.2 of its travel (the strip geometry of the session view).
    const float stripWidth = (680.0f - 16.0f) / 9.0f;
    const float stripLeft = 8.0f + stripWidth;
    // Below the lamps, the pan bar and the two sends.
    const float travelTop = 64.0f + 6.0f + 24.0f + 22.0f + 36.0f;
    const float travelBottom = 330.0f - 8.0f - 22.0f;
    const int capX = static_cast<int>(stripLeft + (stripWidth - 4.0f) * 0.38f - 8.0f);
    const int capY = static_cast<int>(travelTop + 0.8f * (travelBottom - travelTop));
    bool moved = false;
    for (int attempt = 0; attempt < 400 && !moved; ++attempt) {
        const auto shot = screen->CaptureNativeWindow(mainWindow);
        ASSERT_TRUE(shot);
        const Quillo::Color c = shot->GetPixel(capX, capY);
        moved = std::lround(c.red * 255) == 0x50 && std::lround(c.green * 255) == 0x5A &&
                std::lround(c.blue * 255) == 0x68;
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(moved) << "the fader cap is not where the OSC client put it";

    ::kill(app, SIGTERM);
    int status = -1;
    for (int i = 0; i < 1000 && !HasEnded(app, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app = -1;
    EXPECT_EQ(status, 0) << ReadText(dir / "app.txt");
    const std::string out = ReadText(dir / "app.txt");
    EXPECT_NE(out.find("channel 102 \"Dialog 2\" fader 0.200"), std::string::npos) << out;

    // The device is active with the button bound, in the settings file and on the next start.
    const std::string settings = ReadText(dir / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml");
    EXPECT_NE(settings.find("zor.osc.surface"), std::string::npos) << settings;
    const std::string text = PluginSettingsText(settings);
    EXPECT_NE(text.find("button3.command=transport.gotoStart\n"), std::string::npos) << text;
    EXPECT_NE(text.find("port=" + std::to_string(oscPort) + "\n"), std::string::npos) << text;
    const pid_t list = StartProgram({ZOR_REFAPP_EXE, "--prefs", (dir / "prefs").string(), "--plugins",
                                     (dir / "plugins").string(), "--list-devices"},
                                    {}, (dir / "list.txt").string());
    for (int i = 0; i < 1000 && !HasEnded(list, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(ReadText(dir / "list.txt").find("zor.osc.surface\tOSC Control Surface\tactive\tloaded"),
              std::string::npos);
}

#ifdef ZOR_HAVE_OSC_SETTINGS_DIALOG
// A device in a process of its own: its settings dialog comes from the bridge process, on the
// same display, as a window of its own (no parent across processes); what is typed there is
// the device's setting.
TEST_F(AppWindowTest, ADeviceInItsOwnProcessShowsItsSettingsDialogOnTheScreen)
{
    app = StartApp({"--window", "--isolate", "zor.osc.surface", "--seconds", "120"});
    ASSERT_GT(app, 0);
    const Quillo::FloatRect edit = NodeRect("ControlSurfaceListEditor", "EditButton");
    const Quillo::FloatRect list = NodeRect("ControlSurfaceListEditor", "DeviceList");
    const Quillo::FloatRect settingsButton = NodeRect("ControlSurfaceConfig", "Settings");
    const Quillo::FloatRect configOK = NodeRect("ControlSurfaceConfig", "OkButton");
    RefPtr<zorosc::OscSettingsDialog> oscLayout(new zorosc::OscSettingsDialog(zorosc::OscSettings(), nullptr));
    const Quillo::FloatRect port = oscLayout->UI_FindNodeByID("Port")->UI_GetWindowRect();
    const Quillo::FloatRect oscOK = oscLayout->UI_FindNodeByID("OK")->UI_GetWindowRect();
    const std::string editor = "Control Surfaces";
    const std::string config = "Configure Control Surface";
    const std::string osc = "OSC Control Surface Settings";
    const float rowY = list.top + zorui::UI_MultiColumnTree::kHeaderHeight + zorui::UI_MultiColumnTree::kRowHeight / 2;

    ASSERT_EQ(Xdotool(Then(In("zorrefapp", 680 - 75, 23), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(editor, list.left + 60, rowY), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(editor, edit), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(config, settingsButton), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(osc, port.left + 20, port.top + port.height / 2), {"click", "1"})), 0);
    EXPECT_EQ(Output({"xprop", "-id", std::to_string(FindWindow(osc)), "WM_TRANSIENT_FOR"}).find("window id"),
              std::string::npos)
        << "a window of its own";
    // Home, then Shift+End selects the value; typing replaces the selection.
    ASSERT_EQ(Xdotool({"key", "Home", "shift+End"}), 0);
    oscPort = FreeUdpPort();
    ASSERT_EQ(Xdotool({"type", "--delay", "10", std::to_string(oscPort)}), 0);
    ASSERT_EQ(Xdotool(Then(Center(osc, oscOK), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(config, configOK), {"click", "1"})), 0);

    // The surface, still in its own process, listens on the new port, where a client moves
    // a fader.
    const std::string listening = "listening on 127.0.0.1:" + std::to_string(oscPort);
    bool moved = false;
    for (int attempt = 0; attempt < 400 && !moved; ++attempt) {
        moved = ReadText(dir / "app.txt").find(listening) != std::string::npos;
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    OscSend({"/strip/fader", "if", "2", "0.3"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(app, SIGTERM);
    int status = -1;
    for (int i = 0; i < 1000 && !HasEnded(app, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app = -1;
    const std::string out = ReadText(dir / "app.txt");
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(moved) << out;
    EXPECT_NE(out.find("channel 102 \"Dialog 2\" fader 0.300"), std::string::npos) << out;
    const std::string text =
        PluginSettingsText(ReadText(dir / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml"));
    EXPECT_NE(text.find("port=" + std::to_string(oscPort) + "\n"), std::string::npos) << text;
}
#endif

// An open dialog runs its own loop: a stop request still ends the application, which closes
// the dialog and saves, instead of waiting for someone to answer it.
TEST_F(AppWindowTest, AStopRequestWhileADialogIsOpenClosesItAndSaves)
{
    app = StartApp({"--window", "--seconds", "120"});
    ASSERT_GT(app, 0);
    const Quillo::FloatRect list = NodeRect("ControlSurfaceListEditor", "DeviceList");
    const Quillo::FloatRect edit = NodeRect("ControlSurfaceListEditor", "EditButton");
    const Quillo::FloatRect configOK = NodeRect("ControlSurfaceConfig", "OkButton");
    const std::string editor = "Control Surfaces";
    const float rowY = list.top + zorui::UI_MultiColumnTree::kHeaderHeight + zorui::UI_MultiColumnTree::kRowHeight / 2;
    // The device list editor, then the modal configuration dialog of its first device, which
    // is waited for on the screen.
    ASSERT_EQ(Xdotool(Then(In("zorrefapp", 680 - 75, 23), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(In(editor, list.left + 60, rowY), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Then(Center(editor, edit), {"click", "1"})), 0);
    ASSERT_EQ(Xdotool(Center("Configure Control Surface", configOK)), 0);
    ::kill(app, SIGTERM);
    int status = -1;
    for (int i = 0; i < 1000 && !HasEnded(app, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ended = status != -1;
    if (ended)
        app = -1;
    const std::string out = ReadText(dir / "app.txt");
    EXPECT_TRUE(ended) << out;
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(dir / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml")) << out;
}

TEST_F(AppWindowTest, WithoutADisplayTheWindowOptionSaysSoAndFails)
{
    const pid_t run = StartProgram({ZOR_REFAPP_EXE, "--prefs", (dir / "prefs").string(), "--plugins",
                                    (dir / "plugins").string(), "--window", "--seconds", "5"},
                                   {}, (dir / "nodisplay.txt").string());
    int status = -1;
    for (int i = 0; i < 1000 && !HasEnded(run, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status, 2);
    EXPECT_NE(ReadText(dir / "nodisplay.txt").find("zorrefapp: --window: cannot open the X display"),
              std::string::npos)
        << ReadText(dir / "nodisplay.txt");
}

#ifdef ZOR_HAVE_OSC_SETTINGS_DIALOG
// Without the mouse: Tab and Space open the device list window, Insert adds, the class comes
// from the popup with the arrows, Return presses the focused Settings..., where a port is
// edited in the middle of its text; the value is in the settings file afterwards. Then the
// window: the application's class, an icon, a list that grows with it, a minimum it keeps,
// and closing by its own Close button.
TEST_F(AppWindowTest, TheKeyboardAloneAddsAndConfiguresADeviceAndTheWindowBehavesOnTheDesktop)
{
    app = StartApp({"--window", "--deactivate", "zor.osc.surface", "--seconds", "120"});
    ASSERT_GT(app, 0);
    const std::string editor = "Control Surfaces";
    const std::string osc = "OSC Control Surface Settings";
    const auto keys = [&](std::vector<std::string> names) {
        names.insert(names.begin(), {"key", "--delay", "30"});
        return Xdotool(names);
    };
    ASSERT_NE(FindWindow("zorrefapp"), 0u);
    ASSERT_EQ(keys({"Tab", "space"}), 0);
    const std::uint32_t editorWindow = FindWindow(editor);
    ASSERT_NE(editorWindow, 0u);
    ASSERT_EQ(keys({"Insert"}), 0);
    ASSERT_NE(FindWindow("Add Control Surface"), 0u);
    ASSERT_EQ(keys({"space", "Down", "Return", "Tab", "Return"}), 0);
    ASSERT_NE(FindWindow(osc), 0u);
    // Port, listen address, allowed clients, feedback port: the last one replaced by typing
    // (Tab selects a field's text), then its second digit replaced in the middle.
    ASSERT_EQ(keys({"Tab", "Tab", "Tab"}), 0);
    ASSERT_EQ(Xdotool({"type", "--delay", "20", "9123"}), 0);
    ASSERT_EQ(keys({"Home", "Right", "Delete", "4", "Return"}), 0);
    // Back in the configuration dialog: away from the focused Settings... button, Return is OK.
    ASSERT_EQ(keys({"shift+Tab", "Return"}), 0);
    for (int i = 0; i < 200 && FindWindow("Add Control Surface", false) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The window manager's view of the window.
    const std::string id = std::to_string(editorWindow);
    EXPECT_NE(Output({"xprop", "-id", id, "WM_CLASS"}).find("\"zorrefapp\", \"Zorrefapp\""), std::string::npos);
    EXPECT_NE(Output({"xprop", "-id", id, "_NET_WM_ICON"}).find("Icon ("), std::string::npos);
    EXPECT_NE(Output({"xprop", "-id", id, "WM_PROTOCOLS"}).find("WM_DELETE_WINDOW"), std::string::npos);

    // 700 x 500: the list takes the room, the buttons keep to the right and the bottom.
    ASSERT_EQ(Xdotool({"windowsize", id, "700", "500"}), 0);
    // A pixel of the window once it has been drawn at that size.
    const auto pixelAt = [&](int x, int y, int width, int height) {
        std::uint32_t rgb = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto shot = screen->CaptureNativeWindow(editorWindow);
            if (shot && shot->GetWidth() == width && shot->GetHeight() == height) {
                const Quillo::Color c = shot->GetPixel(x, y);
                rgb = (static_cast<std::uint32_t>(std::lround(c.red * 255)) << 16) |
                      (static_cast<std::uint32_t>(std::lround(c.green * 255)) << 8) |
                      static_cast<std::uint32_t>(std::lround(c.blue * 255));
                if (rgb != 0xECECEC)
                    return rgb;
            }
        }
        return rgb;
    };
    EXPECT_EQ(pixelAt(600, 420, 700, 500), 0xFFFFFFu) << "the list did not grow";
    EXPECT_EQ(pixelAt(700 - 4 - 80 + 4, 500 - 189 + 151 + 2 + 3, 700, 500), 0xF7F7F7u) << "Remove did not keep to the edge";
    // Smaller than its minimum: held at 377 x 120, with Remove whole at the right.
    ASSERT_EQ(Xdotool({"windowsize", id, "200", "100"}), 0);
    EXPECT_EQ(pixelAt(377 - 4 - 80 + 4, 120 - 189 + 151 + 2 + 3, 377, 120), 0xF7F7F7u) << "Remove is cut";
    const std::string geometry = Output({"xdotool", "getwindowgeometry", id});
    EXPECT_NE(geometry.find("377x120"), std::string::npos) << geometry;

    // Its own Close button (Alt+C); the window manager's close is the openbox test's.
    ASSERT_EQ(Xdotool({"windowfocus", "--sync", id}), 0);
    ASSERT_EQ(keys({"alt+c"}), 0);
    for (int i = 0; i < 200 && FindWindow(editor, false) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FindWindow(editor, false), 0u);
    ::kill(app, SIGTERM);
    int status = -1;
    for (int i = 0; i < 1000 && !HasEnded(app, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app = -1;
    EXPECT_EQ(status, 0) << ReadText(dir / "app.txt");
    const std::string settings = ReadText(dir / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml");
    const std::string text = PluginSettingsText(settings);
    EXPECT_NE(text.find("feedback_port=9423\n"), std::string::npos) << text;
}
#endif

// Once under a real window manager (openbox, on a server of its own): it keeps the device list
// window to its minimum size and closes it from the keyboard shortcut of its title bar.
TEST_F(AppWindowTest, UnderAWindowManagerTheMinimumHoldsAndItsCloseClosesTheWindow)
{
    if (!HaveProgram("openbox"))
        GTEST_SKIP() << "openbox is not installed";
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.IsRunning()) << server.GetError();
    display = server.GetDisplay();
    const pid_t wm = StartProgram({"openbox", "--sm-disable"}, display, (dir / "openbox.txt").string());
    ASSERT_GT(wm, 0);
    started.push_back(wm);
    // openbox is up once it has claimed the screen.
    for (int i = 0; i < 300 && Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") ==
                                   std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app = StartApp({"--window", "--seconds", "60"});
    ASSERT_GT(app, 0);
    const std::uint32_t main = FindWindow("zorrefapp");
    ASSERT_NE(main, 0u) << ReadText(dir / "app.txt") << ReadText(dir / "openbox.txt");
    Output({"xdotool", "windowactivate", "--sync", std::to_string(main)});
    Output({"xdotool", "key", "--delay", "30", "Tab", "space"});
    const std::uint32_t editor = FindWindow("Control Surfaces");
    ASSERT_NE(editor, 0u);
    const std::string id = std::to_string(editor);
    Output({"xdotool", "windowsize", "--sync", id, "200", "100"});
    std::string geometry;
    for (int i = 0; i < 100 && geometry.find("377x120") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        geometry = Output({"xdotool", "getwindowgeometry", id});
    }
    EXPECT_NE(geometry.find("377x120"), std::string::npos) << geometry;
    // openbox's Alt+F4 asks the window to close (WM_DELETE_WINDOW); the application stays.
    Output({"xdotool", "windowactivate", "--sync", id});
    Output({"xdotool", "key", "alt+F4"});
    for (int i = 0; i < 200 && FindWindow("Control Surfaces", false) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(FindWindow("Control Surfaces", false), 0u);
    int status = -1;
    EXPECT_FALSE(HasEnded(app, status));
    StopProgram(app);
    app = -1;
    StopProgram(wm);
    std::erase(started, wm);
}

} // namespace
} // namespace xtest
