// The browser surface's settings dialog, driven headless like a person: the address a browser
// opens with its pairing token, fields typed, OK and Cancel pressed, bad values answered with
// a message while the dialog stays open and the settings stay as they were.

#include "HostTestSupport.h"
#include "ModuleSettingsDialog.h"
#include "WebSettingsDialog.h"
#include "../support/Mnemonics.h"
#include "../support/ScratchFolder.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorui/testing/TestDriver.h>
#include <zorui/UI_TextField.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zorweb {
namespace {

using zorui::TestDriver;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class WebSettingsDialogTest : public ::testing::Test {
protected:
    WebSettingsDialogTest()
    {
        settings.port = 8080;
        settings.token = kToken;
        settings.buttons[3] = {"", "transport.gotoStart"};
    }
    int Run(TestDriver::Script script, std::uint16_t boundPort = 8080)
    {
        dialog = zorcore::RefPtr<WebSettingsDialog>(new WebSettingsDialog(settings, boundPort, nullptr));
        driver.OnNextModal(std::move(script));
        const int response = dialog->RunModal();
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.IdleTimeouts(), 0u);
        return response;
    }
    std::string Message() const { return zorcore::UTF16to8(dialog->GetMessage()); }
    std::string Address() const { return zorcore::UTF16to8(dialog->GetPageAddress()); }

    TestDriver driver{5000};
    WebSettings settings;
    zorcore::RefPtr<WebSettingsDialog> dialog;
};

