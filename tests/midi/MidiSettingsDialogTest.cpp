// The generic MIDI surface's settings dialog, driven headless like a person: MIDI learn with
// controls moved on a core while the dialog runs, bindings changed and deleted as text, a map
// chosen, Cancel leaving everything as it was.

#include "FakeMidiHost.h"
#include "HostTestSupport.h"

#include "MidiSettingsDialog.h"
#include "MidiSurfaceCore.h"
#include "ModuleSettingsDialog.h"
#include "../support/Mnemonics.h"
#include "../support/ScratchFolder.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorcore/Executor.h>
#include <zorui/testing/TestDriver.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zormiditest {
namespace {

namespace fs = std::filesystem;
using namespace zormidisurface;
using zorui::TestDriver;

// The cast is unchecked, so the id must name a static text. The result is UTF-8, which lets the
// tests compare it with plain string literals.
std::string TextOf(TestDriver& d, const std::string& id)
{
    return zorcore::UTF16to8(static_cast<zorui::UI_StaticText&>(d.Find(id)).GetText());
}

// Returns the items in the popup's own order, so a position in the result is also the index that
// ChoosePopupItem takes.
std::vector<std::string> ItemsOf(TestDriver& d, const std::string& id)
{
    auto& popup = static_cast<zorui::UI_Popup&>(d.Find(id));
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < popup.GetItemCount(); ++i)
        items.push_back(zorcore::UTF16to8(popup.GetItemText(i)));
    return items;
}

// Each test gets a core with two bindings and a folder pair holding one good map and one damaged
// one. Run opens a dialog on a copy of the core's settings, and Move plays the part of the
// controller while the script inside that dialog is running.
class MidiSettingsDialogTest : public ::testing::Test {
protected:
    MidiSettingsDialogTest()
    {
        // A constructor cannot use ASSERT_*, which returns from the function, so a missing folder
        // is reported by throwing; GoogleTest then fails the test.
        if (!dir.Made())
            throw std::runtime_error("no scratch folder");
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "user");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the library is given the folder.
        std::ofstream(dir / "data" / "pads.xml")
            << "<midimap version='1' name='Pads'><binding source='note:10:36' target='transport.play'/></midimap>";
        // This binding has no target, which is the damage the map test expects to see named.
        std::ofstream(dir / "user" / "broken.xml") << "<midimap version='1'><binding source='cc:1:1'/></midimap>";
        maps = std::make_unique<MidiMapLibrary>((dir / "data").string(), (dir / "user").string());
        core = std::make_unique<MidiSurfaceCore>(host, sink, *maps);
        core->ApplySettings("port=nanoKONTROL2;bind=cc:1:7 strip.1.fader;bind=note:1:1 strip.1.mute");
        // Taken once as the starting point of every Run, and later compared with the dialog's and
        // the core's settings to show that neither changed.
        settings = core->GetSettings();
    }
    ~MidiSettingsDialogTest() override
    {
        // The dialog was given a bare pointer to the core, so it has to go first.
        dialog.reset();
        core.reset();
    }
    // Builds a fresh dialog from the fixture's settings, so edits made in one Run do not carry
    // over to the next. The dialog outlives the call, which lets a test read GetSettings
    // afterwards.
    int Run(TestDriver::Script script)
    {
        dialog = zorcore::RefPtr<MidiSettingsDialog>(
            new MidiSettingsDialog(settings, *maps, {"nanoKONTROL2"}, "", core.get(), nullptr));
        // Queued before RunModal because that call returns only once the dialog is closed, and it
        // is the script that closes it.
        driver.OnNextModal(std::move(script));
        const int response = dialog->RunModal();
        // A script left in the queue would mean its expectations were never checked, so that alone
        // fails the test.
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.IdleTimeouts(), 0u);
        return response;
    }
    // A control moved on the controller while the dialog waits for it.
    void Move(TestDriver& d, const Bytes& bytes)
    {
        core->HandleInput(bytes.data(), bytes.size(), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The dialog shows what was learned only after its event loop has run, so the loop is
        // turned here in short steps. The test is for text starting with "Learned", so clicking
        // Learn must first have replaced such a text from an earlier round. Running out of time
        // reports nothing here; the caller's next expectation fails instead.
        while (TextOf(d, "LearnStatus").rfind("Learned", 0) != 0 && std::chrono::steady_clock::now() < deadline)
            zorcore::EventLoop::Current().RunOneFor(std::chrono::milliseconds(10));
    }

    // Declared first and so destroyed last, after the library and the core that use its paths.
    const zortest::ScratchFolder dir{"zormidi-dialog"};
    FakeMidiHost host;
    RecordingSink sink;
    std::unique_ptr<MidiMapLibrary> maps;
    std::unique_ptr<MidiSurfaceCore> core;
    MidiSettings settings;
    TestDriver driver{5000};
    zorcore::RefPtr<MidiSettingsDialog> dialog;
};

