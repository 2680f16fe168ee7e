// The kit's settings-text lexer in both stored formats: texts the surfaces saved read back
// as they always did, and whatever a value holds survives a write and a read.

#include <mirvasdk/kit/SettingsText.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kit = mirvasdk::kit;
using Text = kit::SettingsText;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Read(const std::string& text, const Text& format)
{
    Pairs out;
    for (const Text::Entry& entry : format.Entries(text))
        out.emplace_back(std::string(entry.key), format.Unescape(entry.value));
    return out;
}

struct Saved {
    const char* what;
    Text format;
    std::string text;
    Pairs read;
};

TEST(KitSettingsTextTest, SavedTextsReadAsBefore)
{
    const Text lines = Text::Lines();
    const Text semis = Text::Semicolons();
    const Saved cases[] = {
        {"lines: one entry a line", lines, "port=3819\nlisten=127.0.0.1\n", {{"port", "3819"}, {"listen", "127.0.0.1"}}},
        {"lines: escaped ';'", lines, "a=x\\;y\n", {{"a", "x;y"}}},
        {"lines: ';' of an older save stays in its value", lines, "a=x;y\nb=1\n", {{"a", "x;y"}, {"b", "1"}}},
        {"lines: one line splits on ';'", lines, "port=1;listen=::1", {{"port", "1"}, {"listen", "::1"}}},
        {"lines: \\s is an s", lines, "a=x\\sy", {{"a", "xsy"}}},
        {"semicolons: escaped ';'", semis, "a=x\\sy\n", {{"a", "x;y"}}},
        {"semicolons: ';' splits on any line", semis, "a=1;b=2\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"semicolons: \\; reads as ';'", semis, "a=x\\;y", {{"a", "x;y"}}},
        {"both: '=' inside a value", lines, "a=b=c\n", {{"a", "b=c"}}},
        {"both: escaped line breaks and backslashes", semis, "a=1\\n2\\r3\\\\4\n", {{"a", "1\n2\r3\\4"}}},
        {"both: a trailing escape does not swallow the next line", lines, "a=x\\\nb=y\n", {{"a", "x\\"}, {"b", "y"}}},
        {"both: CRLF lines", semis, "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"both: lines without '=' and empty ones are skipped", lines, "junk\n\n=v\nk=\n", {{"", "v"}, {"k", ""}}},
        {"both: quotes and UTF-8 as written", semis, "name=\"Caf\xC3\xA9\" \xE2\x99\xAA\n",
         {{"name", "\"Caf\xC3\xA9\" \xE2\x99\xAA"}}},
    };
    for (const Saved& c : cases)
        EXPECT_EQ(Read(c.text, c.format), c.read) << c.what;
}

TEST(KitSettingsTextTest, EveryValueSurvivesAWriteAndARead)
{
    const std::string values[] = {"", "a;b", "x=y", "back\\slash\\", "\\s\\;\\n", "two\nlines\r\n", "\"quoted\"",
                                  "Caf\xC3\xA9 \xE2\x99\xAA", ";;;", "="};
    for (const Text& format : {Text::Lines(), Text::Semicolons()}) {
        std::string text;
        Pairs expected;
        for (const std::string& value : values) {
            const std::string key = "k" + std::to_string(expected.size());
            text += format.Line(key, value);
            expected.emplace_back(key, value);
        }
        EXPECT_EQ(Read(text, format), expected) << text;
    }
    // How each format writes ';', as the texts on disk have it.
    EXPECT_EQ(Text::Lines().Escape("a;b"), "a\\;b");
    EXPECT_EQ(Text::Semicolons().Escape("a;b"), "a\\sb");
    // A button's lines, only those set.
    EXPECT_EQ(Text::Semicolons().ButtonLines("button.x", "", "id;1"), "button.x.command=id\\s1\n");
    EXPECT_EQ(Text::Lines().ButtonLines("button2", "d", "c"), "button2.data=d\nbutton2.command=c\n");
}

TEST(KitSettingsTextTest, NumbersAreWholeAndInRange)
{
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case& c : {Case{"7", true}, Case{"1", true}, Case{"64", true}, Case{"0", false}, Case{"65", false},
                          Case{"", false}, Case{"7x", false}, Case{"-1", false}, Case{" 7", false},
                          Case{"99999999999", false}}) {
        std::uint32_t out = 42;
        EXPECT_EQ(Text::ParseNumber(c.text, 1, 64, out), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(out, 42u) << c.text;
        }
    }
}

} // namespace
