#pragma once

#include <quillo/Color.h>

namespace Quillo {

// What fills shapes and text. Only solid colours exist in this library.
class Brush {
public:
    Brush() = default;
    explicit Brush(const Color& color) : color_(color) {}

    const Color& GetColor() const { return color_; }

    friend bool operator==(const Brush&, const Brush&) = default;

private:
    Color color_{};
};

} // namespace Quillo
