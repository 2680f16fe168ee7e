#pragma once

#include <cstdint>

namespace Quillo {

// A straight (not premultiplied) RGBA colour, each channel 0..1.
struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    // From 0xRRGGBB, opaque.
    static constexpr Color FromRGB(std::uint32_t rgb)
    {
        return {((rgb >> 16) & 0xFFu) / 255.0f, ((rgb >> 8) & 0xFFu) / 255.0f, (rgb & 0xFFu) / 255.0f,
                1.0f};
    }

    constexpr Color WithAlpha(float a) const { return {red, green, blue, a}; }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace Quillo
