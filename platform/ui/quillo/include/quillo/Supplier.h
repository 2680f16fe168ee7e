#pragma once

#include <quillo/Export.h>
#include <quillo/SupplierInterface.h>

namespace Quillo {

// The plain theme's supplier: DejaVu fonts through Pango, a light palette. Stateless apart from
// the process-wide font cache, so any number of them may exist; Default() is one that lives for
// the whole process.
class QUILLO_API Supplier : public SupplierInterface {
public:
    static const Supplier& Default();

    zorcore::UString GetFontName(std::int32_t number) const override;
    Font CreateFont(const zorcore::UString& name, const zorcore::UString& style, float size) const override;
    Brush CreateSolidBrush(const Color& color) const override;
    Color GetColor(std::int32_t number) const override;
    float GetStringWidth(const Font& font, const zorcore::UString& text) const override;
    FontMetrics GetFontMetrics(const Font& font) const override;
    zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, TextTruncation mode,
                                    float width) const override;
};

} // namespace Quillo
