#include <quillo/ImageSurface.h>

#include <cairo.h>

namespace Quillo {

namespace {

// 8192 x 8192 x 4 bytes is 256 MiB: room for any dialog, and a bound on a bad size.
constexpr int kMaxSide = 8192;

cairo_surface_t* Native(void* surface)
{
    return static_cast<cairo_surface_t*>(surface);
}

} // namespace

ImageSurface::ImageSurface(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    surface_ = surface;
    width_ = width;
    height_ = height;
}

std::unique_ptr<ImageSurface> ImageSurface::FromPNG(const std::string& path)
{
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(loaded);
        return nullptr;
    }
    const int width = cairo_image_surface_get_width(loaded);
    const int height = cairo_image_surface_get_height(loaded);
    // Copy into our own ARGB32 surface, whatever format the file had.
    auto surface = std::make_unique<ImageSurface>(width, height);
    if (surface->IsValid()) {
        cairo_t* cr = cairo_create(Native(surface->surface_));
        cairo_set_source_surface(cr, loaded, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(loaded);
    return surface->IsValid() ? std::move(surface) : nullptr;
}

ImageSurface::~ImageSurface()
{
    if (surface_) {
        cairo_surface_destroy(Native(surface_));
    }
}

Color ImageSurface::GetPixel(int x, int y) const
{
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
    cairo_surface_flush(Native(surface_));
    const unsigned char* data = cairo_image_surface_get_data(Native(surface_));
    const int stride = cairo_image_surface_get_stride(Native(surface_));
    // ARGB32 is one native-endian 32-bit word per pixel, colour premultiplied by alpha.
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride +
                                                               static_cast<std::ptrdiff_t>(x) * 4);
    const float alpha = static_cast<float>((pixel >> 24) & 0xFFu) / 255.0f;
    if (alpha == 0.0f) {
        return Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
    auto channel = [&](int shift) { return static_cast<float>((pixel >> shift) & 0xFFu) / 255.0f / alpha; };
    return Color{channel(16), channel(8), channel(0), alpha};
}

bool ImageSurface::WriteToPNG(const std::string& path) const
{
    if (!surface_ || path.empty()) {
        return false;
    }
    cairo_surface_flush(Native(surface_));
    return cairo_surface_write_to_png(Native(surface_), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace Quillo
