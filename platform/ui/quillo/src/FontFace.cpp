#include "FontFace.h"

#include <cstring>

namespace Quillo {

namespace {

// Widths: room for every cell text of a list of 100,000 commands (two texts each) with
// margin, so refitting its columns measures nothing twice. Cuts: only what lists draw, the
// visible cells, so far fewer.
constexpr std::size_t kMaxCachedWidths = std::size_t{1} << 19;
constexpr std::size_t kMaxCachedWidthUnits = std::size_t{16} << 20; // 32 MiB of key text
constexpr std::size_t kMaxCachedCuts = 20000;
constexpr std::size_t kMaxCachedCutUnits = std::size_t{2} << 20;

// The cut cache's key: the text, then a separator no text can hold in that place, the mode
// and the width's bits.
zorcore::UString CutKey(const zorcore::UString& text, std::int32_t mode, float width)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &width, sizeof bits);
    zorcore::UString key = text;
    key += static_cast<char16_t>(0xFFFF);
    key += static_cast<char16_t>(mode & 0xFFFF);
    key += static_cast<char16_t>(bits >> 16);
    key += static_cast<char16_t>(bits & 0xFFFF);
    return key;
}

float LayoutWidth(PangoLayout* layout)
{
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<float>(logical.width) / PANGO_SCALE;
}

} // namespace

FontFace::FontFace(PangoContext* context, std::string family, bool bold, bool italic, float size)
    : family_(std::move(family)), bold_(bold), italic_(italic), size_(size),
      widths_(kMaxCachedWidths, kMaxCachedWidthUnits), cuts_(kMaxCachedCuts, kMaxCachedCutUnits)
{
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family_.c_str());
    pango_font_description_set_weight(description, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic_ ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description, static_cast<double>(size_) * PANGO_SCALE);

    layout_ = pango_layout_new(context);
    pango_layout_set_font_description(layout_, description);
    // One line whatever the text holds: line breaks show as glyphs, never as a second line.
    pango_layout_set_single_paragraph_mode(layout_, TRUE);

    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    metrics_.ascent = static_cast<float>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    metrics_.descent = static_cast<float>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    const int height = pango_font_metrics_get_height(metrics);
    metrics_.height = height > 0 ? static_cast<float>(height) / PANGO_SCALE : metrics_.ascent + metrics_.descent;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
}

FontFace::~FontFace()
{
    g_object_unref(layout_);
}

float FontFace::WidthLocked(const zorcore::UString& text)
{
    if (const float* cached = widths_.Find(text)) {
        return *cached;
    }
    const float width = MeasureLocked(text);
    widths_.Insert(text, width);
    return width;
}

float FontFace::MeasureLocked(const zorcore::UString& text)
{
    if (text.empty()) {
        return 0.0f;
    }
    float baseline = 0.0f;
    return LayoutWidth(PrepareLayoutLocked(ToLayoutText(text), &baseline));
}

const zorcore::UString* FontFace::FindCutLocked(const zorcore::UString& text, std::int32_t mode, float width)
{
    return cuts_.Find(CutKey(text, mode, width));
}

void FontFace::StoreCutLocked(const zorcore::UString& text, std::int32_t mode, float width,
                              const zorcore::UString& cut)
{
    cuts_.Insert(CutKey(text, mode, width), cut);
}

std::string FontFace::ToLayoutText(const zorcore::UString& text)
{
    std::string utf8 = zorcore::UTF16to8(text);
    for (char& c : utf8) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return utf8;
}

PangoLayout* FontFace::PrepareLayoutLocked(const std::string& utf8, float* baseline)
{
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    *baseline = static_cast<float>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
    return layout_;
}

} // namespace Quillo
