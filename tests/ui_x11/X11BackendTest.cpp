// The toolkit's windows on a real X server (a private Xvfb), driven with xdotool as a person
// would: what the server shows against the headless picture, popup menus at the screen's
// edge, typing, dragging, wheel and double click, and timers while a dialog runs.
#include "X11TestSupport.h"

#include "../ui_assign/AssignTestSupport.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_TextField.h>

#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/ImageSurface.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace zorui;
using zorcore::RefPtr;

namespace xtest {
namespace {

// Drops an executor's work that has not run when the test ends, failed or not: a timer left
// behind would reach the test's locals from a later test.
struct DiscardOnExit {
    zorcore::ExecutorPtr executor;
    ~DiscardOnExit()
    {
        executor->Close();
        executor->DiscardQueued();
    }
};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The server's copy is the very picture the PNG renderer makes: anti-aliasing included,
// since both come from one Cairo image. The tolerance only absorbs a rounding of one level.
constexpr int kTolerance = 1;

void KeepScreenshot(const Quillo::ImageSurface& image, const std::string& name)
{
    if (const char* folder = std::getenv("ZOR_SCREENSHOT_DIR"); folder && *folder)
        image.WriteToPNG(std::string(folder) + "/" + name);
}

TEST_F(ScreenTest, TheServerShowsExactlyTheHeadlessPictureOfADialog)
{
    assigntest::ControlSurfaceUserButtons buttons = assigntest::DeviceButtons();
    assigntest::DialogPtr dialog = assigntest::MakeDialog(assigntest::RealisticCommands(), buttons);
    dialog->OS_Open();
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*dialog) && screen->GetFrameCount() > 0; }));
    const std::unique_ptr<Quillo::ImageSurface> shown = screen->CaptureWindow(*dialog);
    ASSERT_TRUE(shown);
    const Quillo::FloatRect bounds = dialog->UI_GetBounds();
    Quillo::ImageSurface headless(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
    Quillo::RenderToSurface(*dialog, headless, dialog->UI_GetDrawSupplier());
    const PixelDifference d = Compare(*shown, headless, kTolerance);
    EXPECT_EQ(d.pixels, 0u) << "worst channel difference " << d.worst;
    KeepScreenshot(*shown, "x11-ButtonAssignmentDialog.png");

    // Nothing changes, so nothing is painted again.
    const std::uint64_t frames = screen->GetFrameCount();
    for (int i = 0; i < 20; ++i) {
        zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(5));
        screen->Sync();
    }
    EXPECT_EQ(screen->GetFrameCount(), frames);
    dialog->OS_Close();
}

// A popup whose twelve entries would run off the bottom of the screen.
class PopupOnScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = new OS_Window(u"Popup");
        const float top = static_cast<float>(screen->GetScreenHeight()) - 90.0f;
        window->UI_SetLocalRect({200.0f, top, 320.0f, 80.0f});
        popup = new UI_Popup;
        popup->UI_SetLocalRect({20.0f, 30.0f, 160.0f, 20.0f});
        for (int i = 1; i <= 12; ++i)
            popup->AddItem(u"Entry " + zorcore::UTF8to16(std::to_string(i)));
        popup->SetValue(0);
        window->UI_AppendChild(popup);
        window->OS_Open();
        ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*window); }));
    }
    void TearDown() override
    {
        if (window)
            window->OS_Close();
        window = nullptr;
        ScreenTest::TearDown();
    }

    void OpenMenu()
    {
        ASSERT_EQ(Xdotool(Join({MoveToCenter(*popup), {"click", "1"}})), 0);
        ASSERT_TRUE(PumpUntil([&] { return window->GetOpenMenu() && screen->GetMenuNativeWindow(*window); }));
    }

    RefPtr<OS_Window> window;
    RefPtr<UI_Popup> popup;
};

