#include <quillo/ColorID.h>
#include <quillo/Supplier.h>

#include <gtest/gtest.h>

using namespace Quillo;

namespace {

float Luminance(const Color& c)
{
    return 0.2126f * c.red + 0.7152f * c.green + 0.0722f * c.blue;
}

} // namespace

TEST(SupplierTest, NumberedColoursKeepTextReadable)
{
    const Supplier& supplier = Supplier::Default();
    const Color text = supplier.GetColor(282);
    const Color disabled = supplier.GetColor(283);
    EXPECT_EQ(text, supplier.GetColor(kColor_Text));
    EXPECT_EQ(disabled, supplier.GetColor(kColor_DisabledText));
    EXPECT_LT(Luminance(text), 0.2f);
    EXPECT_GT(Luminance(disabled), Luminance(text) + 0.3f);

    // Cell text is drawn in 282 on every background a row or field can have.
    for (std::int32_t background : {kColor_WindowBackground, kColor_ControlBackground, kColor_SelectionBackground,
                                    kColor_InactiveSelectionBackground, kColor_HeaderBackground,
                                    kColor_AlternateRowBackground, kColor_ButtonFace, kColor_ButtonFacePressed}) {
        EXPECT_GT(Luminance(supplier.GetColor(background)) - Luminance(text), 0.55f) << background;
        EXPECT_EQ(supplier.GetColor(background).alpha, 1.0f);
    }
    EXPECT_NE(supplier.GetColor(kColor_SelectionBackground), supplier.GetColor(kColor_ControlBackground));
    EXPECT_NE(supplier.GetColor(kColor_DragFeedback), supplier.GetColor(kColor_SelectionBackground));

    // Unknown numbers fall back to normal text.
    for (std::int32_t unknown : {-1, 0, 279, 100000}) {
        EXPECT_EQ(supplier.GetColor(unknown), text) << unknown;
    }
}

TEST(SupplierTest, NumberedFontNamesAndBrushes)
{
    const Supplier& supplier = Supplier::Default();
    EXPECT_EQ(supplier.GetFontName(0), u"DejaVu Sans");
    EXPECT_EQ(supplier.GetFontName(1), u"DejaVu Sans Mono");
    EXPECT_EQ(supplier.GetFontName(-5), u"DejaVu Sans");
    EXPECT_EQ(supplier.GetFontName(99), u"DejaVu Sans");

    const Font font = supplier.CreateFont(supplier.GetFontName(0), u"", 11.0f);
    EXPECT_EQ(font.GetName(), u"DejaVu Sans");
    EXPECT_EQ(font.GetSize(), 11.0f);
    EXPECT_EQ(supplier.GetStringWidth(font, u"Button"), font.GetStringWidth(u"Button"));
    EXPECT_EQ(supplier.GetFontMetrics(font).ascent, font.GetMetrics().ascent);

    // The fixed-width font really is fixed width.
    const Font mono = supplier.CreateFont(supplier.GetFontName(1), u"", 11.0f);
    EXPECT_FLOAT_EQ(mono.GetStringWidth(u"iiii"), mono.GetStringWidth(u"WWWW"));

    EXPECT_EQ(supplier.CreateSolidBrush(supplier.GetColor(282)).GetColor(), supplier.GetColor(282));
}
