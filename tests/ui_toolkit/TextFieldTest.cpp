#include <zorui/Clipboard.h>
#include <zorui/OS_Window.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>
#include <zorui/testing/TestDriver.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

// A window with one 200-wide value field and a second field to take the focus away.
class TextField : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new OS_Window(u"Fields");
        window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
        window->UI_SetLocalRect({0, 0, 300, 100});
        field = new UI_TextField;
        field->UI_SetIdentifier("Value");
        field->UI_SetLocalRect({10, 10, 200, 22});
        window->UI_AppendChild(field);
        other = new UI_TextField;
        other->UI_SetIdentifier("Other");
        other->UI_SetLocalRect({10, 50, 200, 22});
        window->UI_AppendChild(other);
        field->NotifyWhenChanged(
            MakeUI_Callback<void(const UI_ControlChangedMessage*)>([this](const UI_ControlChangedMessage*) { ++commits; }));
        window->OS_Open();
        driver.SetWindow(window.get());
    }
    void TearDown() override { window->OS_Close(); }

    std::string Value() const { return zorcore::UTF16to8(field->GetValue()); }
    Quillo::FloatPoint AtIndex(std::size_t index) const
    {
        const Quillo::Font font = Quillo::Supplier::Default().CreateFont(u"DejaVu Sans", u"", 11.0f);
        const float x = font.GetStringWidth(field->GetValue().substr(0, index));
        const Quillo::FloatRect r = field->UI_GetWindowRect();
        return {r.left + 6.0f + x, r.top + r.height / 2.0f};
    }

    TestDriver driver;
    RefPtr<OS_Window> window;
    RefPtr<UI_TextField> field, other;
    int commits = 0;
};

using Step = std::function<void(TestDriver&)>;
Step Key(KeyboardCode code, ModifierFlags mods = kModifier_None)
{
    return [=](TestDriver& d) { d.PressKey(code, mods); };
}
Step Type(const char16_t* text)
{
    return [=](TestDriver& d) { d.TypeKeys(text); };
}
Step Ctrl(char16_t letter)
{
    return [=](TestDriver& d) { d.PressShortcut(letter); };
}

TEST_F(TextField, KeysEditAtTheCaretAndOverTheSelection)
{
    struct Case {
        const char* name;
        const char16_t* start;
        std::vector<Step> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"typing appends at the end", u"9000", {Type(u"1")}, "90001"},
        {"Home, Right, Delete, type", u"9000", {Key(kKeyboardCode_Home), Key(kKeyboardCode_RightArrow),
                                               Key(kKeyboardCode_Delete), Type(u"7")}, "9700"},
        {"Left then Backspace", u"abc", {Key(kKeyboardCode_LeftArrow), Key(kKeyboardCode_Backspace)}, "ac"},
        {"Control+A then typing replaces", u"main", {Ctrl(u'a'), Type(u"ext1")}, "ext1"},
        {"Shift+Home selects back to the start", u"host:9000",
         {Key(kKeyboardCode_LeftArrow), Key(kKeyboardCode_Home, kModifier_Shift), Type(u"x")}, "x0"},
        {"Shift+Left twice, then Delete", u"12345",
         {Key(kKeyboardCode_LeftArrow, kModifier_Shift), Key(kKeyboardCode_LeftArrow, kModifier_Shift),
          Key(kKeyboardCode_Delete)}, "123"},
        {"Left collapses a selection to its start", u"abcd",
         {Ctrl(u'a'), Key(kKeyboardCode_LeftArrow), Type(u">")}, ">abcd"},
        {"Control+Backspace removes a word", u"one two", {Key(kKeyboardCode_Backspace, kModifier_Command)}, "one "},
        {"End after Home", u"ab", {Key(kKeyboardCode_Home), Key(kKeyboardCode_End), Type(u"c")}, "abc"},
        {"Delete at the end does nothing", u"ab", {Key(kKeyboardCode_Delete)}, "ab"},
        {"Backspace at the start does nothing", u"ab", {Key(kKeyboardCode_Home), Key(kKeyboardCode_Backspace)}, "ab"},
        {"Control+Z takes back the last edit", u"9000", {Ctrl(u'a'), Type(u"1"), Ctrl(u'z')}, "9000"},
        {"a second Control+Z takes the undo back", u"ab", {Key(kKeyboardCode_Backspace), Ctrl(u'z'), Ctrl(u'z')}, "a"},
        {"a surrogate pair goes as one", u"a\U0001F600", {Key(kKeyboardCode_Backspace), Type(u"b")}, "ab"},
        {"Left steps over a surrogate pair", u"\U0001F600", {Key(kKeyboardCode_LeftArrow), Type(u"x")},
         "x\xF0\x9F\x98\x80"},
        {"cut and paste moves text", u"abcd",
         {Key(kKeyboardCode_LeftArrow, kModifier_Shift), Ctrl(u'x'), Key(kKeyboardCode_Home), Ctrl(u'v')}, "dabc"},
        {"copy keeps the text", u"ab", {Ctrl(u'a'), Ctrl(u'c'), Key(kKeyboardCode_End), Ctrl(u'v')}, "abab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetValue(c.start);
        driver.Click("Value");
        driver.PressKey(kKeyboardCode_End);
        for (const Step& step : c.steps)
            step(driver);
        EXPECT_EQ(Value(), c.expected);
    }
}

