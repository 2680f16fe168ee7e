#include <quillo/Theme.h>

#include <algorithm>

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>
#include <quillo/TextTruncation.h>

#include <cmath>

namespace Quillo {

namespace {

Brush ThemeBrush(Context& context, std::int32_t number)
{
    return Brush(context.GetSupplier().GetColor(number));
}

Font ThemeFont(Context& context, float size = Theme::kFontSize)
{
    const SupplierInterface& supplier = context.GetSupplier();
    return supplier.CreateFont(supplier.GetFontName(0), u"", size);
}

// The baseline that centres a line of the font in a box of this height, on a whole pixel.
float CentredBaseline(const Font& font, const FloatRect& rect)
{
    const FontMetrics metrics = font.GetMetrics();
    return std::round(rect.top + (rect.height + metrics.ascent - metrics.descent) / 2.0f);
}

std::int32_t TextColor(const ControlState& state)
{
    return state.disabled ? kColor_DisabledText : kColor_Text;
}

// One line cut (at the end unless told otherwise) to fit between left and right, centred
// vertically in rect.
void Underline(Context& context, const Font& font, const zorcore::UString& text, int index, float left,
               float baseline, std::int32_t color);

void DrawLine(Context& context, const FloatRect& rect, float left, float right, const zorcore::UString& text,
              std::int32_t color, float fontSize = Theme::kFontSize,
              TextTruncation truncation = kTextTruncation_End, int mnemonic = -1)
{
    if (text.empty()) {
        return;
    }
    const Font font = ThemeFont(context, fontSize);
    StateSaver saver(context);
    context.ClipToRect(rect);
    const zorcore::UString shown = TruncateString(font, text, truncation, right - left);
    context.DrawText(shown, ThemeBrush(context, color), font, {left, CentredBaseline(font, rect)});
    if (shown == text)
        Underline(context, font, text, mnemonic, left, CentredBaseline(font, rect), color);
}

// A line under text[index] of a text drawn from left on baseline.
void Underline(Context& context, const Font& font, const zorcore::UString& text, int index, float left,
               float baseline, std::int32_t color)
{
    if (index < 0 || static_cast<std::size_t>(index) >= text.size())
        return;
    const auto i = static_cast<std::size_t>(index);
    const float x0 = left + font.GetStringWidth(text.substr(0, i));
    const float x1 = left + font.GetStringWidth(text.substr(0, i + 1));
    const float y = std::round(baseline) + 1.5f;
    context.DrawLine({std::round(x0), y}, {std::round(x1), y}, ThemeBrush(context, color));
}

void DrawFrame(Context& context, const FloatRect& rect, std::int32_t fill, const ControlState& state)
{
    context.FillRect(rect, ThemeBrush(context, fill));
    context.StrokeRect(rect, ThemeBrush(context, state.invalid ? kColor_Error : kColor_Border),
                       state.invalid ? 2.0f : 1.0f);
    // A refused value keeps its red frame with the focus: the ring goes inside it.
    if (state.focused && !state.disabled)
        Theme::DrawFocusRing(context, state.invalid ? rect.Inset(2.0f, 2.0f) : rect);
}

} // namespace

void Theme::DrawWindowBackground(Context& context, const FloatRect& rect)
{
    context.FillRect(rect, ThemeBrush(context, kColor_WindowBackground));
}

void Theme::DrawStaticText(Context& context, const FloatRect& rect, const zorcore::UString& text, bool disabled,
                           float fontSize, TextTruncation truncation, int mnemonic)
{
    DrawLine(context, rect, rect.left, rect.Right(), text, disabled ? kColor_DisabledText : kColor_Text, fontSize,
             truncation, mnemonic);
}

void Theme::DrawButton(Context& context, const FloatRect& rect, const zorcore::UString& title,
                       const ControlState& state)
{
    const bool pressed = state.pressed && !state.disabled;
    context.FillRect(rect, ThemeBrush(context, pressed ? kColor_ButtonFacePressed : kColor_ButtonFace));
    context.StrokeRect(rect, ThemeBrush(context, state.isDefault && !state.disabled ? kColor_FocusRing : kColor_Border),
                       state.isDefault ? 2.0f : 1.0f);
    if (state.focused && !state.disabled) {
        DrawFocusRing(context, rect.Inset(2.0f, 2.0f));
    }
    if (title.empty()) {
        return;
    }
    const Font font = ThemeFont(context);
    StateSaver saver(context);
    context.ClipToRect(rect);
    const zorcore::UString shown = TruncateString(font, title, kTextTruncation_End, rect.width - 2.0f * kTextInset);
    context.DrawText(shown, ThemeBrush(context, TextColor(state)), font,
                     {rect.left + rect.width / 2.0f, CentredBaseline(font, rect)}, kTextAlign_Center);
    if (shown == title)
        Underline(context, font, title, state.mnemonic, rect.left + (rect.width - font.GetStringWidth(title)) / 2.0f,
                  CentredBaseline(font, rect), TextColor(state));
}

void Theme::DrawCheckbox(Context& context, const FloatRect& rect, const zorcore::UString& label, bool checked,
                         const ControlState& state)
{
    const FloatRect box{rect.left, std::round(rect.top + (rect.height - kCheckboxSize) / 2.0f), kCheckboxSize,
                        kCheckboxSize};
    context.FillRect(box, ThemeBrush(context, kColor_ControlBackground));
    context.StrokeRect(box, ThemeBrush(context, state.focused && !state.disabled ? kColor_FocusRing : kColor_Border));
    if (checked) {
        const Brush mark = ThemeBrush(context, state.disabled ? kColor_DisabledText : kColor_CheckMark);
        context.StrokePolyline({{box.left + 3.0f, box.top + 6.5f},
                                {box.left + 5.5f, box.top + 9.5f},
                                {box.left + 10.0f, box.top + 3.5f}},
                               mark, 2.0f);
    }
    DrawLine(context, rect, box.Right() + kTextInset, rect.Right(), label, TextColor(state), kFontSize,
             kTextTruncation_End, state.mnemonic);
}

void Theme::DrawPopup(Context& context, const FloatRect& rect, const zorcore::UString& text,
                      const ControlState& state)
{
    const float arrowArea = 18.0f;
    DrawFrame(context, rect, state.pressed && !state.disabled ? kColor_ButtonFacePressed : kColor_ButtonFace, state);
    const float cx = rect.Right() - arrowArea / 2.0f;
    const float cy = rect.top + rect.height / 2.0f;
    context.FillPolygon({{cx - 4.0f, cy - 2.0f}, {cx + 4.0f, cy - 2.0f}, {cx, cy + 3.0f}},
                        ThemeBrush(context, TextColor(state)));
    DrawLine(context, rect, rect.left + kTextInset, rect.Right() - arrowArea, text, TextColor(state));
}

void Theme::DrawTextField(Context& context, const FloatRect& rect, const zorcore::UString& text,
                          const ControlState& state)
{
    DrawFrame(context, rect, kColor_ControlBackground, state);
    DrawLine(context, rect, rect.left + kTextInset, rect.Right() - kTextInset, text, TextColor(state));
}

void Theme::DrawEditField(Context& context, const FloatRect& rect, const zorcore::UString& text,
                          const zorcore::UString& placeholder, const ControlState& state, float scroll,
                          std::size_t caret, std::size_t selectionStart, std::size_t selectionEnd)
{
    DrawFrame(context, rect, kColor_ControlBackground, state);
    const Font font = ThemeFont(context);
    StateSaver saver(context);
    const FloatRect inner{rect.left + 2.0f, rect.top + 2.0f, std::max(0.0f, rect.width - 4.0f),
                          std::max(0.0f, rect.height - 4.0f)};
    context.ClipToRect(inner);
    const float left = rect.left + kTextInset - scroll;
    const float baseline = CentredBaseline(font, rect);
    const FontMetrics metrics = font.GetMetrics();
    const bool active = state.focused && !state.disabled;
    if (text.empty()) {
        if (!placeholder.empty())
            context.DrawText(placeholder, ThemeBrush(context, kColor_PlaceholderText), font, {rect.left + kTextInset, baseline});
    } else {
        const std::size_t from = std::min(selectionStart, text.size());
        const std::size_t to = std::min(selectionEnd, text.size());
        if (from < to && !state.disabled) {
            const float x0 = left + font.GetStringWidth(text.substr(0, from));
            const float x1 = left + font.GetStringWidth(text.substr(0, to));
            context.FillRect({x0, baseline - metrics.ascent, x1 - x0, metrics.ascent + metrics.descent},
                             ThemeBrush(context, active ? kColor_SelectionBackground : kColor_InactiveSelectionBackground));
            // Unselected text, then the selected part again in the selection's text colour.
            context.DrawText(text, ThemeBrush(context, TextColor(state)), font, {left, baseline});
            StateSaver selected(context);
            context.ClipToRect({x0, inner.top, x1 - x0, inner.height});
            context.DrawText(text, ThemeBrush(context, active ? kColor_SelectedText : kColor_Text), font, {left, baseline});
        } else {
            context.DrawText(text, ThemeBrush(context, TextColor(state)), font, {left, baseline});
        }
    }
    if (active) {
        const float caretX = std::round(left + font.GetStringWidth(text.substr(0, std::min(caret, text.size())))) + 0.5f;
        context.DrawLine({caretX, baseline - metrics.ascent}, {caretX, baseline + metrics.descent},
                         ThemeBrush(context, kColor_Text));
    }
}

void Theme::DrawSearchBox(Context& context, const FloatRect& rect, const zorcore::UString& text,
                          const zorcore::UString& placeholder, const ControlState& state)
{
    DrawFrame(context, rect, kColor_ControlBackground, state);

    // Magnifier: an octagon lens and a handle.
    const Brush icon = ThemeBrush(context, kColor_PlaceholderText);
    const float cx = rect.left + 9.0f;
    const float cy = rect.top + rect.height / 2.0f - 1.0f;
    const float r = 3.5f;
    std::vector<FloatPoint> lens;
    for (int i = 0; i <= 8; ++i) {
        const float angle = static_cast<float>(i) * 3.14159265f / 4.0f;
        lens.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    context.StrokePolyline(lens, icon, 1.5f);
    context.DrawLine({cx + 2.5f, cy + 2.5f}, {cx + 6.0f, cy + 6.0f}, icon, 1.5f);

    const float textLeft = rect.left + 18.0f + 4.0f;
    float textRight = rect.Right() - kTextInset;
    if (!text.empty() && !state.disabled) {
        const float x = rect.Right() - kSearchClearWidth / 2.0f;
        const float y = rect.top + rect.height / 2.0f;
        const float half = 3.0f;
        context.DrawLine({x - half, y - half}, {x + half, y + half}, icon, 1.5f);
        context.DrawLine({x - half, y + half}, {x + half, y - half}, icon, 1.5f);
        textRight = rect.Right() - kSearchClearWidth;
    }
    if (text.empty()) {
        DrawLine(context, rect, textLeft, textRight, placeholder, kColor_PlaceholderText);
    } else {
        DrawLine(context, rect, textLeft, textRight, text, TextColor(state));
    }
    if (state.focused && !state.disabled) {
        const Font font = ThemeFont(context);
        const float caretX = std::min(textRight, textLeft + font.GetStringWidth(text)) + 0.5f;
        const FontMetrics metrics = font.GetMetrics();
        const float baseline = CentredBaseline(font, rect);
        context.DrawLine({caretX, baseline - metrics.ascent}, {caretX, baseline + metrics.descent},
                         ThemeBrush(context, kColor_Text));
    }
}

void Theme::DrawListFrame(Context& context, const FloatRect& rect, const ControlState& state)
{
    DrawFrame(context, rect, kColor_ControlBackground, state);
}

void Theme::DrawHeaderBackground(Context& context, const FloatRect& rect)
{
    context.FillRect(rect, ThemeBrush(context, kColor_HeaderBackground));
    context.FillRect({rect.left, rect.Bottom() - 1.0f, rect.width, 1.0f}, ThemeBrush(context, kColor_Border));
}

void Theme::DrawHeaderCell(Context& context, const FloatRect& rect, const zorcore::UString& title, SortIndicator sort)
{
    context.FillRect({rect.Right() - 1.0f, rect.top + 3.0f, 1.0f, rect.height - 6.0f},
                     ThemeBrush(context, kColor_Border));
    float textRight = rect.Right() - kTextInset;
    if (sort != kSortIndicator_None) {
        const float cx = rect.Right() - 10.0f;
        const float cy = rect.top + rect.height / 2.0f;
        const Brush brush = ThemeBrush(context, kColor_Text);
        if (sort == kSortIndicator_Ascending) {
            context.FillPolygon({{cx - 4.0f, cy + 2.0f}, {cx + 4.0f, cy + 2.0f}, {cx, cy - 3.0f}}, brush);
        } else {
            context.FillPolygon({{cx - 4.0f, cy - 2.0f}, {cx + 4.0f, cy - 2.0f}, {cx, cy + 3.0f}}, brush);
        }
        textRight = cx - 6.0f;
    }
    DrawLine(context, rect, rect.left + kTextInset, textRight, title, kColor_Text);
}

void Theme::DrawRowBackground(Context& context, const FloatRect& rect, int rowIndex, bool selected, bool listFocused)
{
    std::int32_t color = rowIndex % 2 == 1 ? kColor_AlternateRowBackground : kColor_ControlBackground;
    if (selected) {
        color = listFocused ? kColor_SelectionBackground : kColor_InactiveSelectionBackground;
    }
    context.FillRect(rect, ThemeBrush(context, color));
}

void Theme::DrawCellText(Context& context, const FloatRect& rect, const zorcore::UString& text, bool selected,
                         bool disabled)
{
    if (text.empty()) {
        return;
    }
    const Font font = ThemeFont(context);
    StateSaver saver(context);
    context.ClipToRect(rect);
    const zorcore::UString shown = TruncateString(font, text, kTextTruncation_End, rect.width - kTextInset);
    const std::int32_t color = disabled ? kColor_DisabledText : (selected ? kColor_SelectedText : kColor_Text);
    context.DrawText(shown, ThemeBrush(context, color), font, {rect.left + kTextInset, rect.Bottom() - 4.0f});
}

void Theme::DrawTooltip(Context& context, const FloatRect& rect, const zorcore::UString& text)
{
    context.FillRect(rect, ThemeBrush(context, kColor_TooltipBackground));
    context.StrokeRect(rect, ThemeBrush(context, kColor_Border));
    DrawLine(context, rect, rect.left + kTextInset, rect.Right() - kTextInset, text, kColor_Text);
}

void Theme::DrawFocusRing(Context& context, const FloatRect& rect)
{
    context.StrokeRect(rect, ThemeBrush(context, kColor_FocusRing), 2.0f);
}

void Theme::DrawScrollBar(Context& context, const FloatRect& track, const FloatRect& thumb, bool pressed)
{
    context.FillRect(track, ThemeBrush(context, kColor_HeaderBackground));
    context.DrawLine({track.left, track.top}, {track.left, track.Bottom()}, ThemeBrush(context, kColor_GridLine));
    const FloatRect knob{thumb.left + 2.0f, thumb.top + 1.0f, std::max(2.0f, thumb.width - 4.0f),
                         std::max(2.0f, thumb.height - 2.0f)};
    context.FillRect(knob, ThemeBrush(context, pressed ? kColor_SelectionBackground : kColor_Border));
}

void Theme::DrawDragFeedback(Context& context, const FloatRect& rect, DragFeedbackKind kind)
{
    const Brush brush = ThemeBrush(context, kColor_DragFeedback);
    switch (kind) {
    case kDragFeedback_OnRow:
        context.FillRect(rect, Brush(brush.GetColor().WithAlpha(0.18f)));
        context.StrokeRect(rect, brush, 2.0f);
        break;
    case kDragFeedback_Before:
        context.FillRect({rect.left, rect.top - 1.0f, rect.width, 2.0f}, brush);
        break;
    case kDragFeedback_After:
        context.FillRect({rect.left, rect.Bottom() - 1.0f, rect.width, 2.0f}, brush);
        break;
    case kDragFeedback_Whole:
    default:
        context.StrokeRect(rect, brush, 2.0f);
        break;
    }
}

} // namespace Quillo
