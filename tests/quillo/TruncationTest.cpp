#include <quillo/Font.h>
#include <quillo/Supplier.h>
#include <quillo/TextTruncation.h>

#include <gtest/gtest.h>

#include <limits>

using namespace Quillo;

namespace {

const char16_t kEllipsis = u'\u2026';

Font UIFont()
{
    return Font::Create(u"DejaVu Sans", u"", 11.0f);
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

bool HasLoneSurrogate(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return true;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

} // namespace

struct CutCase {
    TextTruncation mode;
    float widthShare; // of the whole text's width
};

class TruncationCutTest : public ::testing::TestWithParam<CutCase> {};

// Every cutting mode: the result fits, carries exactly one ellipsis where the mode puts it, keeps
// the original text around it, and is the longest such cut (one more character would not fit).
TEST_P(TruncationCutTest, CutFitsKeepsTheRightEndsAndIsLongest)
{
    const Font font = UIFont();
    const std::u16string text = u"Transport Play Forward Reverse";
    const float width = font.GetStringWidth(text) * GetParam().widthShare;
    const std::u16string result = TruncateString(font, text, GetParam().mode, width);
    SCOPED_TRACE(Narrow(result));

    EXPECT_LE(font.GetStringWidth(result), width);
    ASSERT_EQ(std::count(result.begin(), result.end(), kEllipsis), 1);
    const std::size_t at = result.find(kEllipsis);
    const std::u16string before = result.substr(0, at);
    const std::u16string after = result.substr(at + 1);
    EXPECT_EQ(text.compare(0, before.size(), before), 0);
    EXPECT_TRUE(after.empty() || text.ends_with(after));
    EXPECT_FALSE(before.ends_with(u" ")) << "no blank before the ellipsis";
    EXPECT_FALSE(after.starts_with(u" ")) << "no blank after the ellipsis";

    switch (GetParam().mode) {
    case kTextTruncation_End: {
        EXPECT_TRUE(after.empty());
        EXPECT_FALSE(before.empty());
        // One more character would no longer fit.
        const std::u16string longer = text.substr(0, before.size() + 1) + kEllipsis;
        EXPECT_GT(font.GetStringWidth(longer), width);
        break;
    }
    case kTextTruncation_Start: {
        EXPECT_TRUE(before.empty());
        EXPECT_FALSE(after.empty());
        const std::u16string longer = kEllipsis + text.substr(text.size() - after.size() - 1);
        EXPECT_GT(font.GetStringWidth(longer), width);
        break;
    }
    default:
        EXPECT_FALSE(before.empty());
        EXPECT_FALSE(after.empty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TruncationCutTest,
                         ::testing::Values(CutCase{kTextTruncation_End, 0.5f}, CutCase{kTextTruncation_End, 0.9f},
                                           CutCase{kTextTruncation_Start, 0.5f},
                                           CutCase{kTextTruncation_Middle, 0.5f},
                                           CutCase{kTextTruncation_Middle, 0.8f}));

TEST(TruncationTest, TextThatFitsAndModeNoneComeBackUnchanged)
{
    const Font font = UIFont();
    const std::u16string text = u"Device Class";
    const float exact = font.GetStringWidth(text);
    for (TextTruncation mode : {kTextTruncation_Start, kTextTruncation_End, kTextTruncation_Middle}) {
        EXPECT_EQ(TruncateString(font, text, mode, exact), text) << mode;
        EXPECT_EQ(TruncateString(font, text, mode, 1000.0f), text) << mode;
    }
    EXPECT_EQ(TruncateString(font, text, kTextTruncation_None, 5.0f), text);
    EXPECT_EQ(TruncateString(font, u"", kTextTruncation_End, 0.0f), u"");
}

TEST(TruncationTest, NoRoomForTheEllipsisGivesEmptyText)
{
    const Font font = UIFont();
    const float ellipsis = font.GetStringWidth(std::u16string(1, kEllipsis));
    EXPECT_EQ(TruncateString(font, u"Anything", kTextTruncation_End, ellipsis),
              std::u16string(1, kEllipsis));
    for (float width : {ellipsis - 0.5f, 0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(TruncateString(font, u"Anything", kTextTruncation_End, width), u"") << width;
    }
}

// Callers may pass the mode as a plain number ("mode 2"); an unknown number cuts at the end.
TEST(TruncationTest, ModesAsPlainNumbersAndUnknownModes)
{
    const Font font = UIFont();
    const std::u16string text = u"A long command name here";
    const float width = font.GetStringWidth(text) / 2.0f;
    const std::u16string end = TruncateString(font, text, kTextTruncation_End, width);
    EXPECT_EQ(TruncateString(font, text, 2, width), end);
    EXPECT_EQ(TruncateString(font, text, 1, width), TruncateString(font, text, kTextTruncation_Start, width));
    EXPECT_EQ(TruncateString(font, text, 0, width), text);
    EXPECT_EQ(TruncateString(font, text, 42, width), end);
    EXPECT_EQ(TruncateString(font, text, -1, width), end);
}

TEST(TruncationTest, NeverSplitsACharacter)
{
    const Font font = UIFont();
    // Surrogate pairs (outside the BMP) and a base letter with a combining accent.
    const std::u16string pairs = u"\U0001D11E\U0001D11E\U0001D11E\U0001D11E\U0001D11E\U0001D11E";
    const std::u16string accents = u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301";
    for (const std::u16string& text : {pairs, accents}) {
        const float full = font.GetStringWidth(text);
        for (float share : {0.3f, 0.5f, 0.7f}) {
            for (TextTruncation mode : {kTextTruncation_Start, kTextTruncation_End, kTextTruncation_Middle}) {
                const std::u16string result = TruncateString(font, text, mode, full * share);
                EXPECT_FALSE(HasLoneSurrogate(result));
                EXPECT_FALSE(result.starts_with(u"\u0301")) << "accent cut off its letter";
                EXPECT_EQ(result.find(u"\u2026\u0301"), std::u16string::npos) << "accent cut off its letter";
                EXPECT_LE(font.GetStringWidth(result), full * share);
            }
        }
    }
}

TEST(TruncationTest, SupplierForwardsToTheSameCut)
{
    const Supplier& supplier = Supplier::Default();
    const Font font = UIFont();
    EXPECT_EQ(supplier.TruncateString(font, u"Marker Next And Previous", kTextTruncation_End, 60.0f),
              TruncateString(font, u"Marker Next And Previous", kTextTruncation_End, 60.0f));
}

// Cuts are remembered per text, mode and width: asking again, or with another width or mode,
// must give what a fresh computation gives.
TEST(TruncationTest, RememberedCutsDependOnWidthAndMode)
{
    const Font font = UIFont();
    const std::u16string text = u"Remembered cut of a long text";
    const float full = font.GetStringWidth(text);
    const std::u16string narrow = TruncateString(font, text, kTextTruncation_End, full * 0.4f);
    const std::u16string wide = TruncateString(font, text, kTextTruncation_End, full * 0.8f);
    const std::u16string start = TruncateString(font, text, kTextTruncation_Start, full * 0.4f);
    EXPECT_LT(narrow.size(), wide.size());
    EXPECT_NE(narrow, start);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(TruncateString(font, text, kTextTruncation_End, full * 0.4f), narrow);
        EXPECT_EQ(TruncateString(font, text, kTextTruncation_End, full * 0.8f), wide);
        EXPECT_EQ(TruncateString(font, text, kTextTruncation_Start, full * 0.4f), start);
    }
}
