// The kit's numbered user buttons: which names and settings keys are a button, and which not.

#include <mirvasdk/kit/NumberedButtons.h>

#include <gtest/gtest.h>

namespace {

using mirvasdk::kit::NumberedButtons;

TEST(KitNumberedButtonsTest, OnlyTheRowsOwnNamesAreButtons)
{
    const NumberedButtons buttons(8);
    struct Case {
        const char* id;
        int index;
    };
    for (const Case& c : {Case{"button1", 0}, Case{"button8", 7}, Case{"button0", -1}, Case{"button9", -1},
                          Case{"button10", -1}, Case{"Button1", -1}, Case{"button", -1}, Case{"", -1},
                          Case{"button1 ", -1}})
        EXPECT_EQ(buttons.Index(c.id), c.index) << c.id;
    EXPECT_EQ(buttons.KeyIndex("button3.data", ".data"), 2);
    EXPECT_EQ(buttons.KeyIndex("button3.command", ".data"), -1);
    EXPECT_EQ(buttons.KeyIndex(".data", ".data"), -1);
    EXPECT_EQ(buttons.KeyIndex("button9.data", ".data"), -1);

    std::string text;
    EXPECT_TRUE(buttons.GetID(7, text));
    EXPECT_EQ(text, "button8");
    EXPECT_FALSE(buttons.GetID(8, text));
    EXPECT_TRUE(buttons.GetDisplayName("button2", text));
    EXPECT_EQ(text, "User Button 2");
    EXPECT_FALSE(buttons.GetDisplayName("button0", text));
}

} // namespace
