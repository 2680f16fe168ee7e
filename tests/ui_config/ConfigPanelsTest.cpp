// The device list editor and the configuration dialog, driven as a person would use them:
// the real registry over fixture modules copied into a plug-in folder, a redirected
// preferences folder and the toolkit's test driver.

#include "RegistryTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Checkbox.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_Popup.h>
#include <zorui/testing/TestDriver.h>

#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <pkbroker/PKBroker.h>

#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/ImmutableString.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace csh = zorcontrolsurfacehost;
namespace fs = std::filesystem;
using Access = csh::ControlSurfacePluginHostTestAccess;
using PluginList = csh::ControlSurfacePluginHost::PluginList;
using zorcore::RefPtr;
using zorui::TestDriver;
using namespace hosttest;

namespace {

constexpr float kEditorWidth = 377.0f;
constexpr float kEditorHeight = 189.0f;

std::string Ids(const PluginList& plugins)
{
    std::string out;
    for (const auto& plugin : plugins)
        out += (out.empty() ? "" : ",") + zorcore::UTF16to8(plugin->GetPluginID());
    return out;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

zorui::UI_Popup& Popup(TestDriver& driver)
{
    return dynamic_cast<zorui::UI_Popup&>(driver.Find("DeviceClassPopup"));
}

class ConfigPanelsTest : public ::testing::Test {
protected:
    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();

    void SetUp() override
    {
        zorcore::Dir::SetPrefDirOverride(U(prefs.path()));
        ClearLog();
        idleTimeoutsBefore = driver.IdleTimeouts();
        // An empty settings file of the current version, so nothing from an earlier test
        // (the registry is process-wide) carries over.
        zorcore::PropList empty;
        empty.SetUInt32("SettingsVersion", 1);
        WriteSettings(prefs.path(), empty);
        registry.Initialize(7, PKBroker_GetBasicSuite(), zorcore::Dir(U(plugins.path())),
                            [this](const PluginList& active) {
                                Log().push_back("callback [" + Ids(active) + "]");
                                // As an application does: connect who arrives, disconnect who leaves.
                                for (const auto& previous : lastActive) {
                                    loadedAtCallback[zorcore::UTF16to8(previous->GetPluginID())] =
                                        previous->IsLoaded();
                                    if (std::find(active.begin(), active.end(), previous) == active.end())
                                        previous->Disconnect();
                                }
                                for (const auto& plugin : active)
                                    if (std::find(lastActive.begin(), lastActive.end(), plugin) == lastActive.end())
                                        plugin->Connect(nullptr);
                                lastActive = active;
                            });
    }

    void TearDown() override
    {
        // A script that left its dialog open would have been ended by the idle timeout.
        EXPECT_EQ(driver.IdleTimeouts(), idleTimeoutsBefore);
        window.reset();
        editor.reset();
        registry.Terminate();
        zorcore::Dir::SetPrefDirOverride(zorcore::UString());
    }

    // Copies fixture modules in as "<name>.mcsrf", walks the folder and activates those named.
    void Prepare(const std::vector<std::pair<std::string, std::string>>& modules,
                 const std::vector<std::string>& active)
    {
        for (const auto& [fixture, name] : modules)
            plugins.AddModule(fixture, name + ".mcsrf");
        registry.LoadSettings();
        registry.EnumeratePlugins(true);
        PluginList list;
        for (const auto& name : active)
            list.push_back(ByName(name));
        registry.SetActivePlugins(list);
        ClearLog();
    }

    csh::ControlSurfacePluginPtr ByName(const std::string& name) const
    {
        for (auto it = registry.PluginBegin(); it != registry.PluginEnd(); ++it)
            if (zorcore::UTF16to8((*it)->GetPluginID()) == "fixture." + name)
                return *it;
        ADD_FAILURE() << "no plug-in " << name;
        return nullptr;
    }

    std::string ActiveIds() const { return Ids(registry.GetActivePlugins()); }

    void OpenEditor()
    {
        editor = new csh::ControlSurfaceListEditor(&Quillo::Supplier::Default(), commands);
        window = new zorui::OS_Window(u"Control Surfaces");
        window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
        window->UI_SetLocalRect({0, 0, kEditorWidth, kEditorHeight});
        window->UI_AppendChild(editor);
        window->OS_Open();
        driver.SetWindow(window.get());
    }

    zorui::UI_MultiColumnTree& DeviceList() { return dynamic_cast<zorui::UI_MultiColumnTree&>(*window->UI_FindNodeByID("DeviceList")); }
    zorui::UI_Button& EditorButton(const char* id) { return dynamic_cast<zorui::UI_Button&>(*window->UI_FindNodeByID(id)); }

    // What the editor's window draws, as text calls.
    std::vector<Quillo::DrawnText> DrawnTexts() const
    {
        Quillo::ImageSurface surface(static_cast<int>(kEditorWidth), static_cast<int>(kEditorHeight));
        Quillo::Context context(surface, Quillo::Supplier::Default());
        std::vector<Quillo::DrawnText> log;
        context.SetTextLog(&log);
        window->Draw(context);
        return log;
    }

    // The cell texts of the device list's rows, row by row ("1 Fixture a|2 Fixture b").
    std::string RowTexts() const
    {
        const float listTop = 4.0f + zorui::UI_MultiColumnTree::kHeaderHeight;
        std::string out;
        for (const auto& drawn : DrawnTexts()) {
            if (drawn.baselineOrigin.y < listTop || drawn.baselineOrigin.y > 141.0f || drawn.baselineOrigin.x > 300)
                continue;
            const bool positionColumn = drawn.baselineOrigin.x < 4.0f + 24.0f;
            out += (positionColumn ? (out.empty() ? "" : "|") : " ") + zorcore::UTF16to8(drawn.text);
        }
        return out;
    }

    // Runs script in the configuration dialog that pressing the editor's button opens.
    void WithDialog(const char* button, TestDriver::Script script)
    {
        driver.OnNextModal(std::move(script));
        driver.Click(button);
        EXPECT_EQ(driver.PendingScripts(), 0u) << button << " opened no dialog";
    }

    std::vector<csh::AssignableCommand> commands{
        {u"", u"", u"cmd.play", u"Play", u"Start playback"},
        {u"", u"", u"cmd.stop", u"Stop", u"Stop playback"},
    };
    TempDir prefs;
    TempDir plugins;
    TestDriver driver{5000};
    RefPtr<csh::ControlSurfaceListEditor> editor;
    RefPtr<zorui::OS_Window> window;
    PluginList lastActive;
    std::map<std::string, bool> loadedAtCallback;
    std::uint32_t idleTimeoutsBefore = 0;
};

const std::vector<std::pair<std::string, std::string>> kThreeGood{{"good", "a"}, {"good", "b"}, {"good", "c"}};

// ---- the list ----

TEST_F(ConfigPanelsTest, ListShowsPositionsInActiveOrderWithEmptyPositionTitle)
{
    Prepare(kThreeGood, {"c", "a", "b"});
    OpenEditor();

    EXPECT_EQ(RowTexts(), "1 Fixture c|2 Fixture a|3 Fixture b");
    auto header = DeviceList().GetHeaderRow();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetColumnAt(0), csh::ControlSurfaceListEditor::kDeviceListColumnID_Position);
    EXPECT_EQ(header->GetColumnAt(1), csh::ControlSurfaceListEditor::kDeviceListColumnID_Type);
    EXPECT_EQ(header->GetColumnTitle(0), u"");
    EXPECT_EQ(header->GetColumnTitle(1), u"Device Class");
    EXPECT_EQ(header->GetColumnWidth(1), 24.0f);
    EXPECT_EQ(header->GetColumnWidth(2), 180.0f);

    // Cell text sits 6 in from the cell's left and 4 up from its bottom.
    const auto texts = DrawnTexts();
    const auto second = std::find_if(texts.begin(), texts.end(), [](const Quillo::DrawnText& t) { return t.text == u"Fixture a"; });
    ASSERT_NE(second, texts.end());
    EXPECT_FLOAT_EQ(second->baselineOrigin.x, 4.0f + 24.0f + 6.0f);
    EXPECT_FLOAT_EQ(second->baselineOrigin.y, 4.0f + 20.0f + 2 * 18.0f - 4.0f);
    EXPECT_FLOAT_EQ(second->fontSize, 11.0f);

    // Nothing selected: Edit and Remove wait for a row, Add does not.
    EXPECT_TRUE(EditorButton("EditButton").UI_IsDisabled());
    EXPECT_TRUE(EditorButton("RemoveButton").UI_IsDisabled());
    EXPECT_FALSE(EditorButton("AddButton").UI_IsDisabled());
    driver.SelectRow("DeviceList", 1);
    EXPECT_FALSE(EditorButton("EditButton").UI_IsDisabled());
    EXPECT_FALSE(EditorButton("RemoveButton").UI_IsDisabled());
    // A click below the rows clears the selection again.
    driver.ClickAt({100, 130});
    EXPECT_TRUE(EditorButton("EditButton").UI_IsDisabled());
}

TEST_F(ConfigPanelsTest, CellTextsAreClippedToTheirCellAndGreyWhileTheListIsDisabled)
{
    Prepare(kThreeGood, {"a"});
    OpenEditor();
    const auto& supplier = Quillo::Supplier::Default();
    auto cells = [&] {
        std::vector<Quillo::DrawnText> out;
        for (const auto& drawn : DrawnTexts())
            if (drawn.text == u"1" || drawn.text == u"Fixture a")
                out.push_back(drawn);
        return out;
    };

    auto shown = cells();
    ASSERT_EQ(shown.size(), 2u);
    const float rowTop = 4.0f + zorui::UI_MultiColumnTree::kHeaderHeight;
    EXPECT_EQ(shown[0].clip, (Quillo::FloatRect{4.0f, rowTop, 24.0f, 18.0f}));
    EXPECT_EQ(shown[1].clip, (Quillo::FloatRect{28.0f, rowTop, 180.0f, 18.0f}));
    for (const auto& drawn : shown)
        EXPECT_EQ(drawn.color, supplier.GetColor(282)) << zorcore::UTF16to8(drawn.text);

    // The application may disable the whole panel; the list then draws its texts greyed.
    editor->UI_SetDisabled(true);
    shown = cells();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& drawn : shown)
        EXPECT_EQ(drawn.color, supplier.GetColor(283)) << zorcore::UTF16to8(drawn.text);
}

