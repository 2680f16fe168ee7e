#pragma once

#include <quillo/FloatPoint.h>

#include <algorithm>

namespace Quillo {

// A rectangle in drawing coordinates: left/top edge plus size. An empty rectangle has a
// width or height of zero or less and contains nothing.
struct FloatRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float Right() const { return left + width; }
    float Bottom() const { return top + height; }
    bool IsEmpty() const { return !(width > 0.0f && height > 0.0f); }

    // Half-open: the right and bottom edges belong to the neighbour.
    bool Contains(FloatPoint p) const
    {
        return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
    }

    FloatRect Offset(float dx, float dy) const { return {left + dx, top + dy, width, height}; }

    // Shrinks by the given amount on every side (negative grows).
    FloatRect Inset(float dx, float dy) const
    {
        return {left + dx, top + dy, width - 2.0f * dx, height - 2.0f * dy};
    }

    FloatRect Intersect(const FloatRect& other) const
    {
        const float l = std::max(left, other.left);
        const float t = std::max(top, other.top);
        const float r = std::min(Right(), other.Right());
        const float b = std::min(Bottom(), other.Bottom());
        return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
    }

    bool Intersects(const FloatRect& other) const { return !Intersect(other).IsEmpty(); }

    friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

} // namespace Quillo
