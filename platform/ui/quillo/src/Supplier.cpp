#include <quillo/Supplier.h>

#include <quillo/ColorID.h>

#include <array>

namespace Quillo {

namespace {

struct NumberedColor {
    std::int32_t number;
    std::uint32_t rgb;
};

// A light, plain palette. Selections are light enough for normal (dark) text on top: the panels
// draw cell text in colour 282 whether the row is selected or not.
constexpr std::array<NumberedColor, 19> kPalette{{
    {kColor_WindowBackground, 0xECECEC},
    {kColor_ControlBackground, 0xFFFFFF},
    {kColor_Text, 0x1A1A1A},
    {kColor_DisabledText, 0x9A9A9A},
    {kColor_SelectionBackground, 0xB5D3F7},
    {kColor_SelectedText, 0x1A1A1A},
    {kColor_InactiveSelectionBackground, 0xDCDCDC},
    {kColor_HeaderBackground, 0xE2E2E2},
    {kColor_Border, 0xA0A0A0},
    {kColor_DragFeedback, 0xE07B00},
    {kColor_ButtonFace, 0xF7F7F7},
    {kColor_ButtonFacePressed, 0xCFCFCF},
    {kColor_AlternateRowBackground, 0xF4F6F9},
    {kColor_FocusRing, 0x4A8FE0},
    {kColor_GridLine, 0xDDDDDD},
    {kColor_PlaceholderText, 0x8C8C8C},
    {kColor_CheckMark, 0x1A1A1A},
    {kColor_Error, 0xC62828},
    {kColor_TooltipBackground, 0xFFF8D6},
}};

constexpr std::array<const char16_t*, 3> kFontNames{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif"};

} // namespace

const Supplier& Supplier::Default()
{
    static const Supplier supplier;
    return supplier;
}

zorcore::UString Supplier::GetFontName(std::int32_t number) const
{
    if (number < 0 || static_cast<std::size_t>(number) >= kFontNames.size()) {
        number = 0;
    }
    return kFontNames[static_cast<std::size_t>(number)];
}

Font Supplier::CreateFont(const zorcore::UString& name, const zorcore::UString& style, float size) const
{
    return Font::Create(name, style, size);
}

Brush Supplier::CreateSolidBrush(const Color& color) const
{
    return Brush(color);
}

Color Supplier::GetColor(std::int32_t number) const
{
    for (const NumberedColor& entry : kPalette) {
        if (entry.number == number) {
            return Color::FromRGB(entry.rgb);
        }
    }
    return GetColor(kColor_Text);
}

float Supplier::GetStringWidth(const Font& font, const zorcore::UString& text) const
{
    return font.GetStringWidth(text);
}

FontMetrics Supplier::GetFontMetrics(const Font& font) const
{
    return font.GetMetrics();
}

zorcore::UString Supplier::TruncateString(const Font& font, const zorcore::UString& text, TextTruncation mode,
                                          float width) const
{
    return Quillo::TruncateString(font, text, mode, width);
}

} // namespace Quillo
