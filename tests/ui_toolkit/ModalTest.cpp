#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/testing/TestDriver.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zorui;
using zorcore::RefPtr;

namespace {

RefPtr<UI_Button> AddButton(UI_Node& parent, const std::string& id, Quillo::FloatRect rect)
{
    RefPtr<UI_Button> b(new UI_Button(zorcore::UTF8to16(id)));
    b->UI_SetIdentifier(id);
    b->UI_SetLocalRect(rect);
    parent.UI_AppendChild(b);
    return b;
}

// A 300 x 120 dialog with OK and Cancel at the bottom and an extra button at the top.
class TestDialog : public UI_Dialog {
public:
    TestDialog() : UI_Dialog(u"Test")
    {
        UI_SetLocalRect({0, 0, 300, 120});
        ok = AddButton(*this, "OkButton", {110, 90, 80, 19});
        cancel = AddButton(*this, "CancelButton", {200, 90, 80, 19});
        extra = AddButton(*this, "Extra", {10, 10, 80, 19});
        RefPtr<UI_SearchBox> find(new UI_SearchBox);
        find->UI_SetIdentifier("Find");
        find->UI_SetLocalRect({10, 40, 135, 20});
        UI_AppendChild(find);
        SetButtons(ok, cancel);
        FlipNodePositionsOnMac(ok, cancel);
    }
    void DefaultCloseCancel() override
    {
        ++cancels;
        UI_Dialog::DefaultCloseCancel();
    }

    RefPtr<UI_Button> ok, cancel, extra;
    int cancels = 0;
};

TEST(Modal, NestedRunsKeepTimersTickingAndEndInOrder)
{
    TestDriver driver;
    RefPtr<TestDialog> outer(new TestDialog);
    RefPtr<TestDialog> inner(new TestDialog);
    auto timer = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    int ticks = 0;
    std::size_t depthInside = 0;
    int innerResponse = -1;

    std::function<void()> tick = [&] {
        ++ticks;
        depthInside = OS_Dialog::GetModalDepth();
        if (ticks == 3)
            driver.PressOK(); // a person answers the inner dialog after a while
        else
            timer->PostDelayed(tick, 2);
    };
    outer->extra->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [&](const UI_ButtonChangedMessage*) {
            timer->PostDelayed(tick, 2);
            innerResponse = inner->RunModal();
        }));

    driver.OnNextModal([&](TestDriver& d) {
        d.Click("Extra"); // runs the inner dialog to its end
        EXPECT_EQ(innerResponse, kUI_DialogResponse_OK);
        EXPECT_EQ(OS_Dialog::GetFrontModal(), outer.get());
        d.PressCancel();
    });
    const int response = outer->RunModal();

    EXPECT_EQ(response, kUI_DialogResponse_Cancel);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(depthInside, 2u);
    EXPECT_EQ(OS_Dialog::GetModalDepth(), 0u);
    EXPECT_EQ(outer->cancels, 1);
    EXPECT_EQ(driver.IdleTimeouts(), 0u);
}

TEST(Modal, ScriptsAnswerNestedDialogsInOrder)
{
    TestDriver driver;
    RefPtr<TestDialog> outer(new TestDialog);
    RefPtr<TestDialog> inner(new TestDialog);
    int innerResponse = -1;
    outer->extra->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [&](const UI_ButtonChangedMessage*) { innerResponse = inner->RunModal(); }));
    driver.OnNextModal([](TestDriver& d) { d.Click("Extra"); d.PressOK(); });
    driver.OnNextModal([](TestDriver& d) { d.PressCancel(); });
    EXPECT_EQ(outer->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(innerResponse, kUI_DialogResponse_Cancel);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST(Modal, EnterAndEscapeUnlessTheFocusUsesThem)
{
    struct Case {
        const char* name;
        bool typeFirst;     // text in the find field (which then takes Escape and Enter itself)
        bool okDisabled;
        KeyboardCode key;
        int expected;       // response; 0: still open after the key
    };
    const Case cases[] = {
        {"enter confirms", false, false, kKeyboardCode_Enter, kUI_DialogResponse_OK},
        {"escape cancels", false, false, kKeyboardCode_Escape, kUI_DialogResponse_Cancel},
        {"enter with OK disabled", false, true, kKeyboardCode_Enter, 0},
        {"escape clears the field first", true, false, kKeyboardCode_Escape, 0},
        {"enter commits the field", true, false, kKeyboardCode_Enter, 0},
    };
    for (const Case& c : cases) {
        TestDriver driver(200);
        RefPtr<TestDialog> dialog(new TestDialog);
        dialog->ok->UI_SetDisabled(c.okDisabled);
        int stillOpen = -1;
        driver.OnNextModal([&](TestDriver& d) {
            if (c.typeFirst)
                d.TypeText("Find", u"abc");
            d.PressKey(c.key);
            stillOpen = dialog->IsModalRunning() && dialog->GetResponse() == 0;
            if (stillOpen)
                dialog->EndModal(0);
        });
        const int response = dialog->RunModal();
        EXPECT_EQ(stillOpen ? 0 : response, c.expected) << c.name;
        EXPECT_EQ(driver.IdleTimeouts(), 0u) << c.name;
    }
}

TEST(Modal, OtherWindowsAreBlockedWhileADialogRuns)
{
    TestDriver driver;
    RefPtr<OS_Window> main(new OS_Window(u"Main"));
    main->UI_SetLocalRect({0, 0, 200, 100});
    auto mainButton = AddButton(*main, "Main", {10, 10, 80, 19});
    main->OS_Open();
    int mainPresses = 0;
    mainButton->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [&](const UI_ButtonChangedMessage*) { ++mainPresses; }));

    driver.ClickInWindow(*main, {20, 20});
    EXPECT_EQ(mainPresses, 1);

    RefPtr<TestDialog> dialog(new TestDialog(), true);
    driver.OnNextModal([&](TestDriver& d) {
        d.ClickInWindow(*main, {20, 20});
        d.PressOK();
    });
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
    EXPECT_EQ(mainPresses, 1);
    EXPECT_FALSE(dialog->OS_IsOpen());
}