TEST_F(ConfigPanelsTest, WithoutTheLibraryResourcesTheEditorIsNotCreated)
{
    Prepare(kThreeGood, {"a"});
    registry.Terminate(); // drops the resource manager, so the layout cannot be read
    try {
        editor = new csh::ControlSurfaceListEditor(&Quillo::Supplier::Default(), commands);
        ADD_FAILURE() << "the editor was built without its layout";
    } catch (const zorcore::Error& error) {
        EXPECT_EQ(error.Level(), 1);
        EXPECT_EQ(error.MessageKey(), zorcore::kInvalidTypeConversionError);
    }
    EXPECT_FALSE(editor);
}

TEST_F(ConfigPanelsTest, LongDisplayNameIsCutToCellWidthMinusSix)
{
    const std::string longName(60, 'w');
    Prepare({{"good", longName}}, {longName});
    OpenEditor();

    const zorcore::UString full = zorcore::UTF8to16("Fixture " + longName);
    const auto texts = DrawnTexts();
    const auto cut = std::find_if(texts.begin(), texts.end(), [](const Quillo::DrawnText& t) {
        return t.baselineOrigin.x > 30 && t.baselineOrigin.y > 24 && t.text.starts_with(u"Fixture");
    });
    ASSERT_NE(cut, texts.end());
    const auto& supplier = Quillo::Supplier::Default();
    const Quillo::Font font = supplier.CreateFont(supplier.GetFontName(0), u"", 11);
    EXPECT_EQ(cut->text, supplier.TruncateString(font, full, Quillo::kTextTruncation_End, 180.0f - 6.0f));
    EXPECT_NE(cut->text, full);
    EXPECT_EQ(cut->text.back(), u'\u2026');
    EXPECT_LE(cut->width, 174.0f);
}