TEST_F(TextField, ClicksPlaceTheCaretAndDragsAndDoubleClicksSelect)
{
    field->SetValue(u"osc.example.org");
    driver.ClickAt(AtIndex(3));
    EXPECT_EQ(field->GetCaret(), 3u);
    driver.TypeKeys(u"-");
    EXPECT_EQ(Value(), "osc-.example.org");

    // A drag from index 5 to 12 selects what lies between.
    const Quillo::FloatPoint from = AtIndex(5);
    const Quillo::FloatPoint to = AtIndex(12);
    driver.DragMouse(from, to);
    EXPECT_EQ(zorcore::UTF16to8(field->GetSelectedText()), "example");

    // A double click selects the word, and the selection is the primary one.
    driver.DoubleClickAt(AtIndex(14));
    EXPECT_EQ(zorcore::UTF16to8(field->GetSelectedText()), "org");
    zorcore::UString primary;
    Clipboard::RequestText(kClipboard_Primary, [&](const zorcore::UString& t) { primary = t; });
    EXPECT_EQ(zorcore::UTF16to8(primary), "org");

    // A middle click in the other field pastes it there, at the pointer.
    other->SetValue(u"ab");
    const Quillo::FloatRect r = other->UI_GetWindowRect();
    driver.MiddleClickAt({r.left + 6.5f, r.top + 10.0f});
    EXPECT_EQ(zorcore::UTF16to8(other->GetValue()), "orgab");
}

TEST_F(TextField, PastedLinesBecomeOneAndKeysForTheDialogPassThrough)
{
    Clipboard::SetText(kClipboard_Clipboard, u"10.0.0.1\n\t10.0.0.2\r\n");
    field->SetValue(u"");
    driver.Click("Value");
    driver.PressShortcut(u'v');
    EXPECT_EQ(Value(), "10.0.0.1  10.0.0.2");

    // Escape, Enter and Tab are the window's: the text stays, Enter commits, Tab moves on
    // (selecting the next field's text, so typing replaces it).
    EXPECT_FALSE(field->UI_DoKeyPress(KeyboardEvent(kKeyboardEvent_KeyDown, kKeyboardCode_Escape)));
    EXPECT_EQ(Value(), "10.0.0.1  10.0.0.2");
    EXPECT_FALSE(field->UI_DoKeyPress(KeyboardEvent(kKeyboardEvent_KeyDown, kKeyboardCode_Enter)));
    EXPECT_EQ(commits, 1);
    other->SetValue(u"old");
    driver.PressKey(kKeyboardCode_Tab);
    EXPECT_EQ(window->GetFocusNode(), other.get());
    driver.TypeKeys(u"new");
    EXPECT_EQ(zorcore::UTF16to8(other->GetValue()), "new");
}

