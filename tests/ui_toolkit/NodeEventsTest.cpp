#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Checkbox.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_SubView.h>
#include <zorui/testing/TestDriver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

template <typename T>
RefPtr<T> Add(UI_Node& parent, const std::string& id, Quillo::FloatRect rect, RefPtr<T> node = new T)
{
    node->UI_SetIdentifier(id);
    node->UI_SetLocalRect(rect);
    parent.UI_AppendChild(node);
    return node;
}

// A window 400 x 300 with a panel at (50, 40) holding an inner panel at (20, 30) that holds a
// button; a second button overlaps the first panel's corner and is drawn after it.
class NodeEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new OS_Window(u"Test");
        window->UI_SetLocalRect({100, 100, 400, 300});
        outer = Add<UI_SubView>(*window, "Outer", {50, 40, 200, 150});
        inner = Add<UI_SubView>(*outer, "Inner", {20, 30, 120, 80});
        button = Add<UI_Button>(*inner, "Button", {10, 10, 80, 19});
        overlap = Add<UI_Button>(*window, "Overlap", {230, 170, 60, 40});
        search = Add<UI_SearchBox>(*window, "Find", {10, 250, 135, 20});
        window->OS_Open();
        // The window gave its first field the keyboard; these tests start with nothing focused.
        EXPECT_EQ(window->GetFocusNode(), search.get());
        window->SetFocusNode(nullptr);
        driver.SetWindow(window.get());
        Count(*button, buttonPresses);
        Count(*overlap, overlapPresses);
    }

    static void Count(UI_Button& b, int& counter)
    {
        b.NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
            [&counter](const UI_ButtonChangedMessage*) { ++counter; }));
    }

    std::string HitAt(float x, float y)
    {
        UI_Node* hit = window->UI_HitTest({x, y});
        return hit ? (hit == window.get() ? "window" : hit->UI_GetIdentifier()) : "none";
    }

    TestDriver driver;
    RefPtr<OS_Window> window;
    RefPtr<UI_SubView> outer, inner;
    RefPtr<UI_Button> button, overlap;
    RefPtr<UI_SearchBox> search;
    int buttonPresses = 0;
    int overlapPresses = 0;
};

TEST_F(NodeEvents, HitTestingFollowsNestedRectangles)
{
    struct Case {
        float x, y;
        const char* expected;
    };
    const Case cases[] = {
        {5, 5, "window"},
        {50, 40, "Outer"},       // top-left corner belongs to the node
        {69, 69, "Outer"},       // just outside the inner panel
        {70, 70, "Inner"},
        {80, 80, "Button"},      // 50+20+10, 40+30+10
        {159, 98, "Button"},     // last pixel of the button
        {160, 99, "Inner"},      // right/bottom edges belong to the neighbour
        {240, 180, "Overlap"},   // over the outer panel, but drawn later
        {249, 189, "Overlap"},
        {-1, 10, "none"},
        {400, 10, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitAt(c.x, c.y), c.expected) << c.x << "," << c.y;

    EXPECT_EQ(button->UI_GetWindowRect(), (Quillo::FloatRect{80, 80, 80, 19}));
    EXPECT_EQ(button->UI_GetRootNode(), window.get());
}

TEST_F(NodeEvents, HiddenNodesAreNotHitAndLetClicksThrough)
{
    overlap->UI_Hide();
    EXPECT_EQ(HitAt(240, 180), "Outer");
    inner->UI_Hide();
    EXPECT_EQ(HitAt(80, 80), "Outer");
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 0);
    inner->UI_Show();
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 1);
}

TEST_F(NodeEvents, DisabledNodesAndTheirContentsGetNoEvents)
{
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 1);

    button->UI_SetDisabled(true);
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 1);
    button->UI_SetDisabled(false);

    outer->UI_SetDisabled(true);
    EXPECT_TRUE(button->UI_IsDisabled());
    EXPECT_FALSE(button->UI_IsDisabledSelf());
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 1);
    // The disabled panel does not swallow clicks meant for a node drawn over it.
    driver.Click("Overlap");
    EXPECT_EQ(overlapPresses, 1);

    outer->UI_SetDisabled(false);
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 2);
}

TEST_F(NodeEvents, ButtonFiresOnlyWhenReleasedInside)
{
    // Press on the button, release on the window: no press.
    driver.ClickAt({80, 80});
    EXPECT_EQ(buttonPresses, 1);
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Down, PlatformEvent{window->GetPlatformWindow(), {85, 85}}));
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Move, PlatformEvent{window->GetPlatformWindow(), {5, 5}}));
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Up, PlatformEvent{window->GetPlatformWindow(), {5, 5}}));
    EXPECT_EQ(buttonPresses, 1);
    // A press that starts elsewhere and is released on the button does not fire either.
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Down, PlatformEvent{window->GetPlatformWindow(), {5, 5}}));
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Up, PlatformEvent{window->GetPlatformWindow(), {85, 85}}));
    EXPECT_EQ(buttonPresses, 1);
}

