#pragma once

#include <quillo/Color.h>
#include <quillo/Export.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Quillo {

// An offscreen 32-bit ARGB picture, filled with transparent black when made.
// A size that is not positive (or too large, over 8192 on a side) makes an invalid surface:
// drawing on it does nothing and writing it fails.
class QUILLO_API ImageSurface {
public:
    ImageSurface(int width, int height);
    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    // Reads a PNG file (path in UTF-8); null when it cannot be read or is too large.
    static std::unique_ptr<ImageSurface> FromPNG(const std::string& path);

    bool IsValid() const { return surface_ != nullptr; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // The pixel as straight RGBA; transparent black outside the surface.
    Color GetPixel(int x, int y) const;

    // Writes a PNG file (path in UTF-8). False when the surface is invalid or the file cannot
    // be written.
    bool WriteToPNG(const std::string& path) const;

    // Internal: the cairo surface (cairo_surface_t*).
    void* NativeSurface() const { return surface_; }

private:
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace Quillo