TEST(Modal, ForgottenDialogEndsAfterTheIdleTimeout)
{
    TestDriver driver(30);
    RefPtr<TestDialog> dialog(new TestDialog);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_EQ(driver.IdleTimeouts(), 1u);
    EXPECT_EQ(dialog->cancels, 1); // through the dialog's own cancel, as a person would

    // A timer ticking every few milliseconds is no person: the dialog still gives up, long
    // before the timer would stop on its own.
    auto timer = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    int ticks = 0;
    std::function<void()> tick = [&] {
        if (++ticks < 5000)
            timer->PostDelayed(tick, 1);
    };
    timer->PostDelayed(tick, 1);
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_EQ(driver.IdleTimeouts(), 2u);
    EXPECT_GT(ticks, 0);
    EXPECT_LT(ticks, 5000);
    // The tick still queued holds this test's locals: it must not run in a later test.
    timer->Close();
    timer->DiscardQueued();
}

TEST(Modal, AnErrorInsideTheRunLeavesNoModalBehind)
{
    TestDriver driver;
    RefPtr<TestDialog> dialog(new TestDialog);
    driver.OnNextModal([](TestDriver& d) { d.Click("NoSuchNode"); });
    EXPECT_THROW(dialog->RunModal(), std::runtime_error);
    EXPECT_EQ(OS_Dialog::GetModalDepth(), 0u);
    EXPECT_FALSE(dialog->IsModalRunning());
    // It can run again.
    driver.OnNextModal([](TestDriver& d) { d.PressOK(); });
    EXPECT_EQ(dialog->RunModal(), kUI_DialogResponse_OK);
}

} // namespace

namespace {

TEST(Modal, ADialogReleasedDuringItsRunLivesUntilTheRunEnds)
{
    struct Watched : TestDialog {
        explicit Watched(bool& gone) : gone_(gone) {}
        ~Watched() override { gone_ = true; }

    private:
        bool& gone_;
    };
    TestDriver driver;
    bool gone = false;
    RefPtr<Watched> dialog(new Watched(gone));
    Watched* running = dialog.get();
    driver.OnNextModal([&](TestDriver& d) {
        dialog = nullptr; // the caller lets go while the dialog runs
        EXPECT_FALSE(gone);
        d.TypeText("Find", u"x");
        d.PressOK();
        EXPECT_FALSE(gone);
    });
    EXPECT_EQ(running->RunModal(), kUI_DialogResponse_OK);
    EXPECT_TRUE(gone); // released as the run ended, with nothing left on the modal stack
    EXPECT_EQ(OS_Dialog::GetModalDepth(), 0u);
}

TEST(Modal, AButtonThatOutlivesItsDialogNoLongerClosesAnything)
{
    TestDriver driver;
    RefPtr<UI_Button> orphanOK;
    {
        RefPtr<TestDialog> gone(new TestDialog);
        orphanOK = gone->ok;
    }
    EXPECT_EQ(orphanOK->UI_GetParent(), nullptr);

    // Pressed while another dialog runs, neither the orphan nor a button the running dialog
    // has replaced as its OK ends that run; the first EndModal wins, so a wrong close shows
    // as an OK response.
    RefPtr<TestDialog> running(new TestDialog);
    const RefPtr<UI_Button> replacedOK = running->ok;
    bool stillRunning = false;
    driver.OnNextModal([&](TestDriver& d) {
        orphanOK->Press();
        const RefPtr<UI_Button> newOK = AddButton(*running, "NewOk", {10, 60, 80, 19});
        running->SetButtons(newOK, running->cancel);
        replacedOK->Press();
        stillRunning = OS_Dialog::GetFrontModal() == running.get() && OS_Dialog::GetModalDepth() == 1;
        d.PressCancel();
    });
    EXPECT_EQ(running->RunModal(), kUI_DialogResponse_Cancel);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(running->cancels, 1);
    EXPECT_EQ(OS_Dialog::GetModalDepth(), 0u);
}

} // namespace
