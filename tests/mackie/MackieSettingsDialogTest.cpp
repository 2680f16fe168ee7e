// The Mackie surface's settings dialog, driven headless like a person: fields typed, the
// transport chosen, OK and Cancel pressed, bad values answered with a message while the
// dialog stays open.

#include "HostTestSupport.h"
#include "MackieSettingsDialog.h"
#include "ModuleSettingsDialog.h"
#include "../support/Mnemonics.h"
#include "../support/ScratchFolder.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorui/testing/TestDriver.h>
#include <zorui/UI_TextField.h>
#include <zorui/UI_StaticText.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zormackie {
namespace {

using zorui::TestDriver;

// The cast is unchecked, so id must name a static text such as "Ports", "Message" or "Status". The
// UTF-16 text is converted to UTF-8 so that tests can compare it with plain string literals.
std::string TextOf(TestDriver& d, const std::string& id)
{
    return zorcore::UTF16to8(static_cast<zorui::UI_StaticText&>(d.Find(id)).GetText());
}

// The text field counterpart of TextOf, with the same unchecked cast: an id such as
// "main.transport", which is a popup, must not be passed here.
std::string ValueOf(TestDriver& d, const std::string& id)
{
    return zorcore::UTF16to8(static_cast<zorui::UI_TextField&>(d.Find(id)).GetValue());
}

// The settings member is both what the dialog opens with and the baseline for later comparisons,
// so a test that needs another start assigns it before calling Run. The dialog is a member too,
// which lets a test read GetSettings after the modal run has ended.
class MackieSettingsDialogTest : public ::testing::Test {
protected:
    MackieSettingsDialogTest()
    {
        // One MIDI unit plus a button binding that has no field in the dialog;
        // GoodValuesAreTakenOnOK uses that binding to see that hidden settings pass through.
        settings = MackieSettings::Parse("order=main\nmain.port=X-Touch\nbutton.f1.command=transport.play\n");
    }
    // Opens a new dialog on the current settings, plays the script inside its modal loop and
    // returns the response. The script has to close the dialog itself, with an accepted OK or with
    // Cancel.
    int Run(TestDriver::Script script, std::vector<std::string> ports = {"X-Touch", "Midi Through Port-0"},
            std::string note = {})
    {
        // Assigned before the script runs, so a script that captures by reference already sees
        // this run's dialog. The previous run's dialog is let go here.
        dialog = zorcore::RefPtr<MackieSettingsDialog>(
            new MackieSettingsDialog(settings, std::move(ports), std::move(note), nullptr));
        // Queued before RunModal, because that call does not return until the dialog is closed.
        driver.OnNextModal(std::move(script));
        const int response = dialog->RunModal();
        // A script that never ran would silently skip its own expectations, so the queue must be
        // empty. EXPECT is used because the ASSERT macros need a function that returns void.
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.IdleTimeouts(), 0u);
        return response;
    }

    // Declared before the dialog so that it is destroyed after it: members go in reverse order.
    TestDriver driver{5000};
    MackieSettings settings;
    zorcore::RefPtr<MackieSettingsDialog> dialog;
};