// ---- Add ----

TEST_F(ConfigPanelsTest, AddChoosingTwoClassesKeepsOnlyTheLastAtTheEnd)
{
    Prepare(kThreeGood, {"c"});
    OpenEditor();
    auto a = ByName("a");

    WithDialog("AddButton", [&](TestDriver& d) {
        EXPECT_EQ(d.Window()->GetTitle(), u"Add Control Surface");
        auto& popup = Popup(d);
        EXPECT_EQ(popup.GetValue(), -1);
        ASSERT_EQ(popup.GetItemCount(), 2);
        EXPECT_EQ(popup.GetItemText(0), u"Fixture a");
        EXPECT_EQ(popup.GetItemText(1), u"Fixture b");
        EXPECT_TRUE(d.Find("Settings").UI_IsDisabled());
        EXPECT_TRUE(d.Find("ButtonAssignments").UI_IsDisabled());

        d.ChoosePopupItem("DeviceClassPopup", 0);
        EXPECT_EQ(ActiveIds(), "fixture.c,fixture.a");
        EXPECT_TRUE(a->IsLoaded());
        EXPECT_FALSE(d.Find("Settings").UI_IsDisabled());
        EXPECT_FALSE(d.Find("ButtonAssignments").UI_IsDisabled());

        d.ChoosePopupItem("DeviceClassPopup", 1);
        EXPECT_EQ(ActiveIds(), "fixture.c,fixture.b");
        d.PressOK();
    });

    EXPECT_EQ(ActiveIds(), "fixture.c,fixture.b");
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(RowTexts(), "1 Fixture c|2 Fixture b");
}

