#pragma once

#include <quillo/Export.h>
#include <quillo/FontMetrics.h>

#include <zorcore/UString.h>

#include <memory>

namespace Quillo {

class FontFace;

// A font by family name, style and pixel size. A cheap copyable handle: every Font with the same
// name, style and size shares one face and so one cache of string widths, however often it is
// created. A default-constructed Font is invalid; measuring with it gives 0.
class QUILLO_API Font {
public:
    Font() = default;

    // name: a family such as "DejaVu Sans" (empty: the user-interface font, number 0).
    // style: "" or "Regular", "Bold", "Italic", "Bold Italic" (case does not matter; "Oblique"
    // counts as italic). size: pixels; a size that is not a positive finite number is 11.
    static Font Create(const zorcore::UString& name, const zorcore::UString& style, float size);

    bool IsValid() const { return face_ != nullptr; }

    zorcore::UString GetName() const;
    zorcore::UString GetStyle() const;
    float GetSize() const;

    // Advance width of the whole string laid out on one line, in pixels. Cached per face and text.
    float GetStringWidth(const zorcore::UString& text) const;
    FontMetrics GetMetrics() const;

    // Internal: the shared face (null for an invalid font).
    const std::shared_ptr<FontFace>& Face() const { return face_; }

    friend bool operator==(const Font& a, const Font& b) { return a.face_ == b.face_; }

private:
    explicit Font(std::shared_ptr<FontFace> face) : face_(std::move(face)) {}

    std::shared_ptr<FontFace> face_;
};

} // namespace Quillo
