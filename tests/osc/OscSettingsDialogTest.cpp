// The OSC surface's settings dialog, driven headless like a person: fields typed, OK and
// Cancel pressed, bad values answered with a message while the dialog stays open.

#include "HostTestSupport.h"
#include "ModuleSettingsDialog.h"
#include "OscSettingsDialog.h"
#include "../support/Mnemonics.h"
#include "../support/ScratchFolder.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorui/testing/TestDriver.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>

namespace zorosc {
namespace {

using zorui::TestDriver;

// Clears the field with its clear button, then types the new text.
std::string MessageOf(TestDriver& d)
{
    return zorcore::UTF16to8(static_cast<zorui::UI_StaticText&>(d.Find("Message")).GetText());
}

class OscSettingsDialogTest : public ::testing::Test {
protected:
    OscSettingsDialogTest()
    {
        settings.port = 3819;
        settings.buttons[2] = {"", "transport.gotoStart"};
    }
    int Run(TestDriver::Script script)
    {
        dialog = zorcore::RefPtr<OscSettingsDialog>(new OscSettingsDialog(settings, nullptr, note));
        driver.OnNextModal(std::move(script));
        const int response = dialog->RunModal();
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.IdleTimeouts(), 0u);
        return response;
    }

    TestDriver driver{5000};
    OscSettings settings;
    std::string note;
    zorcore::RefPtr<OscSettingsDialog> dialog;
};

TEST_F(OscSettingsDialogTest, RefusedClientsAreShownUntilAMessageTakesTheirPlace)
{
    note = "3 packets from 1 client outside the allowed ones";
    EXPECT_EQ(Run([&](TestDriver& d) {
                  EXPECT_EQ(MessageOf(d), "Refused: " + note);
                  d.Click("Cancel");
              }),
              zorui::kUI_DialogResponse_Cancel);
}

TEST_F(OscSettingsDialogTest, GoodValuesAreTakenOnOK)
{
    const int response = Run([&](TestDriver& d) {
        EXPECT_EQ(d.Window()->GetTitle(), u"OSC Control Surface Settings");
        d.ReplaceText("Port", u"9000");
        d.ReplaceText("ListenAddress", u"::");
        d.ReplaceText("AllowList", u"127.0.0.0/8, ::1");
        d.ReplaceText("FeedbackPort", u"9001");
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    const OscSettings& out = dialog->GetSettings();
    EXPECT_EQ(out.port, 9000);
    EXPECT_EQ(out.listen, "::");
    EXPECT_EQ(out.allow.Format(), "127.0.0.0/8,::1");
    EXPECT_EQ(out.feedbackPort, 9001);
    EXPECT_EQ(out.buttons[2].commandID, "transport.gotoStart") << "what the dialog does not show stays";
}

struct BadCase {
    const char* field;
    const char* text;
    const char* message;
};

TEST_F(OscSettingsDialogTest, BadValuesGiveAMessageAndKeepTheDialogOpen)
{
    const std::vector<BadCase> cases = {
        {"Port", "0", "Port: \"0\" is not a port number (1..65535) or auto"},
        {"Port", "65536", "Port: \"65536\" is not a port number (1..65535) or auto"},
        {"Port", "", "Port: \"\" is not a port number (1..65535) or auto"},
        {"ListenAddress", "localhost", "Listen address: \"localhost\" is not an IP address to listen on"},
        {"AllowList", "127.0.0.1/40", "Allowed clients: \"127.0.0.1/40\" has a network length outside 0..32"},
        {"AllowList", "127.0.0.1, bogus", "Allowed clients: \"bogus\" is not an IP address or network"},
        {"FeedbackPort", "x", "Feedback port: \"x\" is not a port number (0..65535)"},
        {"FeedbackPort", "3819", "Feedback port: the surface would read its own feedback"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        const int response = Run([&](TestDriver& d) {
            d.ReplaceText(c.field, zorcore::UTF8to16(c.text));
            d.PressOK();
            EXPECT_TRUE(dialog->IsModalRunning()) << "still open";
            EXPECT_EQ(MessageOf(d), c.message);
            const auto& field = static_cast<zorui::UI_TextField&>(d.Find(c.field));
            EXPECT_TRUE(field.IsMarked());
            EXPECT_TRUE(field.UI_HasFocus()) << "typing goes to the refused value";
            d.PressCancel();
        });
        EXPECT_EQ(response, zorui::kUI_DialogResponse_Cancel);
        EXPECT_EQ(dialog->GetSettings(), settings) << "the old values stay";
    }
}

TEST_F(OscSettingsDialogTest, AFixedValueAfterAMessageIsTaken)
{
    const int response = Run([&](TestDriver& d) {
        d.ReplaceText("Port", u"abc");
        d.PressOK();
        EXPECT_FALSE(MessageOf(d).empty());
        d.ReplaceText("Port", u"4000");
        EXPECT_FALSE(static_cast<zorui::UI_TextField&>(d.Find("Port")).IsMarked()) << "the edit clears the mark";
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    EXPECT_EQ(dialog->GetSettings().port, 4000);
}

TEST_F(OscSettingsDialogTest, EachLabelHasItsOwnMnemonicThatReachesItsField)
{
    Run([&](TestDriver& d) {
        const std::u16string letters = zortest::MnemonicsOf(*d.Window());
        EXPECT_EQ(letters, u"plaf");
        EXPECT_EQ(zortest::RepeatedMnemonics(letters), u"");
        d.PressShortcut(u'a', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("AllowList").UI_HasFocus());
        d.PressShortcut(u'F', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("FeedbackPort").UI_HasFocus());
        d.PressCancel();
    });
}

// The plug-in module's own entry: the dialog runs inside osc.mcsrf on the application's
// toolkit, and only a changed OK changes the settings text.
TEST(OscPluginSettingsDialogTest, RunsFromTheModuleAndChangesTheSettingsOnOK)
{
    hosttest::ModuleSettingsDialog dialog("osc.mcsrf");
    ASSERT_TRUE(dialog.Load("port=3819\nbutton2.command=edit.undo\n"));
    EXPECT_FALSE(dialog.Run([](TestDriver& d) { d.PressOK(); })) << "nothing changed";
    EXPECT_FALSE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Port", u"4321");
        d.PressCancel();
    }));
    EXPECT_TRUE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Port", u"4321");
        d.ReplaceText("AllowList", u"127.0.0.2");
        d.PressOK();
    }));
    const std::string text = dialog.Settings();
    EXPECT_NE(text.find("port=4321\n"), std::string::npos) << text;
    EXPECT_NE(text.find("allow=127.0.0.2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("button2.command=edit.undo\n"), std::string::npos) << text;
    EXPECT_EQ(dialog.driver->PendingScripts(), 0u);
}

// In a process of its own with no display to show it on, the dialog is cancelled at once: a
// modal run there would wait for input that never comes, and the application with it.
TEST(OscPluginSettingsDialogTest, InItsOwnProcessWithoutADisplayItIsCancelledNotWaitedFor)
{
    hosttest::BindRecordingBroker();
    const char* plugins = std::getenv("ZOR_PLUGIN_DIR");
    ASSERT_NE(plugins, nullptr);
    ::unsetenv("DISPLAY"); // the bridge process inherits it
    zorcontrolsurfacehost::ControlSurfacePluginPtr plugin(
        new zorcontrolsurfacehost::ControlSurfacePlugin(hosttest::U(std::filesystem::path(plugins) / "osc.mcsrf")));
    plugin->SetRunsInOwnProcess(true);
    ASSERT_TRUE(plugin->Load(1)) << plugin->GetLoadError();
    ASSERT_TRUE(plugin->HasSettingsDialog());
    plugin->SetSettings(hosttest::U("port=3819\n"));
    auto run = std::async(std::launch::async, [&] { return plugin->RunSettingsDialog(nullptr); });
    if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the dialog call still waits";
        ::kill(static_cast<pid_t>(plugin->GetBridgeProcessID()), SIGKILL); // ends the call
    }
    EXPECT_FALSE(run.get());
    EXPECT_NE(zorcore::UTF16to8(plugin->GetSettings()).find("port=3819\n"), std::string::npos);
    plugin->Unload();
}

// Writes the dialog as a PNG into ZOR_PICTURE_DIR when it is set (docs/pictures).
TEST_F(OscSettingsDialogTest, RendersTheDialog)
{
    const zortest::OutputFolder folder("ZOR_PICTURE_DIR", "zor-osc-picture");
    Run([&](TestDriver& d) {
        d.ReplaceText("AllowList", u"127.0.0.0/8, ::1");
        d.ReplaceText("ListenAddress", u"127.0.0.2");
        d.ReplaceText("FeedbackPort", u"3819");
        d.PressOK();
        EXPECT_TRUE(d.RenderToPNG((folder / "OscSurfaceSettings.png").string()));
        d.PressCancel();
    });
}

} // namespace
} // namespace zorosc