TEST_F(ConfigPanelsTest, AddEndedWithoutAChoiceOrByCancelLeavesTheListAsItWas)
{
    enum class End { OK, Cancel, Escape };
    struct Case {
        const char* name;
        bool choose;
        End end;
    };
    for (const Case& c : {Case{"Cancel after a choice", true, End::Cancel},
                          Case{"Escape after a choice", true, End::Escape}, Case{"OK without a choice", false, End::OK},
                          Case{"Cancel without a choice", false, End::Cancel}}) {
        SCOPED_TRACE(c.name);
        if (!editor) {
            Prepare(kThreeGood, {"c"});
            OpenEditor();
        }
        ClearLog();
        WithDialog("AddButton", [&](TestDriver& d) {
            if (c.choose)
                d.ChoosePopupItem("DeviceClassPopup", 1);
            if (c.end == End::OK)
                d.PressOK();
            else if (c.end == End::Cancel)
                d.PressCancel();
            else
                d.PressKey(zorui::kKeyboardCode_Escape);
        });
        EXPECT_EQ(ActiveIds(), "fixture.c");
        EXPECT_FALSE(ByName("b")->IsLoaded());
        EXPECT_EQ(RowTexts(), "1 Fixture c");
        // Only a choice, and its taking back, tell the application anything.
        EXPECT_EQ(CountLines("callback"), c.choose ? 2u : 0u);
    }
}