TEST_F(NodeEvents, ANodeCannotBecomeItsOwnDescendant)
{
    // Refused, so the parents never loop: the window still finds its root and routes clicks.
    inner->UI_AppendChild(outer);
    button->UI_AppendChild(button);
    EXPECT_EQ(outer->UI_GetParent(), window.get());
    EXPECT_EQ(button->UI_GetParent(), inner.get());
    EXPECT_EQ(button->UI_GetRootNode(), window.get());
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 1);
    // Moving a node elsewhere still works.
    outer->UI_AppendChild(button);
    EXPECT_EQ(button->UI_GetParent(), outer.get());
}

TEST_F(NodeEvents, AnEmptiedSubscriberIsNoSubscriber)
{
    // The owner of a callback may empty the function it shares with the control.
    int emptied = 0;
    auto buttonCallback = MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [&emptied](const UI_ButtonChangedMessage*) { ++emptied; });
    auto controlCallback = MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [&emptied](const UI_ControlChangedMessage*) { ++emptied; });
    button->NotifyWhenChanged(buttonCallback);
    button->NotifyWhenChanged(controlCallback);
    search->NotifyWhenChanged(controlCallback);
    auto interactive = MakeUI_Callback<void(const UI_InteractiveControlChangedMessage*)>(
        [&emptied](const UI_InteractiveControlChangedMessage*) { ++emptied; });
    search->NotifyWhenChangedInteractively(interactive);
    buttonCallback->clear();
    controlCallback->clear();
    interactive->clear();

    EXPECT_NO_THROW(driver.Click("Button"));
    EXPECT_EQ(buttonPresses, 1); // the other subscriber still hears it
    EXPECT_NO_THROW(driver.TypeText("Find", u"ab"));
    EXPECT_NO_THROW(driver.PressKey(kKeyboardCode_Enter));
    EXPECT_EQ(emptied, 0);
}

TEST_F(NodeEvents, ClosedWindowGetsNoEvents)
{
    window->OS_Close();
    driver.Click("Button");
    EXPECT_EQ(buttonPresses, 0);
}

TEST_F(NodeEvents, SearchBoxTypingClearingAndNotifications)
{
    std::vector<std::uint32_t> kinds;
    std::vector<std::u16string> finals;
    search->NotifyWhenChangedInteractively(MakeUI_Callback<void(const UI_InteractiveControlChangedMessage*)>(
        [&](const UI_InteractiveControlChangedMessage* m) { kinds.push_back(m->GetChangeMessage()); }));
    search->NotifyWhenChanged(MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [&](const UI_ControlChangedMessage*) { finals.push_back(search->GetValue()); }));

    driver.TypeText("Find", u"Ab c");
    EXPECT_EQ(search->GetValue(), u"Ab c");
    EXPECT_TRUE(search->UI_HasFocus());
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 1, 1, 1, 1}));
    EXPECT_TRUE(finals.empty());

    driver.PressKey(kKeyboardCode_Backspace);
    EXPECT_EQ(search->GetValue(), u"Ab ");
    driver.PressKey(kKeyboardCode_Enter);
    EXPECT_EQ(finals, (std::vector<std::u16string>{u"Ab "}));

    kinds.clear();
    driver.PressKey(kKeyboardCode_Escape);
    EXPECT_EQ(search->GetValue(), u"");
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(finals.back(), u"");

    // The clear button at the right end.
    driver.TypeKeys(u"x");
    kinds.clear();
    driver.ClickAt({10 + 135 - 5, 260});
    EXPECT_EQ(search->GetValue(), u"");
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{3}));

    // Code setting the text notifies nobody; a disabled field takes no keys.
    const std::size_t before = finals.size();
    search->SetValue(u"set");
    search->UI_SetDisabled(true);
    driver.TypeKeys(u"zz");
    EXPECT_EQ(search->GetValue(), u"set");
    EXPECT_EQ(finals.size(), before);
}

TEST_F(NodeEvents, FocusLossCommitsAnEditedSearch)
{
    int finals = 0;
    search->NotifyWhenChanged(
        MakeUI_Callback<void(const UI_ControlChangedMessage*)>([&](const UI_ControlChangedMessage*) { ++finals; }));
    driver.TypeText("Find", u"q");
    auto other = Add<UI_SearchBox>(*window, "Other", {200, 250, 100, 20});
    driver.Click("Other");
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(other->UI_HasFocus());
    // Hiding the focused node takes its focus away.
    other->UI_Hide();
    EXPECT_EQ(window->GetFocusNode(), nullptr);
}

