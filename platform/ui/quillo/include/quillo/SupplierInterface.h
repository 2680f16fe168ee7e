#pragma once

#include <quillo/Brush.h>
#include <quillo/Color.h>
#include <quillo/Export.h>
#include <quillo/Font.h>
#include <quillo/FontMetrics.h>
#include <quillo/TextTruncation.h>

#include <zorcore/UString.h>

#include <cstdint>

namespace Quillo {

// What drawing code asks for fonts, brushes, colours and text measures. Panels hold it as a
// const pointer, so everything here is const.
class QUILLO_API SupplierInterface {
public:
    virtual ~SupplierInterface() = default;

    // Numbered font families: 0 the user-interface font, 1 fixed width, 2 serif. Any other
    // number gives font 0's name.
    virtual zorcore::UString GetFontName(std::int32_t number) const = 0;
    virtual Font CreateFont(const zorcore::UString& name, const zorcore::UString& style, float size) const = 0;
    virtual Brush CreateSolidBrush(const Color& color) const = 0;
    // Numbered colours, see ColorID.h.
    virtual Color GetColor(std::int32_t number) const = 0;

    virtual float GetStringWidth(const Font& font, const zorcore::UString& text) const = 0;
    virtual FontMetrics GetFontMetrics(const Font& font) const = 0;
    virtual zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, TextTruncation mode,
                                            float width) const = 0;
};

} // namespace Quillo