TEST_F(ConfigPanelsTest, AddOpensNothingWhenEveryPluginOfTheEditorIsActive)
{
    Prepare({{"good", "a"}, {"good", "b"}}, {"a", "b"});
    OpenEditor();
    // A module that arrives while the editor is open is not offered by it.
    plugins.AddModule("good", "late.mcsrf");

    driver.OnNextModal([](TestDriver& d) { d.PressCancel(); });
    driver.Click("AddButton");
    EXPECT_EQ(driver.PendingScripts(), 1u);
    EXPECT_EQ(ActiveIds(), "fixture.a,fixture.b");
    EXPECT_EQ(CountLines("callback"), 0u);

    // A new editor offers it.
    window.reset();
    editor.reset();
    OpenEditor();
    driver.Click("AddButton");
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

// ---- Edit ----

TEST_F(ConfigPanelsTest, EditByButtonOrDoubleClickShowsTheClassFixedAndCancelKeepsIt)
{
    Prepare(kThreeGood, {"a", "b"});
    OpenEditor();
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double-click" : "Edit button");
        ClearLog();
        bool ran = false;
        driver.OnNextModal([&](TestDriver& d) {
            ran = true;
            EXPECT_EQ(d.Window()->GetTitle(), u"Configure Control Surface");
            EXPECT_EQ(d.Window()->GetParentWindow(), window->GetPlatformWindow());
            auto& popup = Popup(d);
            ASSERT_EQ(popup.GetItemCount(), 2);
            EXPECT_EQ(popup.GetItemText(0), u"Fixture b");
            EXPECT_EQ(popup.GetItemText(1), u"Fixture c");
            EXPECT_EQ(popup.GetValue(), 0);
            EXPECT_TRUE(popup.UI_IsDisabled());
            // An existing device keeps its class (the click meant for the entry lands between
            // the two buttons below the popup).
            d.ChoosePopupItem("DeviceClassPopup", 1);
            EXPECT_EQ(popup.GetValue(), 0);
            EXPECT_EQ(ActiveIds(), "fixture.a,fixture.b");
            EXPECT_EQ(CountLines("RunSettingsDialog"), 0u);
            EXPECT_FALSE(d.Find("Settings").UI_IsDisabled());
            EXPECT_FALSE(d.Find("ButtonAssignments").UI_IsDisabled());
            d.PressCancel();
        });
        if (doubleClick) {
            driver.DoubleClickRow("DeviceList", 1);
        } else {
            driver.SelectRow("DeviceList", 1);
            driver.Click("EditButton");
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(ActiveIds(), "fixture.a,fixture.b");
        EXPECT_TRUE(ByName("b")->IsLoaded());
        EXPECT_EQ(CountLines("callback"), 0u);
    }
}

// ---- Remove ----

TEST_F(ConfigPanelsTest, RemoveDropsTheRowAndUnloadsAfterTheApplicationHeard)
{
    Prepare(kThreeGood, {"a", "b", "c"});
    OpenEditor();
    auto a = ByName("a");

    driver.SelectRow("DeviceList", 0);
    driver.Click("RemoveButton");

    EXPECT_EQ(RowTexts(), "1 Fixture b|2 Fixture c");
    EXPECT_EQ(ActiveIds(), "fixture.b,fixture.c");
    EXPECT_EQ(LinesWith("callback"), std::vector<std::string>{"callback [fixture.b,fixture.c]"});
    EXPECT_TRUE(loadedAtCallback["fixture.a"]);
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_LT(IndexOf("callback"), IndexOf("a Shutdown"));
    // The rows were rebuilt without a selection, so there is nothing left to remove.
    EXPECT_TRUE(EditorButton("RemoveButton").UI_IsDisabled());

    driver.SelectRow("DeviceList", 1);
    driver.Click("RemoveButton");
    EXPECT_EQ(RowTexts(), "1 Fixture b");
    EXPECT_EQ(ActiveIds(), "fixture.b");
}

// The whole round with the keyboard alone: Insert adds (the class chosen from the popup with
// the arrows and Return, OK by Return), Return edits (Escape cancels), Delete removes.
TEST_F(ConfigPanelsTest, TheKeyboardAloneAddsEditsAndRemovesDevices)
{
    Prepare(kThreeGood, {"c"});
    OpenEditor();
    // The window opened with the list focused.
    ASSERT_EQ(window->GetFocusNode(), &DeviceList());
    driver.OnNextModal([&](TestDriver& d) {
        // The first control has the keyboard: the popup opens with Space and takes the arrows.
        ASSERT_EQ(d.Window()->GetFocusNode(), &d.Find("DeviceClassPopup"));
        d.PressKey(zorui::kKeyboardCode_Space);
        ASSERT_NE(d.Window()->GetOpenMenu(), nullptr);
        d.PressKey(zorui::kKeyboardCode_DownArrow);
        d.PressKey(zorui::kKeyboardCode_DownArrow);
        d.PressKey(zorui::kKeyboardCode_Enter);
        EXPECT_EQ(d.Window()->GetOpenMenu(), nullptr);
        EXPECT_EQ(ActiveIds(), "fixture.c,fixture.b");
        // Tab walks on in reading order; Return anywhere but on a button is OK.
        d.PressKey(zorui::kKeyboardCode_Tab);
        EXPECT_EQ(d.Window()->GetFocusNode(), &d.Find("Settings"));
        d.PressKey(zorui::kKeyboardCode_Tab, zorui::kModifier_Shift);
        d.PressKey(zorui::kKeyboardCode_Enter);
    });
    driver.PressKey(zorui::kKeyboardCode_Insert);
    EXPECT_EQ(driver.PendingScripts(), 0u);
    EXPECT_EQ(RowTexts(), "1 Fixture c|2 Fixture b");

    // Return on a selected row edits it; Escape cancels.
    driver.PressKey(zorui::kKeyboardCode_DownArrow);
    bool edited = false;
    driver.OnNextModal([&](TestDriver& d) {
        edited = d.Window()->GetTitle() == u"Configure Control Surface";
        d.PressKey(zorui::kKeyboardCode_Escape);
    });
    driver.PressKey(zorui::kKeyboardCode_Enter);
    EXPECT_TRUE(edited);
    EXPECT_EQ(driver.PendingScripts(), 0u);

    // Delete removes the selected row; without a selection it does nothing.
    driver.PressKey(zorui::kKeyboardCode_Delete);
    EXPECT_EQ(ActiveIds(), "fixture.b");
    driver.PressKey(zorui::kKeyboardCode_Delete);
    EXPECT_EQ(ActiveIds(), "fixture.b");
    // Alt+A is the Add button's mnemonic (underlined A).
    EXPECT_EQ(EditorButton("AddButton").UI_GetMnemonic(), u'a');
    driver.OnNextModal([](TestDriver& d) { d.PressKey(zorui::kKeyboardCode_Escape); });
    driver.PressShortcut(u'a', zorui::kModifier_Option);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

// The buttons explain themselves (and their keys) in a tooltip while the pointer rests on them.
TEST_F(ConfigPanelsTest, ButtonsWithAHelpTextShowItAsATooltipUntilTheNextPress)
{
    Prepare(kThreeGood, {"a"});
    OpenEditor();
    const Quillo::FloatPoint add = driver.CenterOf(EditorButton("AddButton"));
    driver.HoverAt(add);
    // After the delay, on the window's loop.
    for (int i = 0; i < 400 && !window->GetTooltipNode(); ++i)
        zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(5));
    ASSERT_EQ(window->GetTooltipNode(), &EditorButton("AddButton"));
    EXPECT_EQ(window->GetTooltipNode()->UI_GetHelpText(), u"Add a control surface (Insert)");
    EXPECT_TRUE(window->GetTooltipRect().Right() <= window->UI_GetBounds().width);
    bool drawn = false;
    for (const auto& text : DrawnTexts())
        drawn = drawn || text.text == u"Add a control surface (Insert)";
    EXPECT_TRUE(drawn);
    // A key goes, the pointer on a node without help text hides it; at once with no delay.
    driver.PressKey(zorui::kKeyboardCode_DownArrow);
    EXPECT_EQ(window->GetTooltipNode(), nullptr);
    window->SetTooltipDelay(0);
    // The arrow selected a row: Remove is enabled and explains itself.
    driver.HoverAt(driver.CenterOf(EditorButton("RemoveButton")));
    ASSERT_NE(window->GetTooltipNode(), nullptr);
    EXPECT_EQ(window->GetTooltipNode()->UI_GetHelpText(), u"Remove the selected control surface (Delete)");
    driver.HoverAt(driver.CenterOf(EditorButton("EditButton")));
    ASSERT_NE(window->GetTooltipNode(), nullptr);
    EXPECT_EQ(window->GetTooltipNode()->UI_GetHelpText(), u"Configure the selected control surface (Return)");
    driver.HoverAt(driver.CenterOf(DeviceList()));
    EXPECT_EQ(window->GetTooltipNode(), nullptr);
}

// ---- Settings ----

TEST_F(ConfigPanelsTest, ConfirmedSettingsReachTheSettingsListAtOnceAndTheFileOnlyOnSave)
{
    Prepare({{"good", "a"}, {"dialog_nochange", "quiet"}}, {"a", "quiet"});
    OpenEditor();
    const std::string fileBefore = ReadFile(SettingsPath(prefs.path()));

    for (const std::size_t row : {0u, 1u}) {
        driver.SelectRow("DeviceList", row);
        WithDialog("EditButton", [&](TestDriver& d) {
            d.Click("Settings");
            d.PressCancel();
        });
    }
    EXPECT_EQ(CountLines("RunSettingsDialog parent"), 2u);
    EXPECT_EQ(Access::GetSettingsForPluginID(registry, U("fixture.a")), u"+edited");
    // A dialog that reports no change is not asked for its settings.
    EXPECT_EQ(Access::GetSettingsForPluginID(registry, U("fixture.quiet")), u"");
    EXPECT_EQ(ReadFile(SettingsPath(prefs.path())), fileBefore);

    registry.SaveSettings();
    EXPECT_NE(ReadFile(SettingsPath(prefs.path())), fileBefore);
    registry.LoadSettings();
    EXPECT_EQ(Access::GetSettingsForPluginID(registry, U("fixture.a")), u"+edited");
}

TEST_F(ConfigPanelsTest, SettingsOfAnAddedDeviceStayWhenTheAddIsCancelled)
{
    Prepare(kThreeGood, {});
    OpenEditor();
    WithDialog("AddButton", [&](TestDriver& d) {
        d.ChoosePopupItem("DeviceClassPopup", 2);
        d.Click("Settings");
        d.PressCancel();
    });
    EXPECT_EQ(ActiveIds(), "");
    EXPECT_EQ(Access::GetSettingsForPluginID(registry, U("fixture.c")), u"+edited");
}

// ---- Button assignments ----

class ButtonAssignmentTest : public ConfigPanelsTest {
protected:
    // Binds a command on the plug-in itself, as an earlier session would have.
    void PresetButton(const csh::ControlSurfacePluginPtr& plugin, const char* id, const char* data, const char* command)
    {
        MIRVASDK_ControlSurfaceCommand* object = nullptr;
        ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetCommandRef(plugin->GetControlSurfaceRef(), &object), 0);
        MIRVASDK_String handles[3];
        csh::StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(id), handles[0]);
        csh::StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(data), handles[1]);
        csh::StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(command), handles[2]);
        plugin->GetControlSurfaceCommandSuite()->SetUserButtonCommand(object, &handles[0], &handles[1], &handles[2]);
        for (const auto& handle : handles)
            csh::StringSuite::Deallocate(handle);
    }

    void SetUp() override
    {
        ConfigPanelsTest::SetUp();
        Prepare({{"good", "a"}, {"bad_button_name", "odd"}, {"bad_button_command", "nocmd"}}, {"a", "odd", "nocmd"});
        PresetButton(ByName("a"), "button.2", "data2", "cmd.stop");
        PresetButton(ByName("nocmd"), "button.1", "data1", "cmd.play");
        ClearLog();
        OpenEditor();
        handlesBefore = csh::StringSuite::RegisteredCount();
    }

    // Opens the button assignment dialog of the device in that row.
    void WithAssignments(std::size_t row, TestDriver::Script script)
    {
        driver.SelectRow("DeviceList", row);
        zorui::HWND configWindow = nullptr;
        driver.OnNextModal([&](TestDriver& d) {
            configWindow = d.Window()->GetPlatformWindow();
            d.Click("ButtonAssignments");
            d.PressCancel();
        });
        driver.OnNextModal([&, script = std::move(script)](TestDriver& d) {
            EXPECT_EQ(d.Window()->GetParentWindow(), configWindow);
            script(d);
        });
        driver.Click("EditButton");
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore) << "a string handle was left registered";
    }

    std::size_t handlesBefore = 0;
};