TEST_F(MackieSettingsDialogTest, GoodValuesAreTakenOnOK)
{
    const int response = Run([&](TestDriver& d) {
        EXPECT_EQ(d.Window()->GetTitle(), u"Mackie Control Surface Settings");
        EXPECT_EQ(TextOf(d, "Ports"), "X-Touch, Midi Through Port-0");
        d.ReplaceText("Order", u"ext1, main");
        d.ReplaceText("main.in", u"X-Touch Mini");
        d.ReplaceText("main.out", u""); // empty: the in port both ways
        // Item 1 is UDP. It is chosen before the addresses are typed because each transport keeps
        // its own text, and typing first would fill in the MIDI port names.
        d.ChoosePopupItem("ext1.transport", 1);
        d.ReplaceText("ext1.in", u"127.0.0.1:9100");
        d.ReplaceText("ext1.out", u"127.0.0.2:9101");
        d.ReplaceText("Rate", u"0");
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    const MackieSettings& out = dialog->GetSettings();
    EXPECT_EQ(out.order, (std::vector<std::string>{"ext1", "main"}));
    EXPECT_EQ(out.UnitFor("main").transport, MackieSettings::TransportKind::Midi);
    EXPECT_EQ(out.UnitFor("main").inPort, "X-Touch Mini");
    // The empty out field is stored as the in port's name, not as an empty string.
    EXPECT_EQ(out.UnitFor("main").outPort, "X-Touch Mini");
    EXPECT_EQ(out.UnitFor("ext1").transport, MackieSettings::TransportKind::Udp);
    // With UDP the in field becomes the local endpoint and the out field the remote one.
    EXPECT_EQ(MackieSettings::FormatEndpoint(out.UnitFor("ext1").local), "127.0.0.1:9100");
    EXPECT_EQ(MackieSettings::FormatEndpoint(out.UnitFor("ext1").remote), "127.0.0.2:9101");
    EXPECT_EQ(out.bytesPerSecond, 0u);
    EXPECT_EQ(out.buttons.at("f1").commandID, "transport.play") << "what the dialog does not show stays";
    // What the dialog gives reads back the same from the settings text.
    EXPECT_EQ(MackieSettings::Parse(out.Format()), out);
}

// One refused value: the id of the text field, the UTF-8 text typed into it and the exact message
// expected.
struct BadCase {
    const char* field;
    const char* text;
    const char* message;
};

TEST_F(MackieSettingsDialogTest, BadValuesGiveAMessageAndKeepTheDialogOpen)
{
    // One MIDI and one UDP unit, both in the order, so the checks of both transports can be
    // reached. Everything here is valid, which means that the one field a case changes must be the
    // cause of its message.
    settings = MackieSettings::Parse("order=main,ext1\nmain.port=X-Touch\next1.transport=udp\n"
                                     "ext1.local=127.0.0.1:9100\next1.remote=127.0.0.1:9101\n");
    const std::vector<BadCase> cases = {
        {"Order", "", "Units: give at least one unit, such as main"},
        {"Order", "main, ext4", "Units: \"ext4\" is not main or ext1..ext3"},
        {"Order", "main,,ext1", "Units: \"\" is not main or ext1..ext3"},
        {"Order", "main, ext1, main", "Units: \"main\" is given twice"},
        {"main.in", "", "Main unit: give the MIDI port's name"},
        {"ext1.in", "192.168.1.5:9100", "Extender 1: \"192.168.1.5:9100\" is not a loopback address with a port, such as 127.0.0.1:9100"},
        {"ext1.out", "127.0.0.1", "Extender 1: \"127.0.0.1\" is not a loopback address with a port, such as 127.0.0.1:9100"},
        {"ext1.out", "127.0.0.1:0", "Extender 1: \"127.0.0.1:0\" is not a loopback address with a port, such as 127.0.0.1:9100"},
        {"ext1.out", "127.0.0.1:9100", "Extender 1: the surface would read its own feedback"},
        {"Rate", "fast", "Feedback rate: \"fast\" is not auto, din, none or bytes per second (0..1000000)"},
        {"Rate", "1000001", "Feedback rate: \"1000001\" is not auto, din, none or bytes per second (0..1000000)"},
        {"Rate", "-1", "Feedback rate: \"-1\" is not auto, din, none or bytes per second (0..1000000)"},
        {"Keys", "hyper+f1=command:x", "Keys: \"hyper+f1\" is not a key (such as f1, shift+play, mute3)"},
        {"Keys", "f1=launch", "Keys: \"launch\" is not command:<id>, function:<name> or none"},
        {"Keys", "f1=function:fly", "Keys: \"function:fly\" is not command:<id>, function:<name> or none"},
    };
    for (const BadCase& c : cases) {
        // All cases share the expectations below, so the trace is what tells which one failed.
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        const int response = Run([&](TestDriver& d) {
            d.ReplaceText(c.field, zorcore::UTF8to16(c.text));
            d.PressOK();
            EXPECT_TRUE(dialog->IsModalRunning()) << "still open";
            EXPECT_EQ(TextOf(d, "Message"), c.message);
            const auto& field = static_cast<zorui::UI_TextField&>(d.Find(c.field));
            EXPECT_TRUE(field.IsMarked());
            EXPECT_TRUE(field.UI_HasFocus()) << "typing goes to the refused value";
            // The refused OK left the modal loop running; without this Cancel, RunModal would not
            // return.
            d.PressCancel();
        });
        EXPECT_EQ(response, zorui::kUI_DialogResponse_Cancel);
        EXPECT_EQ(dialog->GetSettings(), settings) << "the old values stay";
    }
}

TEST_F(MackieSettingsDialogTest, EachLabelAndButtonHasItsOwnMnemonic)
{
    Run([&](TestDriver& d) {
        const std::u16string letters = zortest::MnemonicsOf(*d.Window());
        // Pins the letters and their order, so a new label or button with a mnemonic has to be
        // added here.
        EXPECT_EQ(letters, u"um123rdkf");
        EXPECT_EQ(zortest::RepeatedMnemonics(letters), u"");
        d.PressShortcut(u'2', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("ext2.transport").UI_HasFocus()) << "a unit's label reaches its transport";
        d.PressShortcut(u'f', zorui::kModifier_Option);
        EXPECT_EQ(ValueOf(d, "Keys"), "") << "the Default button pressed";
        d.PressCancel();
    });
}

TEST_F(MackieSettingsDialogTest, DeviceAndKeyProfilesAreChosenAndTheKeysGoBackToTheDefault)
{
    settings = MackieSettings::Parse("order=main,ext1\nmain.port=X-Touch\nkey.f2=function:flip\n");
    Run([&](TestDriver& d) {
        EXPECT_EQ(ValueOf(d, "Keys"), "f2=function:flip");
        EXPECT_EQ(TextOf(d, "Status"), "not running");
        d.ChoosePopupItem("Profile", 1); // extenders left of the main unit
        // Replaces the whole field, so the f2 entry goes. Semicolons separate entries, spaces
        // around them are ignored, and the comma ends the command's id: "file.save,now" gives
        // command file.save with data now.
        d.ReplaceText("Keys", u"shift+f1=command:file.save,now;  play=function:marker");
        d.PressOK();
    });
    // A copy, because the dialog it comes from is replaced further down.
    MackieSettings out = dialog->GetSettings();
    EXPECT_EQ(out.device.name, "mcu-extenders-left");
    // The chosen profile puts extenders first, which turns main,ext1 into ext1,main although the
    // Order field was not touched.
    EXPECT_EQ(out.order, (std::vector<std::string>{"ext1", "main"}));
    // ASSERT, since the lookups below throw when a key is missing.
    ASSERT_EQ(out.keys.size(), 2u);
    EXPECT_EQ(out.keys.at("shift+f1").command, "file.save");
    EXPECT_EQ(out.keys.at("shift+f1").data, "now");
    EXPECT_EQ(out.keys.at("play").function, "marker");
    EXPECT_EQ(MackieSettings::Parse(out.Format()), out);

    // The default key profile is one press away; the status says which port each unit took.
    settings = out;
    // Built by hand because Run has no parameter for the status lines. The second, empty line adds
    // nothing to the text shown.
    dialog = zorcore::RefPtr<MackieSettingsDialog>(new MackieSettingsDialog(
        settings, {}, {}, nullptr, {"Mackie surface main unit: connected on MIDI ports \"a\" (in) and \"b\" (out)", ""}));
    driver.OnNextModal([&](TestDriver& d) {
        EXPECT_EQ(TextOf(d, "Status"), "Mackie surface main unit: connected on MIDI ports \"a\" (in) and \"b\" (out)");
        d.Click("DefaultKeys");
        EXPECT_EQ(ValueOf(d, "Keys"), "");
        d.PressOK();
    });
    dialog->RunModal();
    EXPECT_TRUE(dialog->GetSettings().keys.empty());
    EXPECT_EQ(dialog->GetSettings().device.name, "mcu-extenders-left");
}

// A unit that is not in the order is not checked: half-typed addresses there do not block OK,
// and nothing changes.
TEST_F(MackieSettingsDialogTest, UnitsNotInUseAreNotChecked)
{
    const int response = Run([&](TestDriver& d) {
        d.ChoosePopupItem("ext2.transport", 1);
        d.ReplaceText("ext2.in", u"not yet");
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    // Even the transport chosen for ext2 is dropped, not only its unreadable address.
    EXPECT_EQ(dialog->GetSettings(), settings);
}

// Both transports share the same in and out fields, so each switch has to put away the text shown
// and bring back the other transport's.
TEST_F(MackieSettingsDialogTest, SwitchingTheTransportKeepsWhatWasTypedForEach)
{
    const int response = Run([&](TestDriver& d) {
        d.ReplaceText("main.in", u"Port A");
        d.ChoosePopupItem("main.transport", 1);
        // The fixture gives main only a MIDI port, so its UDP side starts empty.
        EXPECT_EQ(ValueOf(d, "main.in"), "");
        d.ReplaceText("main.in", u"127.0.0.1:9200");
        d.ReplaceText("main.out", u"127.0.0.1:9201");
        d.ChoosePopupItem("main.transport", 0);
        EXPECT_EQ(ValueOf(d, "main.in"), "Port A");
        d.ChoosePopupItem("main.transport", 1);
        EXPECT_EQ(ValueOf(d, "main.in"), "127.0.0.1:9200");
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    const MackieSettings::Unit main = dialog->GetSettings().UnitFor("main");
    EXPECT_EQ(main.transport, MackieSettings::TransportKind::Udp);
    EXPECT_EQ(MackieSettings::FormatEndpoint(main.remote), "127.0.0.1:9201");
}

TEST_F(MackieSettingsDialogTest, SaysWhyNoPortIsListed)
{
    Run([&](TestDriver& d) {
        // The note passed to Run appears in the brackets after "none found".
        EXPECT_EQ(TextOf(d, "Ports"), "none found (no ALSA sequencer, /dev/snd/seq)");
        d.PressCancel();
    }, {}, "no ALSA sequencer, /dev/snd/seq");
}

// The plug-in module's own entry: the dialog runs inside mackie.mcsrf on the application's
// toolkit, and only a changed OK changes the settings text.
TEST(MackiePluginSettingsDialogTest, RunsFromTheModuleAndChangesTheSettingsOnOK)
{
    hosttest::ModuleSettingsDialog dialog("mackie.mcsrf");
    ASSERT_TRUE(dialog.Load("main.port=X-Touch\nbutton.f2.command=edit.undo\n"));
    // Run's result tells whether the settings changed, not which button was pressed: OK without an
    // edit gives false.
    EXPECT_FALSE(dialog.Run([](TestDriver& d) { d.PressOK(); })) << "nothing changed";
    EXPECT_FALSE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Order", u"main, ext1");
        d.PressCancel();
    }));
    EXPECT_TRUE(dialog.Run([](TestDriver& d) {
        // Typed again because the Cancel above dropped the first edit.
        d.ReplaceText("Order", u"main, ext1");
        d.ReplaceText("ext1.in", u"X-Touch Ext");
        d.PressOK();
    }));
    const std::string text = dialog.Settings();
    EXPECT_NE(text.find("order=main,ext1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ext1.in=X-Touch Ext\n"), std::string::npos) << text;
    // Loaded as main.port, written back as main.in.
    EXPECT_NE(text.find("main.in=X-Touch\n"), std::string::npos) << text;
    EXPECT_NE(text.find("button.f2.command=edit.undo\n"), std::string::npos) << text;
    EXPECT_EQ(dialog.driver->PendingScripts(), 0u);
}

// Writes the dialog as a PNG into ZOR_PICTURE_DIR when it is set (docs/pictures).
TEST_F(MackieSettingsDialogTest, RendersTheDialog)
{
    const zortest::OutputFolder folder("ZOR_PICTURE_DIR", "zor-mackie-picture");
    settings = MackieSettings::Parse("order=main,ext1\nmain.port=X-Touch\next1.port=X-Touch-Ext\n");
    Run([&](TestDriver& d) {
        d.ChoosePopupItem("ext2.transport", 1);
        d.ReplaceText("Order", u"main, ext1, ext2");
        d.ReplaceText("ext2.in", u"127.0.0.1:9100");
        // The same address as the in field on purpose: OK is then refused, and the picture shows
        // the message in the open dialog.
        d.ReplaceText("ext2.out", u"127.0.0.1:9100");
        d.PressOK();
        // Rendered before Cancel, while the window is still up.
        EXPECT_TRUE(d.RenderToPNG((folder / "MackieSurfaceSettings.png").string()));
        d.PressCancel();
    }, {"X-Touch", "X-Touch-Ext", "Midi Through Port-0"});
}

} // namespace
} // namespace zormackie
