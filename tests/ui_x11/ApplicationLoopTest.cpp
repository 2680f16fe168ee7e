// The application's loop in charge: its own poll() loop runs the panels (their X connection,
// timers and posted work through the wake descriptor), and a modal run waits inside that loop,
// so the application's timer fires and its window is repainted while a panel is modal.
#include "ApplicationWindow.h"

#include <zorui/EventQueue.h>
#include <zorui/ModalLoopHook.h>
#include <zorui/OS_Dialog.h>
#include <zorui/PlatformWindow.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_ButtonChangedMessage.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_Dialog.h>

#include <zorcore/Executor.h>

#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace xtest {
namespace {

class ApplicationLoopTest : public ApplicationTest {
protected:
    void TearDown() override
    {
        SetModalLoopHook({});
        EventQueue::SetIdleTimeout(0);
        ApplicationTest::TearDown();
    }

    // A dialog over the application's window with an OK button.
    RefPtr<UI_Dialog> MakeDialog()
    {
        RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Add Control Surface", ForeignX11Window(appWindow)));
        dialog->UI_SetLocalRect({0, 0, 200, 100});
        ok = new UI_Button(u"OK");
        ok->UI_SetLocalRect({60, 50, 80, 24});
        dialog->UI_AppendChild(ok);
        dialog->SetButtons(ok, nullptr);
        return dialog;
    }

    std::vector<std::string> ClickOn(const UI_Node& node)
    {
        std::vector<std::string> args = MoveToCenter(node);
        args.insert(args.end(), {"click", "1"});
        return args;
    }

