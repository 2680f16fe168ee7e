#pragma once

namespace Quillo {

// A point in drawing coordinates (pixels; y grows downwards).
struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const FloatPoint&, const FloatPoint&) = default;
};

} // namespace Quillo