TEST_F(TextField, AMarkedFieldStaysMarkedUntilEditedAndALongTextScrollsBackToTheCaret)
{
    // A refused value: marked, focused and selected, so that typing replaces it.
    field->SetValue(u"70000");
    driver.Click("Other");
    field->Refuse();
    EXPECT_TRUE(field->IsMarked());
    EXPECT_EQ(window->GetFocusNode(), field.get());
    EXPECT_EQ(zorcore::UTF16to8(field->GetSelectedText()), "70000");
    driver.TypeKeys(u"7000");
    EXPECT_EQ(Value(), "7000");
    EXPECT_FALSE(field->IsMarked());

    field->SetMarked(true);
    driver.Click("Value");
    driver.PressKey(kKeyboardCode_Home);
    EXPECT_TRUE(field->IsMarked());
    driver.TypeKeys(u"x");
    EXPECT_FALSE(field->IsMarked());

    // Scrolled to its end, a click at the field's left end lands on a character scrolled into
    // view, not on the first.
    field->SetValue(std::u16string(80, u'8'));
    driver.Click("Value");
    driver.PressKey(kKeyboardCode_End);
    const Quillo::FloatRect r = field->UI_GetWindowRect();
    driver.ClickAt({r.left + 7.0f, r.top + 10.0f});
    EXPECT_GT(field->GetCaret(), 40u);
    driver.PressKey(kKeyboardCode_Home);
    driver.ClickAt({r.left + 7.0f, r.top + 10.0f});
    EXPECT_EQ(field->GetCaret(), 0u);
}

// A settings dialog as the plug-ins build one: a labelled field, OK before Cancel.
TEST(TextFieldDialog, ReturnIsOKEscapeCancelsEvenWithTextAndALabelsMnemonicReachesItsField)
{
    struct Case {
        const char* name;
        std::function<void(TestDriver&)> keys;
        int expected;
    };
    const Case cases[] = {
        {"Return in the field", [](TestDriver& d) { d.TypeKeys(u"1"); d.PressKey(kKeyboardCode_Enter); },
         kUI_DialogResponse_OK},
        {"Escape in a field with text", [](TestDriver& d) { d.TypeKeys(u"1"); d.PressKey(kKeyboardCode_Escape); },
         kUI_DialogResponse_Cancel},
        {"Return on the focused Cancel", [](TestDriver& d) {
             d.PressKey(kKeyboardCode_Tab);
             d.PressKey(kKeyboardCode_Tab);
             d.PressKey(kKeyboardCode_Enter);
         }, kUI_DialogResponse_Cancel},
        {"Alt+O presses OK", [](TestDriver& d) { d.PressShortcut(u'o', kModifier_Option); }, kUI_DialogResponse_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver driver(2000);
        const std::uint32_t timeouts = driver.IdleTimeouts();
        RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Settings"));
        dialog->UI_SetDrawSupplier(&Quillo::Supplier::Default());
        dialog->UI_SetLocalRect({0, 0, 260, 80});
        RefPtr<UI_StaticText> label(new UI_StaticText);
        label->SetLabelText(u"&Port:");
        label->UI_SetLocalRect({10, 10, 60, 19});
        dialog->UI_AppendChild(label);
        RefPtr<UI_TextField> field(new UI_TextField);
        field->UI_SetIdentifier("Port");
        field->UI_SetLocalRect({80, 10, 100, 22});
        field->SetValue(u"9000");
        dialog->UI_AppendChild(field);
        RefPtr<UI_Button> ok(new UI_Button(u"&OK"));
        ok->UI_SetLocalRect({90, 50, 76, 22});
        dialog->UI_AppendChild(ok);
        RefPtr<UI_Button> cancel(new UI_Button(u"Cancel"));
        cancel->UI_SetLocalRect({174, 50, 76, 22});
        dialog->UI_AppendChild(cancel);
        dialog->SetButtons(ok, cancel);
        driver.OnNextModal([&](TestDriver& d) {
            // The field has the keyboard from the start, its text selected; Alt+P on the
            // label comes back to it.
            EXPECT_EQ(d.Window()->GetFocusNode(), field.get());
            EXPECT_EQ(field->GetSelectionEnd() - field->GetSelectionStart(), 4u);
            d.PressKey(kKeyboardCode_Tab);
            d.PressShortcut(u'p', kModifier_Option);
            EXPECT_EQ(d.Window()->GetFocusNode(), field.get());
            c.keys(d);
        });
        EXPECT_EQ(dialog->RunModal(), c.expected);
        EXPECT_EQ(driver.IdleTimeouts(), timeouts);
        EXPECT_EQ(label->GetText(), u"Port:");
        EXPECT_EQ(label->UI_GetMnemonicIndex(), 0);
    }
}

} // namespace
