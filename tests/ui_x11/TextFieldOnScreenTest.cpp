// Value fields on a real X server, typed into with xdotool, the clipboard shared with xclip.
#include "X11TestSupport.h"
#include "XvfbServer.h"

#include "../support/ScratchFolder.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_TextField.h>
#include <zorui/x11/X11WindowSystem.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace zorui;
using zorcore::RefPtr;

namespace xtest {
namespace {

class TextFieldOnScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!HaveProgram("xdotool") || !HaveProgram("xclip"))
            GTEST_SKIP() << "xdotool or xclip is not installed";
        window = new OS_Window(u"Fields");
        window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
        window->UI_SetLocalRect({0, 0, 260, 90});
        port = Add("Port", 10, u"9000");
        address = Add("Address", 50, u"");
        window->OS_Open();
        ASSERT_TRUE(PumpUntil([&] { return screen->IsMapped(*window); }));
    }
    void TearDown() override
    {
        if (window)
            window->OS_Close();
        ScreenTest::TearDown();
    }

    RefPtr<UI_TextField> Add(const char* id, float top, const char16_t* value)
    {
        RefPtr<UI_TextField> field(new UI_TextField);
        field->UI_SetIdentifier(id);
        field->UI_SetLocalRect({10, top, 240, 22});
        field->SetValue(value);
        window->UI_AppendChild(field);
        return field;
    }

    std::vector<std::string> ClickIn(const UI_TextField& field, float x)
    {
        const Quillo::FloatRect r = field.UI_GetWindowRect();
        std::vector<std::string> args = MoveTo(*window, r.left + x, r.top + r.height / 2.0f);
        args.insert(args.end(), {"click", "1"});
        return args;
    }

    // What xclip reads from a selection, while the loop answers it.
    std::string ReadSelection(const char* selection)
    {
        const std::string out = (folder.Path() / "selection.txt").string();
        std::remove(out.c_str()); // the program's output is appended
        const pid_t pid = StartProgram({"xclip", "-o", "-selection", selection}, SharedServer()->GetDisplay(), out);
        int status = -1;
        PumpUntil([&] { return HasEnded(pid, status); });
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Text(const UI_TextField& field) const { return zorcore::UTF16to8(field.GetValue()); }

    zortest::ScratchFolder folder{"zor-textfield"};
    RefPtr<OS_Window> window;
    RefPtr<UI_TextField> port, address;
};

TEST_F(TextFieldOnScreen, KeysEditInTheMiddleReplaceTheSelectionAndCompose)
{
    // At the end of the text, then Home, Right, Delete and a digit: the second one replaced.
    ASSERT_EQ(Xdotool(ClickIn(*port, 200)), 0);
    ASSERT_EQ(Xdotool({"key", "Home", "Right", "Delete"}), 0);
    ASSERT_EQ(Xdotool({"type", "7"}), 0);
    EXPECT_EQ(Text(*port), "9700");
    // Control+A, then typing replaces it all.
    ASSERT_EQ(Xdotool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(Xdotool({"type", "8123"}), 0);
    EXPECT_EQ(Text(*port), "8123");
    // Shift+Left selects the last digit, Control+Z brings back what the typing replaced.
    ASSERT_EQ(Xdotool({"key", "shift+Left", "BackSpace"}), 0);
    EXPECT_EQ(Text(*port), "812");
    ASSERT_EQ(Xdotool({"key", "ctrl+z"}), 0);
    EXPECT_EQ(Text(*port), "8123");
    // A dead key and a letter make one composed character.
    ASSERT_EQ(Xdotool({"key", "End", "dead_acute", "e"}), 0);
    EXPECT_EQ(Text(*port), "8123\xC3\xA9");
}

TEST_F(TextFieldOnScreen, TheClipboardAndThePrimarySelectionAreSharedWithOtherApplications)
{
    // Another application's clipboard is pasted with Control+V.
    const std::string file = (folder.Path() / "clip.txt").string();
    std::ofstream(file) << "192.168.1.20";
    const pid_t owner = StartProgram({"xclip", "-quiet", "-selection", "clipboard", "-i", file},
                                     SharedServer()->GetDisplay());
    ASSERT_GT(owner, 0);
    started.push_back(owner);
    ASSERT_TRUE(PumpUntil([&] { return ReadSelection("clipboard") == "192.168.1.20"; }));
    ASSERT_EQ(Xdotool(ClickIn(*address, 100)), 0);
    ASSERT_EQ(Xdotool({"key", "ctrl+v"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return Text(*address) == "192.168.1.20"; })) << Text(*address);

    // What we copy, the other application reads; a selection is the primary one.
    ASSERT_EQ(Xdotool(ClickIn(*port, 200)), 0);
    ASSERT_EQ(Xdotool({"key", "ctrl+a", "ctrl+c"}), 0);
    EXPECT_EQ(ReadSelection("clipboard"), "9000");
    EXPECT_EQ(ReadSelection("primary"), "9000");

    // A middle click pastes the primary selection where it points.
    std::vector<std::string> middle = ClickIn(*address, 2);
    middle.back() = "2";
    ASSERT_EQ(Xdotool(middle), 0);
    EXPECT_TRUE(PumpUntil([&] { return Text(*address) == "9000192.168.1.20"; })) << Text(*address);
}

} // namespace
} // namespace xtest