// Headless, the window is the screen a menu has: it opens whole inside it, by the rule the X11
// backend applies to the screen (below, else above, else as low as it fits; moved left).
TEST_F(NodeEvents, AMenuOpensWholeInsideTheWindow)
{
    struct Case {
        const char* name;
        Quillo::FloatRect popup;
        int items;
        Quillo::FloatRect expected;
    };
    const Case cases[] = {
        {"below when it fits", {10, 20, 150, 19}, 3, {10, 39, 150, 54}},
        {"above near the bottom", {10, 260, 150, 19}, 3, {10, 206, 150, 54}},
        {"moved left at the right edge", {350, 20, 40, 19}, 2, {300, 39, 100, 36}},
        {"as low as it fits when neither does", {10, 100, 150, 19}, 16, {10, 12, 150, 288}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = Add<UI_Popup>(*window, "Placed", c.popup);
        for (int i = 0; i < c.items; ++i)
            popup->AddItem(u"Entry");
        popup->UI_SetFocus();
        driver.PressKey(kKeyboardCode_Space);
        ASSERT_EQ(window->GetOpenMenu(), popup.get());
        const Quillo::FloatRect menu = popup->GetMenuWindowRect();
        EXPECT_EQ(menu.left, c.expected.left);
        EXPECT_EQ(menu.top, c.expected.top);
        EXPECT_EQ(menu.width, c.expected.width);
        EXPECT_EQ(menu.height, c.expected.height);
        driver.PressKey(kKeyboardCode_Escape);
        EXPECT_EQ(window->GetOpenMenu(), nullptr);
        window->UI_RemoveChild(popup.get());
    }
}

TEST_F(NodeEvents, PopupChoosesThroughItsMenu)
{
    auto popup = Add<UI_Popup>(*window, "Popup", {200, 20, 150, 19});
    popup->AddItem(u"Alpha");
    popup->AddItem(u"Beta");
    popup->AddItem(u"Gamma");
    EXPECT_EQ(popup->GetValue(), -1);
    std::vector<std::int32_t> changes;
    popup->NotifyWhenChanged(MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [&](const UI_ControlChangedMessage*) { changes.push_back(popup->GetValue()); }));

    driver.ChoosePopupItem("Popup", 2);
    EXPECT_EQ(popup->GetValue(), 2);
    EXPECT_EQ(window->GetOpenMenu(), nullptr);
    driver.ChoosePopupItem("Popup", 2); // same entry: no change to report
    driver.ChoosePopupItem("Popup", 0);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{2, 0}));

    // The open menu takes the next click: a click outside only closes it.
    driver.Click("Popup");
    ASSERT_EQ(window->GetOpenMenu(), popup.get());
    driver.Click("Button");
    EXPECT_EQ(window->GetOpenMenu(), nullptr);
    EXPECT_EQ(buttonPresses, 0);

    popup->UI_SetDisabled(true);
    driver.ChoosePopupItem("Popup", 1);
    EXPECT_EQ(popup->GetValue(), 0);

    popup->SetValue(-1);
    EXPECT_EQ(popup->GetValue(), -1);
    popup->SetValue(3);
    EXPECT_EQ(popup->GetValue(), -1);
}

TEST_F(NodeEvents, CheckboxTogglesAndTabMovesFocus)
{
    auto box = Add<UI_Checkbox>(*window, "Check", {200, 60, 14, 14});
    int changes = 0;
    box->NotifyWhenChanged(
        MakeUI_Callback<void(const UI_ControlChangedMessage*)>([&](const UI_ControlChangedMessage*) { ++changes; }));
    driver.Click("Check");
    EXPECT_TRUE(box->GetValue());
    driver.Click("Check");
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(changes, 2);

    // Tab walks every control in reading order (rows from the top, left to right), whatever
    // the tree's order: the check box at the top, the buttons, the two fields of the last row,
    // and round again; Space toggles the check box that has the focus.
    auto second = Add<UI_SearchBox>(*window, "Second", {200, 250, 100, 20});
    driver.Click("Find");
    std::vector<std::string> path;
    for (int i = 0; i < 5; ++i) {
        driver.PressKey(kKeyboardCode_Tab);
        path.push_back(window->GetFocusNode() ? window->GetFocusNode()->UI_GetIdentifier() : "none");
    }
    EXPECT_EQ(path, (std::vector<std::string>{"Second", "Check", "Button", "Overlap", "Find"}));
    driver.PressKey(kKeyboardCode_Tab, kModifier_Shift);
    EXPECT_TRUE(overlap->UI_HasFocus());
    driver.PressKey(kKeyboardCode_Tab, kModifier_Shift);
    driver.PressKey(kKeyboardCode_Tab, kModifier_Shift);
    ASSERT_TRUE(box->UI_HasFocus());
    driver.PressKey(kKeyboardCode_Space);
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(changes, 3);
}

} // namespace
