#include <quillo/Font.h>
#include <quillo/Supplier.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quillo::Font;

namespace {

Font UIFont(float size = 11.0f)
{
    const Quillo::Supplier& supplier = Quillo::Supplier::Default();
    return supplier.CreateFont(supplier.GetFontName(0), u"", size);
}

} // namespace

TEST(FontTest, WidthGrowsWithText)
{
    const Font font = UIFont();
    EXPECT_EQ(font.GetStringWidth(u""), 0.0f);
    const std::u16string texts[] = {u"i", u"ii", u"iiW", u"iiW and more", u"iiW and more text, wider"};
    float previous = 0.0f;
    for (const auto& text : texts) {
        const float width = font.GetStringWidth(text);
        EXPECT_GT(width, previous) << std::string(text.begin(), text.end());
        previous = width;
    }
    // A plausible size for 11-pixel text: a W is wider than an i, neither is huge.
    EXPECT_GT(font.GetStringWidth(u"W"), font.GetStringWidth(u"i"));
    EXPECT_LT(font.GetStringWidth(u"W"), 15.0f);
}

TEST(FontTest, SameNameStyleAndSizeShareOneFaceAndItsWidths)
{
    const Font a = UIFont();
    const Font b = Font::Create(u"DejaVu Sans", u"regular", 11.0f);
    EXPECT_EQ(a, b);
    const float first = a.GetStringWidth(u"Cached text");
    EXPECT_EQ(b.GetStringWidth(u"Cached text"), first);
    EXPECT_EQ(a.GetStringWidth(u"Cached text"), first);

    const Font larger = UIFont(22.0f);
    EXPECT_FALSE(larger == a);
    EXPECT_NEAR(larger.GetStringWidth(u"Cached text"), 2.0f * first, 0.15f * first);

    const Font bold = Font::Create(u"DejaVu Sans", u"BOLD", 11.0f);
    EXPECT_EQ(bold.GetStyle(), u"Bold");
    EXPECT_GT(bold.GetStringWidth(u"Cached text"), first);
}

TEST(FontTest, OddArgumentsGiveDefinedFonts)
{
    const Font invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.GetStringWidth(u"text"), 0.0f);
    EXPECT_EQ(invalid.GetMetrics().height, 0.0f);

    // Empty name: the user-interface font; unusable size: 11.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const Font font = Font::Create(u"", u"", size);
        ASSERT_TRUE(font.IsValid());
        EXPECT_EQ(font, UIFont()) << size;
    }

    // Text Pango would reject as it stands: a lone surrogate and an embedded NUL.
    const Font font = UIFont();
    EXPECT_GT(font.GetStringWidth(std::u16string(u"a\xD800" "b")), 0.0f);
    EXPECT_GT(font.GetStringWidth(std::u16string(u"a\0b", 3)), 0.0f);
}

TEST(FontTest, MetricsPlaceABaseline)
{
    const Quillo::FontMetrics metrics = UIFont().GetMetrics();
    EXPECT_GT(metrics.ascent, 7.0f);
    EXPECT_LT(metrics.ascent, 13.0f);
    EXPECT_GT(metrics.descent, 1.0f);
    EXPECT_GE(metrics.height, metrics.ascent + metrics.descent - 0.01f);
    EXPECT_LT(metrics.height, 18.0f);
}