TEST_F(WebSettingsDialogTest, ShowsTheAddressABrowserOpensWithItsTokenWhenOneIsNeeded)
{
    struct Case {
        const char* listen;
        bool pairingAlways;
        std::uint16_t bound;
        std::string address;
    };
    const Case cases[] = {
        {"127.0.0.1", false, 8080, "http://127.0.0.1:8080/"},
        {"127.0.0.1", true, 8080, std::string("http://127.0.0.1:8080/?token=") + kToken},
        {"192.168.1.5", false, 8081, std::string("http://192.168.1.5:8081/?token=") + kToken},
        {"0.0.0.0", false, 8080, std::string("http://HOST:8080/?token=") + kToken},
        {"::", false, 8080, std::string("http://HOST:8080/?token=") + kToken},
        {"192.168.1.5", false, 0, "(not listening)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listen) + (c.pairingAlways ? " always" : "") + " " + std::to_string(c.bound));
        settings.listen = c.listen;
        settings.pairingAlways = c.pairingAlways;
        EXPECT_EQ(Run([&](TestDriver& d) {
                      EXPECT_EQ(d.Window()->GetTitle(), u"Browser Control Surface Settings");
                      d.PressCancel();
                  },
                      c.bound),
                  zorui::kUI_DialogResponse_Cancel);
        EXPECT_EQ(Address(), c.address);
        EXPECT_EQ(Message(), "");
    }
}

TEST_F(WebSettingsDialogTest, GoodValuesAreTakenOnOKAndLeftOnCancel)
{
    const auto edit = [](TestDriver& d) {
        d.ReplaceText("Port", u"9090");
        d.ReplaceText("ListenAddress", u"::");
        d.ReplaceText("AllowList", u"192.168.1.0/24, ::1");
    };
    EXPECT_EQ(Run([&](TestDriver& d) {
                  edit(d);
                  d.PressCancel();
              }),
              zorui::kUI_DialogResponse_Cancel);
    EXPECT_EQ(dialog->GetSettings(), settings) << "Cancel changes nothing";

    EXPECT_EQ(Run([&](TestDriver& d) {
                  edit(d);
                  d.PressOK();
              }),
              zorui::kUI_DialogResponse_OK);
    const WebSettings& out = dialog->GetSettings();
    EXPECT_EQ(out.port, 9090);
    EXPECT_EQ(out.listen, "::");
    EXPECT_EQ(out.allow.Format(), "192.168.1.0/24,::1");
    EXPECT_EQ(out.token, kToken) << "the token stays";
    EXPECT_EQ(out.buttons[3].commandID, "transport.gotoStart") << "what the dialog does not show stays";

    EXPECT_EQ(Run([&](TestDriver& d) {
                  d.ReplaceText("Port", u"auto");
                  d.ReplaceText("AllowList", u"");
                  d.PressOK();
              }),
              zorui::kUI_DialogResponse_OK);
    EXPECT_EQ(dialog->GetSettings().port, 0) << "any free port";
    EXPECT_TRUE(dialog->GetSettings().allow == zornet::NetAllowList()) << "empty: loopback only";
}

TEST_F(WebSettingsDialogTest, BadValuesGiveAMessageAndKeepTheDialogOpenAndTheSettings)
{
    struct BadCase {
        const char* field;
        const char* text;
        const char* message;
    };
    const BadCase cases[] = {
        {"Port", "0", "Port: \"0\" is not a port number (1..65535) or auto"},
        {"Port", "65536", "Port: \"65536\" is not a port number (1..65535) or auto"},
        {"Port", "", "Port: \"\" is not a port number (1..65535) or auto"},
        {"Port", "80x", "Port: \"80x\" is not a port number (1..65535) or auto"},
        {"ListenAddress", "localhost", "Listen address: \"localhost\" is not an IP address to listen on"},
        {"ListenAddress", "", "Listen address: \"\" is not an IP address to listen on"},
        {"AllowList", "10.0.0.0/33", "Allowed clients: \"10.0.0.0/33\" has a network length outside 0..32"},
        {"AllowList", "127.0.0.1, bogus", "Allowed clients: \"bogus\" is not an IP address or network"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        const int response = Run([&](TestDriver& d) {
            d.ReplaceText(c.field, zorcore::UTF8to16(c.text));
            d.PressOK();
            EXPECT_TRUE(dialog->IsModalRunning()) << "still open";
            EXPECT_EQ(Message(), c.message);
            const auto& field = static_cast<zorui::UI_TextField&>(d.Find(c.field));
            EXPECT_TRUE(field.IsMarked());
            EXPECT_TRUE(field.UI_HasFocus()) << "typing goes to the refused value";
            d.PressCancel();
        });
        EXPECT_EQ(response, zorui::kUI_DialogResponse_Cancel);
        EXPECT_EQ(dialog->GetSettings(), settings) << "the old values stay";
    }
}

TEST_F(WebSettingsDialogTest, AFixedValueAfterAMessageIsTaken)
{
    EXPECT_EQ(Run([&](TestDriver& d) {
                  d.ReplaceText("ListenAddress", u"192.168.1.300");
                  d.PressOK();
                  EXPECT_FALSE(Message().empty());
                  d.ReplaceText("ListenAddress", u"192.168.1.30");
                  d.PressOK();
              }),
              zorui::kUI_DialogResponse_OK);
    EXPECT_EQ(dialog->GetSettings().listen, "192.168.1.30");
}

TEST_F(WebSettingsDialogTest, EachLabelHasItsOwnMnemonicThatReachesItsField)
{
    Run([&](TestDriver& d) {
        const std::u16string letters = zortest::MnemonicsOf(*d.Window());
        EXPECT_EQ(letters, u"pla");
        EXPECT_EQ(zortest::RepeatedMnemonics(letters), u"");
        d.PressShortcut(u'l', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("ListenAddress").UI_HasFocus());
        d.PressCancel();
    });
}

// The module's own entry: the dialog runs inside web.mcsrf, the token it made is kept, and
// only a changed OK changes the settings text.
TEST(WebPluginSettingsDialogTest, RunsFromTheModuleAndChangesTheSettingsOnOK)
{
    hosttest::ModuleSettingsDialog dialog("web.mcsrf");
    ASSERT_TRUE(dialog.Load("port=8080\nbutton2.command=edit.undo\n"));
    EXPECT_FALSE(dialog.Run([](TestDriver& d) { d.PressOK(); })) << "nothing changed";
    const std::string before = dialog.Settings();
    const std::size_t at = before.find("token=");
    ASSERT_NE(at, std::string::npos) << "the dialog shows a token, so the settings keep it: " << before;
    const std::string token = before.substr(at, before.find('\n', at) - at);

    EXPECT_FALSE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Port", u"8765");
        d.PressCancel();
    }));
    EXPECT_TRUE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Port", u"8765");
        d.ReplaceText("AllowList", u"127.0.0.2");
        d.PressOK();
    }));
    const std::string text = dialog.Settings();
    EXPECT_NE(text.find("port=8765\n"), std::string::npos) << text;
    EXPECT_NE(text.find("allow=127.0.0.2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(token + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("button2.command=edit.undo\n"), std::string::npos) << text;
    EXPECT_EQ(dialog.driver->PendingScripts(), 0u);
}

// Writes the dialog as a PNG into ZOR_PICTURE_DIR when it is set (docs/pictures).
TEST_F(WebSettingsDialogTest, RendersTheDialog)
{
    const zortest::OutputFolder folder("ZOR_PICTURE_DIR", "zor-web-picture");
    settings.listen = "192.168.1.5";
    settings.allow.Parse("192.168.1.0/24", nullptr);
    Run([&](TestDriver& d) {
        d.ReplaceText("Port", u"80800");
        d.PressOK();
        EXPECT_TRUE(d.RenderToPNG((folder / "WebSurfaceSettings.png").string()));
        d.PressCancel();
    });
}

} // namespace
} // namespace zorweb