TEST_F(ButtonAssignmentTest, OkSendsEveryButtonWithItsThreeStrings)
{
    WithAssignments(0, [](TestDriver& d) {
        EXPECT_EQ(d.FindTree("ButtonCommandList").GetRows().size(), 3u);
        // Bind "Play" to the first button.
        d.DragRow("HostCommandList", 0, "ButtonCommandList", 0);
        d.PressOK();
    });
    EXPECT_EQ(LinesWith("SetUserButtonCommand"),
              (std::vector<std::string>{"a SetUserButtonCommand 1  cmd.play", "a SetUserButtonCommand 2 data2 cmd.stop",
                                        "a SetUserButtonCommand 3  "}));
}

TEST_F(ButtonAssignmentTest, CancelSendsNothing)
{
    WithAssignments(0, [](TestDriver& d) {
        d.DragRow("HostCommandList", 0, "ButtonCommandList", 0);
        d.PressCancel();
    });
    EXPECT_EQ(CountLines("SetUserButtonCommand"), 0u);
}

TEST_F(ButtonAssignmentTest, AButtonWhoseNameCannotBeReadIsLeftOutButItsHandleClaimed)
{
    WithAssignments(1, [](TestDriver& d) {
        EXPECT_EQ(d.FindTree("ButtonCommandList").GetRows().size(), 3u);
        d.PressOK();
    });
    EXPECT_EQ(CountLines("odd GetUserButtonIDAtIndex"), 4u);
    EXPECT_EQ(CountLines("odd GetUserButtonDisplayName 4"), 1u);
    // Its command is never asked for, and nothing is sent for it.
    EXPECT_EQ(CountLines("odd GetUserButtonCommand 4"), 0u);
    EXPECT_EQ(CountLines("odd SetUserButtonCommand"), 3u);
    EXPECT_EQ(CountLines("odd SetUserButtonCommand 4"), 0u);
}