TEST_F(PopupOnScreen, OpensWithEveryEntryOnTheScreenAndShowsThemAll)
{
    OpenMenu();
    const Quillo::FloatRect menu = popup->GetMenuWindowRect();
    EXPECT_EQ(menu.height, 12 * UI_Popup::kMenuItemHeight);
    int left = 0, top = 0;
    ScreenPoint(*window, menu.left, menu.top, left, top);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + static_cast<int>(menu.height), screen->GetScreenHeight());
    EXPECT_GE(left, 0);
    // Too low to open below the popup: it opens above it.
    EXPECT_LE(menu.Bottom(), popup->UI_GetWindowRect().top);

    // The menu's own window shows all twelve entries as the toolkit draws them.
    const auto shown = screen->CaptureNativeWindow(screen->GetMenuNativeWindow(*window));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->GetHeight(), static_cast<int>(menu.height));
    struct MenuPicture : Quillo::Drawable {
        UI_Popup* popup;
        Quillo::FloatRect rect;
        void Draw(Quillo::Context& c) override
        {
            c.Translate(-rect.left, -rect.top);
            popup->DrawMenu(c);
        }
    } picture;
    picture.popup = popup.get();
    picture.rect = menu;
    Quillo::ImageSurface expected(shown->GetWidth(), shown->GetHeight());
    Quillo::RenderToSurface(picture, expected);
    EXPECT_EQ(Compare(*shown, expected, kTolerance).pixels, 0u);
}

TEST_F(PopupOnScreen, EscapeAndAClickOutsideCloseItAndAClickOnAnEntryChoosesIt)
{
    OpenMenu();
    ASSERT_EQ(Xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return !window->GetOpenMenu(); }));
    EXPECT_EQ(screen->GetMenuNativeWindow(*window), 0u);

    OpenMenu();
    // Far from the application's windows: the menu's grab still hears it.
    ASSERT_EQ(Xdotool({"mousemove", "5", "5", "click", "1"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return !window->GetOpenMenu(); }));
    EXPECT_EQ(popup->GetValue(), 0);

    OpenMenu();
    const Quillo::FloatRect menu = popup->GetMenuWindowRect();
    ASSERT_EQ(Xdotool(Join({MoveTo(*window, menu.left + 10.0f, menu.top + UI_Popup::kMenuItemHeight * 11.5f),
                            {"click", "1"}})),
              0);
    EXPECT_TRUE(PumpUntil([&] { return !window->GetOpenMenu(); }));
    EXPECT_EQ(popup->GetValue(), 11);
}

TEST_F(ScreenTest, WheelScrollsATreeADoubleClickReachesItsRowAndTheArrowsMoveOn)
{
    RefPtr<OS_Window> window(new OS_Window(u"Tree"));
    window->UI_SetLocalRect({0, 0, 300, 220});
    RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
    tree->UI_SetLocalRect({10, 10, 280, 200});
    tree->SetNumberOfColumns(1);
    window->UI_AppendChild(tree);
    for (int i = 0; i < 100; ++i)
        tree->CreateAndAppendRow(nullptr, i + 1 < 100);
    tree->LayoutAfterAppendRow();
    int doubleClicked = -1;
    tree->SetRowDoubleClickedCallback(
        MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t)>(
            [&](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t) {
                const auto& rows = tree->GetDisplayedRows();
                doubleClicked = static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin());
            }));
    window->OS_Open();
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*window); }));

    ASSERT_EQ(Xdotool(Join({MoveToCenter(*tree), {"click", "--repeat", "2", "--delay", "30", "5"}})), 0);
    EXPECT_TRUE(PumpUntil([&] { return tree->GetScrollOffset() > 0.0f; }));
    const float scrolled = tree->GetScrollOffset();
    const Quillo::FloatRect row = tree->GetRowRect(tree->GetDisplayedRows()[10].get());
    ASSERT_EQ(Xdotool(Join({MoveTo(*window, 40.0f, 10.0f + row.top + row.height / 2.0f),
                            {"click", "--repeat", "2", "--delay", "60", "1"}})),
              0);
    EXPECT_TRUE(PumpUntil([&] { return doubleClicked >= 0; }));
    EXPECT_EQ(doubleClicked, 10);
    EXPECT_EQ(tree->GetScrollOffset(), scrolled);

    // The clicked tree has the keyboard: the arrows move its selection.
    ASSERT_EQ(Xdotool({"key", "Down", "Down", "Up", "Down"}), 0);
    EXPECT_TRUE(PumpUntil([&] {
        const auto selected = tree->GetSelectedRows();
        return !selected.empty() && selected.front() == tree->GetDisplayedRows()[12];
    }));
    window->OS_Close();
}

