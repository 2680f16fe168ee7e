#include <quillo/Context.h>

#include <quillo/ImageSurface.h>
#include <quillo/SupplierInterface.h>

#include "FontFace.h"
#include "FontSystem.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace Quillo {

struct Context::Impl {
    cairo_surface_t* fallback = nullptr; // stands in for an invalid surface: draws nowhere
    cairo_t* cr = nullptr;
    int depth = 0;
    std::vector<DrawnText>* textLog = nullptr;

    void SetSource(const Brush& brush)
    {
        const Color& c = brush.GetColor();
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    }

    FloatRect ClipExtents() const
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
                static_cast<float>(y2 - y1)};
    }
};

Context::Context(ImageSurface& surface, const SupplierInterface& supplier)
    : impl_(std::make_unique<Impl>()), supplier_(supplier)
{
    auto* target = static_cast<cairo_surface_t*>(surface.NativeSurface());
    if (!target) {
        impl_->fallback = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
        target = impl_->fallback;
    }
    impl_->cr = cairo_create(target);
}

Context::~Context()
{
    cairo_destroy(impl_->cr);
    if (impl_->fallback) {
        cairo_surface_destroy(impl_->fallback);
    }
}

void Context::SaveState()
{
    cairo_save(impl_->cr);
    ++impl_->depth;
}

void Context::RestoreState()
{
    if (impl_->depth == 0) {
        return; // an unbalanced restore would put cairo in an error state for good
    }
    cairo_restore(impl_->cr);
    --impl_->depth;
}

int Context::GetStateDepth() const
{
    return impl_->depth;
}

void Context::Translate(float dx, float dy)
{
    cairo_translate(impl_->cr, dx, dy);
}

void Context::Scale(float factor)
{
    if (factor > 0.0f)
        cairo_scale(impl_->cr, factor, factor);
}

