// The seam a screen backend plugs into: what the toolkit tells it, and how its input reaches
// the windows (at once, or through a modal run that is taking events itself).
#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_Popup.h>
#include <zorui/WindowBackend.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

class RecordingBackend : public WindowBackend {
public:
    RecordingBackend() { SetCurrent(this); }
    ~RecordingBackend() override { SetCurrent(nullptr); }

    void WindowOpened(OS_Window& w) override { log.push_back("open " + Name(w)); }
    void WindowClosed(OS_Window& w) override { log.push_back("close " + Name(w)); }
    void WindowInvalidated(OS_Window&) override { ++invalidations; }
    bool MenuOpened(OS_Window& w, UI_Popup&) override
    {
        log.push_back("menu " + Name(w));
        return menusApart;
    }
    void MenuClosed(OS_Window& w, UI_Popup&) override { log.push_back("menu closed " + Name(w)); }

    static std::string Name(const OS_Window& w) { return zorcore::UTF16to8(w.GetTitle()); }

    std::vector<std::string> log;
    int invalidations = 0;
    bool menusApart = true;
};

MouseEvent Mouse(OS_Window& window, MouseEventKind kind, Quillo::FloatPoint p)
{
    return MouseEvent(kind, PlatformEvent{window.GetPlatformWindow(), p});
}

TEST(WindowBackend, HearsWindowsOpenCloseChangeAndMenusAndItsInputIsHandledAtOnce)
{
    RecordingBackend backend;
    RefPtr<OS_Window> window(new OS_Window(u"Main"));
    window->UI_SetLocalRect({0, 0, 200, 100});
    RefPtr<UI_Popup> popup(new UI_Popup);
    popup->UI_SetLocalRect({10, 10, 100, 20});
    popup->AddItem(u"One");
    popup->AddItem(u"Two");
    window->UI_AppendChild(popup);
    EXPECT_EQ(backend.invalidations, 0); // not open: nothing to paint
    window->OS_Open();
    window->OS_Open();
    popup->SetValue(1);
    EXPECT_GT(backend.invalidations, 0);

    // A press on the popup opens its menu, which the backend shows apart; a press outside
    // closes it. Each is handled as it is delivered.
    WindowBackend::Deliver(*window, Mouse(*window, kMouseEvent_Down, {20, 20}));
    WindowBackend::Deliver(*window, Mouse(*window, kMouseEvent_Up, {20, 20}));
    EXPECT_EQ(window->GetOpenMenu(), popup.get());
    WindowBackend::Deliver(*window, Mouse(*window, kMouseEvent_Down, {190, 90}));
    EXPECT_EQ(window->GetOpenMenu(), nullptr);
    window->OS_Close();
    window->OS_Close();
    EXPECT_EQ(backend.log, (std::vector<std::string>{"open Main", "menu Main", "menu closed Main", "close Main"}));
}

TEST(WindowBackend, InputDuringAModalRunGoesThroughTheRunAndTheCloseBoxCancels)
{
    RecordingBackend backend;
    RefPtr<OS_Window> main(new OS_Window(u"Main"));
    main->UI_SetLocalRect({0, 0, 200, 100});
    RefPtr<UI_Button> behind(new UI_Button(u"Behind"));
    behind->UI_SetLocalRect({0, 0, 200, 100});
    int behindClicks = 0;
    behind->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [&](const UI_ButtonChangedMessage*) { ++behindClicks; }));
    main->UI_AppendChild(behind);
    main->OS_Open();
    RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Dialog", main->GetPlatformWindow()));
    dialog->UI_SetLocalRect({0, 0, 100, 50});

    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    bool nestedSeen = false;
    executor->Post([&] {
        nestedSeen = WindowBackend::IsEventLoopNested();
        // A click on the blocked window is lost; the close box of the dialog cancels it.
        WindowBackend::Deliver(*main, Mouse(*main, kMouseEvent_Down, {50, 50}));
        WindowBackend::Deliver(*main, Mouse(*main, kMouseEvent_Up, {50, 50}));
        dialog->OS_CloseRequested();
    });
    executor->PostDelayed([&] { dialog->EndModal(kUI_DialogResponse_OK); }, 10000);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_TRUE(nestedSeen);
    EXPECT_FALSE(WindowBackend::IsEventLoopNested());
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(backend.log, (std::vector<std::string>{"open Main", "open Dialog", "close Dialog"}));
    executor->DiscardQueued();
    main->OS_Close();
}

} // namespace