TEST_F(ScreenTest, AResizedWindowTakesItsNewSizeAndShowsItsPictureAtThatSize)
{
    RefPtr<OS_Window> window(new OS_Window(u"Resizable"));
    window->UI_SetLocalRect({0, 0, 240, 160});
    RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
    tree->UI_SetLocalRect({10, 10, 200, 120});
    tree->SetNumberOfColumns(1);
    window->UI_AppendChild(tree);
    window->OS_Open();
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*window); }));
    const std::string id = std::to_string(screen->GetNativeWindow(*window));
    ASSERT_EQ(Xdotool({"windowsize", id, "420", "300"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return window->UI_GetBounds().width == 420.0f; }));
    EXPECT_EQ(window->UI_GetBounds().height, 300.0f);
    const auto shown = screen->CaptureWindow(*window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->GetWidth(), 420);
    Quillo::ImageSurface headless(420, 300);
    Quillo::RenderToSurface(*window, headless);
    EXPECT_EQ(Compare(*shown, headless, kTolerance).pixels, 0u);
    window->OS_Close();
}

// WM_NORMAL_HINTS as the server holds them: flags, minimum and maximum size.
struct SizeHints {
    std::uint32_t flags = 0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

bool ReadSizeHints(const std::string& display, std::uint32_t window, SizeHints& out)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool read = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 9 * 4) {
                const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
                out = {v[0], static_cast<int>(v[5]), static_cast<int>(v[6]), static_cast<int>(v[7]),
                       static_cast<int>(v[8])};
                read = true;
            }
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return read;
}

constexpr std::uint32_t kMinSizeFlag = 1u << 4, kMaxSizeFlag = 1u << 5;

// What a window manager reads to size each kind of window: a window or a resizable dialog may
// grow to the screen, a fixed dialog keeps its layout's size, and a window may shrink so far.
TEST_F(ScreenTest, SizeHintsLetWindowsAndResizableDialogsGrowToTheScreenAndKeepDialogsFixed)
{
    struct Case {
        const char* kind;
        RefPtr<OS_Window> window;
        int minWidth, minHeight, maxWidth, maxHeight;
        bool maxFlag;
    };
    const int sw = screen->GetScreenWidth(), sh = screen->GetScreenHeight();
    RefPtr<OS_Window> resizable(new UI_ArchivedDialog(nullptr, nullptr, "none", u"Resizable", nullptr, false, true, {},
                                                      {}, true, kArchivedDialogOption_None));
    RefPtr<OS_Window> fixed(new UI_ArchivedDialog(nullptr, nullptr, "none", u"Fixed", nullptr, false, true, {}, {},
                                                  false, kArchivedDialogOption_None));
    RefPtr<OS_Window> window(new OS_Window(u"Window"));
    const Case cases[] = {
        {"window", window, 200, 150, sw, sh, false},
        {"resizable dialog", resizable, 300, 220, sw, sh, false},
        {"fixed dialog", fixed, 300, 220, 300, 220, true},
    };
    window->UI_SetLocalRect({0, 0, 320, 240});
    resizable->UI_SetLocalRect({0, 0, 300, 220});
    fixed->UI_SetLocalRect({0, 0, 300, 220});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.window->OS_Open();
        ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*c.window); }));
        SizeHints hints;
        ASSERT_TRUE(ReadSizeHints(SharedServer()->GetDisplay(), screen->GetNativeWindow(*c.window), hints));
        EXPECT_TRUE(hints.flags & kMinSizeFlag);
        EXPECT_EQ(hints.minWidth, c.minWidth);
        EXPECT_EQ(hints.minHeight, c.minHeight);
        EXPECT_EQ((hints.flags & kMaxSizeFlag) != 0, c.maxFlag);
        EXPECT_EQ(hints.maxWidth, c.maxWidth);
        EXPECT_EQ(hints.maxHeight, c.maxHeight);
        c.window->OS_Close();
    }
}

