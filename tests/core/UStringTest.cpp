#include <zorcore/ImmutableString.h>
#include <zorcore/UString.h>

#include <gtest/gtest.h>

using namespace zorcore;

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    UString utf16;
};

class ValidTextRoundTrip : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidTextRoundTrip, ConvertsBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ(UTF8to16(c.utf8), c.utf16);
    EXPECT_EQ(UTF16to8(c.utf16), c.utf8);
    const auto immutable = ImmutableString::CreateDynamic(c.utf16);
    EXPECT_EQ(immutable.view(), c.utf8);
    EXPECT_EQ(immutable.ToString(), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ValidTextRoundTrip,
    ::testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "Play", u"Play"},
                      Utf8Case{"latin", "Gr\xC3\xBC\xC3\x9F", u"Gr\u00FC\u00DF"},
                      Utf8Case{"cjk", "\xE6\xB7\xB7\xE9\x9F\xB3", u"\u6DF7\u97F3"},
                      Utf8Case{"astral", "\xF0\x9F\x8E\xB9!", u"\U0001F3B9!"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    std::string utf8;
    UString expected;
};

class InvalidUtf8 : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidUtf8, BecomesReplacementCharacter)
{
    const auto& c = GetParam();
    EXPECT_EQ(UTF8to16(c.utf8), c.expected);
    EXPECT_EQ(UTF8to16(SanitizeUTF8(c.utf8)), c.expected);
    // The stored form is valid UTF-8 again.
    EXPECT_EQ(UTF16to8(c.expected), SanitizeUTF8(c.utf8));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, InvalidUtf8,
    ::testing::Values(InvalidCase{"lone_continuation", "a\x80z", u"a\uFFFDz"},
                      InvalidCase{"truncated_sequence", "a\xC3", u"a\uFFFD"},
                      InvalidCase{"overlong", "\xC0\xAF", u"\uFFFD"},
                      InvalidCase{"surrogate_encoded", "\xED\xA0\x80x", u"\uFFFDx"},
                      InvalidCase{"invalid_byte", "\xFF", u"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacter)
{
    const UString loneHigh = {u'a', char16_t(0xD800), u'b'};
    const UString loneLow = {char16_t(0xDC00)};
    const UString highAtEnd = {u'x', char16_t(0xDBFF)};
    const UString reversedPair = {char16_t(0xDC00), char16_t(0xD800)};
    EXPECT_EQ(UTF16to8(loneHigh), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(UTF16to8(loneLow), "\xEF\xBF\xBD");
    EXPECT_EQ(UTF16to8(highAtEnd), "x\xEF\xBF\xBD");
    EXPECT_EQ(UTF16to8(reversedPair), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(AsciiToUTF16, ConvertsAsciiAndReplacesOtherBytes)
{
    EXPECT_EQ(AsciiToUTF16("Stop 1"), u"Stop 1");
    EXPECT_EQ(AsciiToUTF16("\xC3\xBC"), u"\uFFFD\uFFFD");
}

TEST(ImmutableString, IsEmptyByDefaultAndSharesOnCopy)
{
    ImmutableString empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.ToString(), u"");

    const auto text = ImmutableString::CreateDynamic("Marker 1");
    ImmutableString copy = text;
    EXPECT_EQ(copy.c_str(), text.c_str()); // one shared buffer
    ImmutableString moved = std::move(copy);
    EXPECT_EQ(moved, text);
}

TEST(ImmutableString, StopsAtFirstNul)
{
    const std::u16string_view units(u"ab\0cd", 5);
    EXPECT_EQ(ImmutableString::CreateDynamic(units).view(), "ab");
    const std::string_view bytes("ab\0cd", 5);
    EXPECT_EQ(ImmutableString::CreateDynamic(bytes).view(), "ab");
    EXPECT_TRUE(ImmutableString::CreateDynamic(static_cast<const char*>(nullptr)).empty());
}

} // namespace