    RefPtr<UI_Button> ok;
};

TEST_F(ApplicationLoopTest, TheApplicationsPollLoopRunsThePanelsXConnectionAndTimers)
{
    RefPtr<OS_Window> panel(new OS_Window(u"Control Surfaces", ForeignX11Window(appWindow)));
    panel->UI_SetLocalRect({0, 0, 200, 100});
    RefPtr<UI_Button> button(new UI_Button(u"Add..."));
    button->UI_SetLocalRect({20, 20, 100, 24});
    panel->UI_AppendChild(button);
    int clicks = 0;
    button->NotifyWhenChanged(
        MakeUI_Callback<void(const UI_ButtonChangedMessage*)>([&](const UI_ButtonChangedMessage*) { ++clicks; }));
    panel->OS_Open();
    int posted = 0;
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    executor->PostDelayed([&] { ++posted; }, 20);
    RunApplicationLoop([&] { return screen->IsMapped(*panel) && screen->GetFrameCount() > 0 && posted == 1; });
    ASSERT_TRUE(screen->IsMapped(*panel));
    EXPECT_EQ(posted, 1);

    // A click through the server reaches the button with only the application's loop turning.
    ASSERT_GT(StartXdotool(ClickOn(*button)), 0);
    RunApplicationLoop([&] { return clicks == 1; });
    EXPECT_EQ(clicks, 1);
    executor->Close();
    panel->OS_Close();
}

TEST_F(ApplicationLoopTest, AModalRunWaitsInTheApplicationsLoopWhichKeepsTickingAndRepainting)
{
    int hookRuns = 0;
    SetModalLoopHook([&](const std::function<bool()>& done) {
        ++hookRuns;
        RunApplicationLoop(done);
    });
    EXPECT_TRUE(HasModalLoopHook());
    RefPtr<UI_Dialog> dialog = MakeDialog();
    int ticksAtOpen = -1;
    bool clicked = false;
    // The person clicks OK once the application has ticked a while under the open dialog.
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    std::function<void()> watch = [&] {
        if (ticksAtOpen < 0 && dialog->IsModalRunning() && screen->IsMapped(*dialog))
            ticksAtOpen = ticks;
        if (!clicked && ticksAtOpen >= 0 && ticks >= ticksAtOpen + 10) {
            clicked = true;
            StartXdotool(ClickOn(*ok));
        }
        executor->PostDelayed(watch, 10);
    };
    executor->Post(watch);
    const int exposesBefore = exposes;
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(hookRuns, 1); // one wait in the application's loop for the whole run
    EXPECT_TRUE(clicked);
    EXPECT_GE(ticks, ticksAtOpen + 10);
    EXPECT_GE(exposes - exposesBefore, 10); // the application repainted meanwhile
    executor->Close();
    executor->DiscardQueued();
}

TEST_F(ApplicationLoopTest, AModalRunInTheApplicationsLoopStillGivesUpAfterTheDriversIdleTimeout)
{
    SetModalLoopHook([&](const std::function<bool()>& done) { RunApplicationLoop(done); });
    EventQueue::SetIdleTimeout(100);
    const std::uint32_t before = EventQueue::IdleTimeouts();
    RefPtr<UI_Dialog> dialog = MakeDialog();
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_EQ(EventQueue::IdleTimeouts(), before + 1);
    EXPECT_GT(ticks, 0);
}

TEST_F(ApplicationLoopTest, OnTheApplicationsConnectionThePanelsTakeOnlyTheEventsOfTheirWindows)
{
    // The application hands over its connection and forwards what it reads.
    screen.reset();
    screen = std::make_unique<X11WindowSystem>(app, 0);
    ASSERT_TRUE(screen->IsConnected()) << screen->GetError();
    EXPECT_TRUE(screen->UsesApplicationConnection());
    int theirs = 0;
    forward = [&](xcb_generic_event_t* e) {
        const bool taken = screen->HandleEvent(e);
        theirs += taken ? 1 : 0;
        return taken;
    };

    RefPtr<OS_Window> panel(new OS_Window(u"Control Surfaces", ForeignX11Window(appWindow)));
    panel->UI_SetLocalRect({0, 0, 200, 100});
    RefPtr<UI_Button> button(new UI_Button(u"Add..."));
    button->UI_SetLocalRect({20, 20, 100, 24});
    panel->UI_AppendChild(button);
    int clicks = 0;
    button->NotifyWhenChanged(
        MakeUI_Callback<void(const UI_ButtonChangedMessage*)>([&](const UI_ButtonChangedMessage*) { ++clicks; }));
    panel->OS_Open();
    // The panel's window was made on the application's connection: no second client.
    const xcb_window_t id = screen->GetNativeWindow(*panel);
    const xcb_setup_t* setup = xcb_get_setup(app);
    EXPECT_EQ(id & ~setup->resource_id_mask, setup->resource_id_base);
    EXPECT_EQ(Property(id, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{appWindow});

    const int exposesBefore = exposes;
    RunApplicationLoop([&] { return screen->IsMapped(*panel) && screen->GetFrameCount() > 0 && ticks > 5; });
    ASSERT_TRUE(screen->IsMapped(*panel));
    EXPECT_GT(theirs, 0);
    EXPECT_GT(exposes, exposesBefore); // the application's own events stay the application's

    ASSERT_GT(StartXdotool(ClickOn(*button)), 0);
    RunApplicationLoop([&] { return clicks == 1; });
    EXPECT_EQ(clicks, 1);

    // A modal run on the shared connection, waiting in the application's loop.
    SetModalLoopHook([&](const std::function<bool()>& done) { RunApplicationLoop(done); });
    RefPtr<UI_Dialog> dialog = MakeDialog();
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    bool clicked = false;
    std::function<void()> watch = [&] {
        if (!clicked && dialog->IsModalRunning() && screen->IsMapped(*dialog)) {
            clicked = true;
            StartXdotool(ClickOn(*ok));
        }
        executor->PostDelayed(watch, 10);
    };
    executor->Post(watch);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    executor->Close();
    executor->DiscardQueued();
    panel->OS_Close();
    forward = nullptr;
}

} // namespace
} // namespace xtest