TEST_F(MidiSettingsDialogTest, LearnBindsTheControlMovedAndLearningAgainReplacesIt)
{
    const int response = Run([&](TestDriver& d) {
        EXPECT_EQ(d.Window()->GetTitle(), u"MIDI Controller Settings");
        EXPECT_EQ(ItemsOf(d, "Bindings"), (std::vector<std::string>{"cc:1:7 strip.1.fader", "note:1:1 strip.1.mute"}));
        d.ReplaceText("Target", u"strip.3.fader");
        d.Click("Learn");
        EXPECT_EQ(TextOf(d, "LearnStatus"), "Move a control for strip.3.fader...");
        // 0xB0 is a control change on channel 1, so control 20 with value 64 is learned as
        // cc:1:20.
        Move(d, {0xB0, 20, 64});
        EXPECT_EQ(TextOf(d, "LearnStatus"), "Learned: cc:1:20 strip.3.fader");
        // Strips count from 1 and the host's faders from 0, so index 2 is strip 3. It still has
        // its starting 0.75; a position of 64 would have made it about 0.504.
        EXPECT_EQ(host.Fader(2), 0.75f) << "a control moved for learning acts on nothing";
        // The same control learned for another target: its earlier binding goes.
        d.ReplaceText("Target", u"selected.mute");
        d.Click("Learn");
        Move(d, {0xB0, 20, 127});
        EXPECT_EQ(ItemsOf(d, "Bindings"), (std::vector<std::string>{"cc:1:7 strip.1.fader", "note:1:1 strip.1.mute",
                                                                    "cc:1:20 selected.mute"}));
        // Learning the fader's control again replaces the fader's binding too.
        d.ReplaceText("Target", u"strip.2.fader");
        d.Click("Learn");
        Move(d, {0xB0, 7, 1});
        // The old cc:1:7 entry leaves the front of the list and the new one joins the end, so
        // three entries remain, and this one is at index 2 once OK is pressed.
        EXPECT_EQ(ItemsOf(d, "Bindings").back(), "cc:1:7 strip.2.fader");
        EXPECT_EQ(ItemsOf(d, "Bindings").size(), 3u);
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    const std::vector<MidiBinding>& out = dialog->GetSettings().bindings;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].Format(), "cc:1:7 strip.2.fader");
    EXPECT_EQ(core->GetSettings(), settings) << "the core changes only when the plug-in applies the dialog";
}