FloatPoint Context::GetOrigin() const
{
    double x = 0, y = 0;
    cairo_user_to_device(impl_->cr, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void Context::ClipToRect(const FloatRect& rect)
{
    cairo_rectangle(impl_->cr, rect.left, rect.top, std::max(0.0f, rect.width), std::max(0.0f, rect.height));
    cairo_clip(impl_->cr);
}

FloatRect Context::GetClipRect() const
{
    return impl_->ClipExtents();
}

void Context::FillRect(const FloatRect& rect, const Brush& brush)
{
    if (rect.IsEmpty()) {
        return;
    }
    impl_->SetSource(brush);
    cairo_rectangle(impl_->cr, rect.left, rect.top, rect.width, rect.height);
    cairo_fill(impl_->cr);
}

void Context::StrokeRect(const FloatRect& rect, const Brush& brush, float lineWidth)
{
    if (rect.IsEmpty() || !(lineWidth > 0.0f)) {
        return;
    }
    const float half = lineWidth / 2.0f;
    impl_->SetSource(brush);
    cairo_set_line_width(impl_->cr, lineWidth);
    cairo_rectangle(impl_->cr, rect.left + half, rect.top + half, std::max(0.0f, rect.width - lineWidth),
                    std::max(0.0f, rect.height - lineWidth));
    cairo_stroke(impl_->cr);
}

void Context::DrawLine(FloatPoint from, FloatPoint to, const Brush& brush, float lineWidth)
{
    StrokePolyline({from, to}, brush, lineWidth);
}

void Context::FillPolygon(const std::vector<FloatPoint>& points, const Brush& brush)
{
    if (points.size() < 3) {
        return;
    }
    impl_->SetSource(brush);
    cairo_move_to(impl_->cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(impl_->cr, points[i].x, points[i].y);
    }
    cairo_close_path(impl_->cr);
    cairo_fill(impl_->cr);
}

void Context::StrokePolyline(const std::vector<FloatPoint>& points, const Brush& brush, float lineWidth)
{
    if (points.size() < 2 || !(lineWidth > 0.0f)) {
        return;
    }
    impl_->SetSource(brush);
    cairo_set_line_width(impl_->cr, lineWidth);
    cairo_move_to(impl_->cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(impl_->cr, points[i].x, points[i].y);
    }
    cairo_stroke(impl_->cr);
}

void Context::DrawText(const zorcore::UString& text, const Brush& brush, const Font& font, FloatPoint origin,
                       TextHorizontalAlign horizontal, TextVerticalAlign vertical, std::uint32_t options)
{
    if (!font.IsValid() || text.empty()) {
        return;
    }
    FontFace& face = *font.Face();
    const FontMetrics& metrics = face.Metrics();

    std::lock_guard lock(FontSystem::Instance().Mutex());
    const float width = face.WidthLocked(text);

    float left = origin.x;
    if (horizontal == kTextAlign_Center) {
        left -= width / 2.0f;
    } else if (horizontal == kTextAlign_Right) {
        left -= width;
    }
    float baseline = origin.y;
    if (vertical == kTextAlign_Top) {
        baseline += metrics.ascent;
    } else if (vertical == kTextAlign_Middle) {
        baseline += (metrics.ascent - metrics.descent) / 2.0f;
    } else if (vertical == kTextAlign_Bottom) {
        baseline -= metrics.descent;
    }

    const FloatRect clip = impl_->ClipExtents();
    if (impl_->textLog) {
        const FloatPoint device = [&] {
            double x = left, y = baseline;
            cairo_user_to_device(impl_->cr, &x, &y);
            return FloatPoint{static_cast<float>(x), static_cast<float>(y)};
        }();
        const FloatPoint shift{device.x - left, device.y - baseline};
        impl_->textLog->push_back(DrawnText{text, device, width, clip.Offset(shift.x, shift.y),
                                            brush.GetColor(), font.GetName(), font.GetStyle(), font.GetSize()});
    }

    // Most rows of a long list lie outside the clip: skip laying them out.
    // Glyphs may overhang their advance, and a fallback font may stand taller than this one.
    const float slack = std::max(2.0f, face.Size() / 2.0f);
    const FloatRect ink{left - slack, baseline - metrics.ascent - slack, width + 2.0f * slack,
                        metrics.ascent + metrics.descent + 2.0f * slack};
    if (!ink.Intersects(clip)) {
        return;
    }

    float layoutBaseline = 0.0f;
    PangoLayout* layout = face.PrepareLayoutLocked(FontFace::ToLayoutText(text), &layoutBaseline);
    if (options & kTextDraw_Underline) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    impl_->SetSource(brush);
    cairo_move_to(impl_->cr, left, baseline - layoutBaseline);
    pango_cairo_show_layout(impl_->cr, layout);
    cairo_new_path(impl_->cr);
    if (options & kTextDraw_Underline) {
        pango_layout_set_attributes(layout, nullptr);
    }
}

void Context::DrawText(const zorcore::UString& text, const Brush& brush, const Font& font, FloatPoint origin,
                       std::int32_t horizontal, std::int32_t vertical, std::uint32_t options)
{
    const auto h = horizontal >= kTextAlign_Left && horizontal <= kTextAlign_Right
                       ? static_cast<TextHorizontalAlign>(horizontal)
                       : kTextAlign_Left;
    const auto v = vertical >= kTextAlign_Baseline && vertical <= kTextAlign_Bottom
                       ? static_cast<TextVerticalAlign>(vertical)
                       : kTextAlign_Baseline;
    DrawText(text, brush, font, origin, h, v, options);
}

void Context::SetTextLog(std::vector<DrawnText>* log)
{
    impl_->textLog = log;
}

void UI_ClipToRect(Context& context, const FloatRect& rect)
{
    context.ClipToRect(rect);
}

void UI_ClipToRect(Context* context, const FloatRect& rect)
{
    if (context) {
        context->ClipToRect(rect);
    }
}

} // namespace Quillo
