#pragma once

#include <quillo/Brush.h>
#include <quillo/DrawnText.h>
#include <quillo/Export.h>
#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>
#include <quillo/Font.h>
#include <quillo/TextAlign.h>

#include <zorcore/UString.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillo {

class ImageSurface;
class SupplierInterface;

// A drawing context over an image surface. Coordinates start in surface pixels; Translate moves
// the origin (for node-local drawing). SaveState/RestoreState nest and cover the translation
// and the clip. Not copyable; use from one thread at a time.
class QUILLO_API Context {
public:
    // The surface and the supplier must outlive the context.
    Context(ImageSurface& surface, const SupplierInterface& supplier);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const SupplierInterface& GetSupplier() const { return supplier_; }

    void SaveState();
    // A restore without a matching save is ignored.
    void RestoreState();
    int GetStateDepth() const;

    void Translate(float dx, float dy);
    // Draws everything after it factor times larger (a high-density screen): lines, shapes
    // and text are drawn at the larger size, not magnified.
    void Scale(float factor);
    // The current translation, surface pixels of the local origin.
    FloatPoint GetOrigin() const;

    // Narrows the clip to the rectangle (local coordinates); clips only ever shrink until the
    // enclosing RestoreState.
    void ClipToRect(const FloatRect& rect);
    // The clip in local coordinates (the surface when nothing narrowed it).
    FloatRect GetClipRect() const;

    void FillRect(const FloatRect& rect, const Brush& brush);
    // The stroke lies inside the rectangle, so adjacent rectangles do not overlap.
    void StrokeRect(const FloatRect& rect, const Brush& brush, float lineWidth = 1.0f);
    void DrawLine(FloatPoint from, FloatPoint to, const Brush& brush, float lineWidth = 1.0f);
    // A filled polygon (arrows, check marks); fewer than three points draw nothing.
    void FillPolygon(const std::vector<FloatPoint>& points, const Brush& brush);
    // A polyline, not closed.
    void StrokePolyline(const std::vector<FloatPoint>& points, const Brush& brush, float lineWidth = 1.0f);

    // One line of text; origin is, with the default alignments, the left end of the baseline.
    // Line breaks are drawn as spaces. An invalid font draws nothing.
    void DrawText(const zorcore::UString& text, const Brush& brush, const Font& font, FloatPoint origin,
                  TextHorizontalAlign horizontal = kTextAlign_Left, TextVerticalAlign vertical = kTextAlign_Baseline,
                  std::uint32_t options = kTextDraw_Plain);

    // The same with the alignments and options as plain numbers (see TextAlign.h); numbers
    // outside the enumerations mean left, baseline and plain.
    void DrawText(const zorcore::UString& text, const Brush& brush, const Font& font, FloatPoint origin,
                  std::int32_t horizontal, std::int32_t vertical, std::uint32_t options);

    // Records every later DrawText call (even one clipped away) into log; null stops recording.
    void SetTextLog(std::vector<DrawnText>* log);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    const SupplierInterface& supplier_;
};

// The clip call the panels make from their cell-drawing callbacks (found by argument lookup).
QUILLO_API void UI_ClipToRect(Context& context, const FloatRect& rect);
QUILLO_API void UI_ClipToRect(Context* context, const FloatRect& rect);

// Saves on construction, restores on destruction.
class StateSaver {
public:
    explicit StateSaver(Context& context) : context_(context) { context_.SaveState(); }
    ~StateSaver() { context_.RestoreState(); }
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

private:
    Context& context_;
};

} // namespace Quillo