TEST_F(MidiSettingsDialogTest, CancelLeavesTheMapAsItWas)
{
    const int response = Run([&](TestDriver& d) {
        d.ReplaceText("Target", u"transport.play");
        d.Click("Learn");
        Move(d, {0x90, 60, 100});
        // Entry 0 is the cc:1:7 fader binding. The core must still have it after Cancel, which the
        // last lines of this test show.
        d.ChoosePopupItem("Bindings", 0);
        d.Click("Delete");
        d.ChoosePopupItem("Map", 1);
        d.PressCancel();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_Cancel);
    EXPECT_EQ(dialog->GetSettings(), settings);
    // Learning stopped with the dialog: controls act again.
    core->HandleInput(std::vector<std::uint8_t>{0xB0, 7, 127}.data(), 3, 0);
    // 127 of 127 is 1.0, which differs from the starting 0.75, so the fader really moved. A core
    // still learning would have taken the message as the control to bind.
    EXPECT_EQ(host.Fader(0), 1.0f);
}

TEST_F(MidiSettingsDialogTest, BindingsAreChangedAddedAndDeletedAsText)
{
    const int response = Run([&](TestDriver& d) {
        // Choosing an entry also copies its text into the Binding field, ready to be edited.
        d.ChoosePopupItem("Bindings", 1);
        EXPECT_EQ(zorcore::UTF16to8(static_cast<zorui::UI_TextField&>(d.Find("Binding")).GetValue()),
                  "note:1:1 strip.1.mute");
        d.ReplaceText("Binding", u"note:1:1 strip.1.solo mode=momentary");
        // Change rewrites the chosen entry where it stands, whereas Add puts its entry at the end.
        d.Click("Change");
        d.ReplaceText("Binding", u"cc:1:7 strip.1.fader pickup=yes");
        d.Click("Add"); // the same control: replaces its binding
        d.ReplaceText("Binding", u"cc:1:7 strip.1.fder");
        d.Click("Add");
        EXPECT_EQ(TextOf(d, "Message"), "Binding: \"strip.1.fder\" is not a target (such as transport.play, "
                                        "strip.1.fader, selected.mute, command:file.save)");
        // The refused text added nothing. The note binding is now first because adding cc:1:7
        // again removed the old first entry and appended the new one.
        EXPECT_EQ(ItemsOf(d, "Bindings"),
                  (std::vector<std::string>{"note:1:1 strip.1.solo mode=momentary", "cc:1:7 strip.1.fader pickup=yes"}));
        // Index 0 is now the note binding, so the pickup binding is the one left.
        d.ChoosePopupItem("Bindings", 0);
        d.Click("Delete");
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    ASSERT_EQ(dialog->GetSettings().bindings.size(), 1u);
    EXPECT_EQ(dialog->GetSettings().bindings[0].Format(), "cc:1:7 strip.1.fader pickup=yes");
}

TEST_F(MidiSettingsDialogTest, AMapIsChosenAndADamagedOneRefusedWithItsReason)
{
    const int response = Run([&](TestDriver& d) {
        // The first item stands for no map. A map is listed by its name attribute, as "Pads" is,
        // or by its file name when it has none, and one from the user folder is marked "(yours)".
        EXPECT_EQ(ItemsOf(d, "Map"), (std::vector<std::string>{"(the bindings below)", "broken (yours)", "Pads"}));
        d.ChoosePopupItem("Map", 1);
        EXPECT_EQ(TextOf(d, "Message"), "map \"broken\" (" + (dir / "user" / "broken.xml").string() +
                                            "): binding 1: a binding needs a source and a target; refused, the "
                                            "bindings stay");
        EXPECT_EQ(ItemsOf(d, "Bindings").size(), 2u);
        d.ChoosePopupItem("Map", 2);
        // A good map replaces the whole list, so the two bindings from the start are gone.
        EXPECT_EQ(ItemsOf(d, "Bindings"), std::vector<std::string>{"note:10:36 transport.play"});
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    // The settings keep the file's name without its extension, not the "Pads" shown in the popup.
    EXPECT_EQ(dialog->GetSettings().map, "pads");
    EXPECT_EQ(dialog->GetSettings().bindings.size(), 1u);
}

TEST_F(MidiSettingsDialogTest, BadValuesGiveAMessageAndKeepTheDialogOpen)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Rate", "Feedback rate: \"x\" is not a number of bytes per second (0..1000000)"},
        {"Bank", "Strips per bank: \"x\" is not 1..64"},
        {"In", "Controller: give the MIDI port's name"},
        {"Target", "Learn target: \"x\" is not a target (such as transport.play, strip.1.fader, selected.mute, "
                   "command:file.save)"},
    };
    for (const auto& [field, message] : cases) {
        SCOPED_TRACE(field);
        // The init captures are there because C++17 does not let a lambda capture structured
        // bindings directly.
        Run([&, field = field, message = message](TestDriver& d) {
            // Any text can be a port name, so that field is refused only when empty.
            d.ReplaceText(field, std::string(field) == "In" ? u"" : u"x");
            // The learn target is checked when learning starts; the other fields are checked on
            // OK.
            if (std::string(field) == "Target")
                d.Click("Learn");
            else
                d.PressOK();
            EXPECT_TRUE(dialog->IsModalRunning());
            EXPECT_EQ(TextOf(d, "Message"), message);
            const auto& refused = static_cast<zorui::UI_TextField&>(d.Find(field));
            EXPECT_TRUE(refused.IsMarked());
            EXPECT_TRUE(refused.UI_HasFocus()) << "typing goes to the refused value";
            // The refusal left the dialog open, so the script must close it or RunModal would not
            // return.
            d.PressCancel();
        });
    }
    Run([&](TestDriver& d) {
        d.ChoosePopupItem("Transport", 1);
        d.ReplaceText("In", u"127.0.0.1:9200");
        // Listening and sending on one UDP address would feed the surface its own output. The pair
        // is refused with the focus on Out, and changing only that port lets the second OK
        // through.
        d.ReplaceText("Out", u"127.0.0.1:9200");
        d.PressOK();
        EXPECT_EQ(TextOf(d, "Message"), "Controller: the surface would read its own feedback");
        EXPECT_TRUE(d.Find("Out").UI_HasFocus());
        d.ReplaceText("Out", u"127.0.0.1:9201");
        d.PressOK();
    });
    EXPECT_EQ(dialog->GetSettings().transport, MidiSettings::TransportKind::Udp);
    EXPECT_EQ(dialog->GetSettings().remote.Format(), "127.0.0.1:9201");
}

TEST_F(MidiSettingsDialogTest, EachLabelAndButtonHasItsOwnMnemonic)
{
    Run([&](TestDriver& d) {
        const std::u16string letters = zortest::MnemonicsOf(*d.Window());
        // Both the letters and their order are compared, so adding, removing or moving a labelled
        // control means updating this string.
        EXPECT_EQ(letters, u"crkmbdihatl");
        EXPECT_EQ(zortest::RepeatedMnemonics(letters), u"");
        d.PressShortcut(u'k', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("Bank").UI_HasFocus()) << "the label in the middle of its row reaches its field";
        d.PressShortcut(u'b', zorui::kModifier_Option);
        EXPECT_TRUE(d.Find("Bindings").UI_HasFocus());
        d.PressCancel();
    });
}

// The module's own entry: the dialog runs inside midi.mcsrf, and only a changed OK changes
// the settings text.
TEST(MidiPluginSettingsDialogTest, RunsFromTheModuleAndChangesTheSettingsOnOK)
{
    hosttest::ModuleSettingsDialog dialog("midi.mcsrf");
    ASSERT_TRUE(dialog.Load("port=nanoKONTROL2\nbind=cc:1:7 strip.1.fader\n"));
    // OK without an edit counts as no change, even though the loaded text says "port" where the
    // module itself writes "in".
    EXPECT_FALSE(dialog.Run([](TestDriver& d) { d.PressOK(); })) << "nothing changed";
    EXPECT_FALSE(dialog.Run([](TestDriver& d) {
        d.Click("Delete");
        d.PressCancel();
    }));
    // This run starts from the loaded settings again: the fader binding is still in the text
    // below, so the cancelled Delete left no trace.
    EXPECT_TRUE(dialog.Run([](TestDriver& d) {
        d.ReplaceText("Binding", u"note:1:60 transport.play");
        d.Click("Add");
        d.PressOK();
    }));
    const std::string text = dialog.Settings();
    EXPECT_NE(text.find("bind=cc:1:7 strip.1.fader\nbind=note:1:60 transport.play\n"), std::string::npos) << text;
    EXPECT_NE(text.find("in=nanoKONTROL2\n"), std::string::npos) << text;
    EXPECT_EQ(dialog.driver->PendingScripts(), 0u);
}

// Writes the dialog as a PNG into ZOR_PICTURE_DIR when it is set (docs/pictures).
TEST_F(MidiSettingsDialogTest, RendersTheDialog)
{
    const zortest::OutputFolder folder("ZOR_PICTURE_DIR", "zormidi-picture");
    Run([&](TestDriver& d) {
        d.ReplaceText("Target", u"strip.3.fader");
        d.Click("Learn");
        // Moved before rendering, so the picture shows a finished learn with its new binding in
        // the list.
        Move(d, {0xB0, 20, 64});
        EXPECT_TRUE(d.RenderToPNG((folder / "MidiSurfaceSettings.png").string()));
        d.PressCancel();
    });
}

} // namespace
} // namespace zormiditest