TEST_F(ButtonAssignmentTest, AButtonWhoseCommandCannotBeReadIsListedWithoutOne)
{
    WithAssignments(2, [](TestDriver& d) {
        EXPECT_EQ(d.FindTree("ButtonCommandList").GetRows().size(), 3u);
        d.PressOK();
    });
    // The plug-in holds data1/cmd.play for it, but what the dialog could not read it sends back empty.
    EXPECT_EQ(LinesWith("nocmd SetUserButtonCommand"),
              (std::vector<std::string>{"nocmd SetUserButtonCommand 1  ", "nocmd SetUserButtonCommand 2  ",
                                        "nocmd SetUserButtonCommand 3  "}));
}

TEST_F(ConfigPanelsTest, ButtonAssignmentsStayDisabledWithoutButtonsOrCommandSuite)
{
    for (const char* fixture : {"no_buttons", "no_command_suite"}) {
        SCOPED_TRACE(fixture);
        window.reset();
        editor.reset();
        Prepare({{fixture, fixture}}, {fixture});
        OpenEditor();
        driver.SelectRow("DeviceList", 0);
        WithDialog("EditButton", [&](TestDriver& d) {
            EXPECT_FALSE(d.Find("Settings").UI_IsDisabled());
            EXPECT_TRUE(d.Find("ButtonAssignments").UI_IsDisabled());
            d.PressCancel();
        });
        registry.SetActivePlugins({});
    }
}

// ---- the dialog's layout ----