// The assignment dialog runs modally on the screen; a person types into the find field,
// drags the first command found onto a button and presses Return.
TEST_F(ScreenTest, AModalDialogTakesTypingADragAndReturn)
{
    using namespace assigntest;
    ControlSurfaceUserButtons buttons = DeviceButtons();
    DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& hostList = Access::HostList(*dialog);
    UI_MultiColumnTree& buttonList = Access::ButtonList(*dialog);
    auto& find = dynamic_cast<UI_SearchBox&>(*dialog->UI_FindNodeByID("FindTextEdit"));

    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    DiscardOnExit discard{executor};
    bool started = false;
    std::shared_ptr<const bool> stepsDone;
    std::function<void()> startWhenShown = [&] {
        if (!dialog->IsModalRunning() || !screen->IsMapped(*dialog)) {
            executor->PostDelayed(startWhenShown, 10);
            return;
        }
        // The rows' places after the filter: the first found command, the third button.
        const Quillo::FloatRect hostTree = hostList.UI_GetWindowRect();
        const Quillo::FloatRect buttonTree = buttonList.UI_GetWindowRect();
        const float hostY = hostTree.top + hostList.GetHeaderHeight() + UI_MultiColumnTree::kRowHeight / 2.0f;
        const float buttonY =
            buttonTree.top + buttonList.GetHeaderHeight() + UI_MultiColumnTree::kRowHeight * 2.5f;
        const Quillo::FloatRect findRect = find.UI_GetWindowRect();
        stepsDone = StartXdotoolSteps({Join({MoveTo(*dialog, findRect.left + 20.0f, findRect.top + findRect.height / 2.0f),
                                 {"click", "1"}}),
                           {"type", "--delay", "5", "Record"},
                           Join({MoveTo(*dialog, hostTree.left + 30.0f, hostY),
                                 {"mousedown", "1"},
                                 MoveTo(*dialog, hostTree.left + 40.0f, hostY),
                                 MoveTo(*dialog, buttonTree.left + 40.0f, buttonY),
                                 MoveTo(*dialog, buttonTree.left + 42.0f, buttonY),
                                 {"mouseup", "1"}}),
                           {"key", "Return"}});
        started = true;
    };
    executor->Post(startWhenShown);
    // Nobody answering must not hang the test.
    executor->PostDelayed([&] { dialog->EndModal(kUI_DialogResponse_Cancel); }, 20000);
    const int response = dialog->RunModal();
    ASSERT_TRUE(started);
    // The dialog ends on Return's press: xdotool still has to send the release, or the key
    // stays down on the server and repeats into the next test's windows.
    EXPECT_TRUE(PumpUntil([&] { return stepsDone && *stepsDone; }));
    EXPECT_EQ(response, kUI_DialogResponse_OK);
    EXPECT_EQ(Utf8(find.GetValue()), "Record");
    const std::vector<zorcore::UString> ids = Access::HostCommandIDs(*dialog);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(Utf8(buttons[2].commandID), Utf8(ids.front()));
}