TEST_F(ConfigPanelsTest, ConfigDialogShowsWholeTextsAndKeepsTheChannelStripRowHidden)
{
    Prepare(kThreeGood, {"a"});
    OpenEditor();
    driver.SelectRow("DeviceList", 0);
    WithDialog("EditButton", [&](TestDriver& d) {
        zorui::OS_Window& dialog = *d.Window();
        EXPECT_EQ(dialog.UI_GetLocalRect().width, 380.0f);
        EXPECT_EQ(dialog.UI_GetLocalRect().height, 165.0f);
        EXPECT_FALSE(d.Find("EnableChannelStripCount").UI_IsShown());
        EXPECT_FALSE(d.Find("ChannelStripCount").UI_IsShown());
        EXPECT_TRUE(d.Find("ChannelStripCount").UI_IsDisabledSelf());
        EXPECT_EQ(d.Find("DeviceClassPopup").UI_GetWindowRect().left, 105.0f);
        EXPECT_EQ(d.Find("DeviceClassPopup").UI_GetWindowRect().top, 20.0f);

        Quillo::ImageSurface surface(380, 165);
        Quillo::Context context(surface, Quillo::Supplier::Default());
        std::vector<Quillo::DrawnText> log;
        context.SetTextLog(&log);
        dialog.Draw(context);
        std::vector<std::string> texts;
        for (const auto& drawn : log)
            texts.push_back(zorcore::UTF16to8(drawn.text));
        // Every caption whole: a cut one would end in an ellipsis. The hidden label is not drawn.
        for (const char* expected : {"Device Class:", "Fixture a", "Settings...", "Button Assignments...", "OK", "Cancel",
                                     "Run in its own process"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Channel Strips:"), texts.end());
        d.PressCancel();
    });
}

TEST_F(ConfigPanelsTest, OwnProcessBoxMovesTheDeviceAtOnceAndIsStoredWithIt)
{
    Prepare(kThreeGood, {"a"});
    OpenEditor();
    const auto a = ByName("a");
    driver.SelectRow("DeviceList", 0);
    WithDialog("EditButton", [&](TestDriver& d) {
        auto& box = dynamic_cast<zorui::UI_Checkbox&>(d.Find("OwnProcess"));
        EXPECT_FALSE(box.GetValue());
        EXPECT_FALSE(box.UI_IsDisabled());
        d.Click("OwnProcess");
        EXPECT_TRUE(box.GetValue());
        // Reloaded in a bridge process: the application heard it leave and come back.
        EXPECT_TRUE(a->IsBridgeRunning()) << a->GetLoadError();
        EXPECT_EQ(LinesWith("callback"), (std::vector<std::string>{"callback []", "callback [fixture.a]"}));
        EXPECT_TRUE(registry.GetRunInOwnProcess(U("fixture.a")));
        EXPECT_FALSE(d.Find("Settings").UI_IsDisabled());
        EXPECT_FALSE(d.Find("ButtonAssignments").UI_IsDisabled());
        d.Click("OwnProcess");
        EXPECT_FALSE(box.GetValue());
        EXPECT_TRUE(a->IsLoaded());
        EXPECT_FALSE(a->RunsInOwnProcess());
        d.PressCancel();
    });
    EXPECT_FALSE(registry.GetRunInOwnProcess(U("fixture.a")));
    EXPECT_EQ(ActiveIds(), "fixture.a");
}

// ---- pictures ----

// Writes the panels as PNG files into ZOR_PICTURE_DIR when it is set (docs/pictures).
TEST_F(ConfigPanelsTest, RendersThePanels)
{
    Prepare(kThreeGood, {"b", "a", "c"});
    OpenEditor();
    const char* env = std::getenv("ZOR_PICTURE_DIR");
    const fs::path folder = env ? fs::path(env) : prefs.path();
    driver.SelectRow("DeviceList", 1);
    EXPECT_TRUE(driver.RenderToPNG((folder / "ControlSurfaceListEditor.png").string()));

    WithDialog("EditButton", [&](TestDriver& d) {
        EXPECT_TRUE(d.RenderToPNG((folder / "ControlSurfaceConfig-Configure.png").string()));
        d.PressCancel();
    });
    registry.SetActivePlugins({ByName("b")});
    window.reset();
    editor.reset();
    OpenEditor();
    WithDialog("AddButton", [&](TestDriver& d) {
        d.ChoosePopupItem("DeviceClassPopup", 1);
        EXPECT_TRUE(d.RenderToPNG((folder / "ControlSurfaceConfig-Add.png").string()));
        d.PressCancel();
    });
}

} // namespace