// At scale 2 (a high-density screen) a window is twice its size on the server and shows the
// headless picture drawn at twice the size, not magnified; a click lands where the scaled
// picture shows the button.
TEST_F(ScreenTest, AtScaleTwoWindowsAreTwiceAsLargeDrawnSharpAndTakeClicksWhereTheyShow)
{
    // The X resources' Xft.dpi sets the scale (in quarters) when ZORUI_SCALE does not.
    {
        xcb_connection_t* c = xcb_connect(SharedServer()->GetDisplay().c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t150\n";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(resources.size()), resources.data());
        xcb_flush(c);
        screen.reset();
        screen = std::make_unique<X11WindowSystem>(SharedServer()->GetDisplay());
        EXPECT_EQ(screen->GetScale(), 1.5f);
        xcb_delete_property(c, root, XCB_ATOM_RESOURCE_MANAGER);
        // A round trip: the server has deleted it before the next test's connection reads it.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }
    screen.reset();
    setenv("ZORUI_SCALE", "2", 1);
    screen = std::make_unique<X11WindowSystem>(SharedServer()->GetDisplay());
    unsetenv("ZORUI_SCALE");
    ASSERT_TRUE(screen->IsConnected());
    EXPECT_EQ(screen->GetScale(), 2.0f);

    // A dialog as the plug-ins build theirs (the whole window must be on the screen to be read).
    RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Scaled"));
    dialog->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    dialog->UI_SetLocalRect({0, 0, 300, 110});
    RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
    tree->UI_SetIdentifier("List");
    tree->UI_SetLocalRect({10, 10, 120, 60});
    dialog->UI_AppendChild(tree);
    RefPtr<UI_TextField> field(new UI_TextField);
    field->UI_SetLocalRect({140, 10, 150, 22});
    field->SetValue(u"127.0.0.1");
    dialog->UI_AppendChild(field);
    RefPtr<UI_Button> ok(new UI_Button(u"&OK"));
    ok->UI_SetLocalRect({130, 80, 76, 22});
    dialog->UI_AppendChild(ok);
    RefPtr<UI_Button> cancelButton(new UI_Button(u"Cancel"));
    cancelButton->UI_SetLocalRect({214, 80, 76, 22});
    dialog->UI_AppendChild(cancelButton);
    dialog->SetButtons(ok, cancelButton);
    dialog->OS_Open();
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*dialog) && screen->GetFrameCount() > 0; }));
    const std::unique_ptr<Quillo::ImageSurface> shown = screen->CaptureWindow(*dialog);
    ASSERT_TRUE(shown);
    const Quillo::FloatRect bounds = dialog->UI_GetBounds();
    EXPECT_EQ(shown->GetWidth(), static_cast<int>(bounds.width * 2));
    EXPECT_EQ(shown->GetHeight(), static_cast<int>(bounds.height * 2));
    Quillo::ImageSurface headless(static_cast<int>(bounds.width * 2), static_cast<int>(bounds.height * 2));
    Quillo::RenderToSurface(*dialog, headless, dialog->UI_GetDrawSupplier(), 2.0f);
    EXPECT_EQ(Compare(*shown, headless, kTolerance).pixels, 0u);
    KeepScreenshot(*shown, "x11-Dialog-2x.png");
    // Sharp: a one-unit frame line is two full pixels, not a blur over three.
    Quillo::ImageSurface single(static_cast<int>(bounds.width), static_cast<int>(bounds.height));
    Quillo::RenderToSurface(*dialog, single, dialog->UI_GetDrawSupplier());
    const Quillo::FloatRect list = tree->UI_GetWindowRect();
    const int x = static_cast<int>(list.left);
    const int y = static_cast<int>(list.top + list.height / 2);
    const Quillo::Color line = single.GetPixel(x, y);
    for (int dx = 0; dx < 2; ++dx) {
        const Quillo::Color c = shown->GetPixel(2 * x + dx, 2 * y);
        EXPECT_NEAR(c.red, line.red, 0.01f) << dx;
        EXPECT_NEAR(c.green, line.green, 0.01f) << dx;
    }

    // A click on the Cancel button where the server shows it ends the run.
    const Quillo::FloatRect cancel = dialog->GetCancelButton()->UI_GetWindowRect();
    int ox = 0, oy = 0;
    ASSERT_TRUE(screen->GetScreenOrigin(*dialog, ox, oy));
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    DiscardOnExit discard{executor};
    std::shared_ptr<const bool> done;
    executor->Post([&] {
        done = StartXdotoolSteps({{"mousemove", std::to_string(ox + static_cast<int>(2 * (cancel.left + 10))),
                                   std::to_string(oy + static_cast<int>(2 * (cancel.top + 5))), "click", "1"}});
    });
    executor->PostDelayed([&] { dialog->EndModal(kUI_DialogResponse_OK); }, 20000);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_TRUE(PumpUntil([&] { return done && *done; }));
}

TEST_F(ScreenTest, TimersTickWhileAWindowIsOpenAndWhileADialogRunsModally)
{
    RefPtr<OS_Window> window(new OS_Window(u"Main"));
    window->UI_SetLocalRect({0, 0, 200, 100});
    window->OS_Open();
    RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Modal", window->GetPlatformWindow()));
    dialog->UI_SetLocalRect({0, 0, 160, 80});
    RefPtr<UI_Button> ok(new UI_Button(u"OK"));
    ok->UI_SetLocalRect({40, 40, 80, 20});
    dialog->UI_AppendChild(ok);
    dialog->SetButtons(ok, nullptr);

    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    DiscardOnExit discard{executor};
    int windowTicks = 0;
    int modalTicks = 0;
    std::function<void()> tick = [&] {
        if (OS_Dialog::GetFrontModal() == dialog.get()) {
            if (++modalTicks == 30)
                dialog->EndModal(kUI_DialogResponse_OK);
        } else {
            ++windowTicks;
        }
        if (modalTicks < 30)
            executor->PostDelayed(tick, 10);
    };
    executor->PostDelayed(tick, 10);
    ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*window) && windowTicks >= 10; }));
    executor->PostDelayed([&] { dialog->EndModal(kUI_DialogResponse_Cancel); }, 20000);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(modalTicks, 30);
    window->OS_Close();
}

} // namespace
} // namespace xtest
