#include "X11NativeWindow.h"

#include <quillo/ColorID.h>
#include <quillo/ImageSurface.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>

#include <cairo-xcb.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zorui {

namespace {
std::uint32_t PixelOf(const Quillo::Color& c)
{
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (channel(c.red) << 16) | (channel(c.green) << 8) | channel(c.blue);
}
} // namespace

X11NativeWindow::X11NativeWindow(xcb_connection_t* connection, const xcb_screen_t& screen, xcb_visualtype_t* visual,
                                 int x, int y, int width, int height, bool overrideRedirect, float scale)
    : connection_(connection), id_(xcb_generate_id(connection)), width_(std::max(1, width)),
      height_(std::max(1, height)), scale_(scale)
{
    // The window's own background is the theme's, so nothing flashes before the first frame.
    const std::uint32_t background = PixelOf(Quillo::Supplier::Default().GetColor(Quillo::kColor_WindowBackground));
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                 XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
    const std::uint32_t values[] = {background, overrideRedirect ? 1u : 0u, events};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id_, screen.root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width_),
                      static_cast<std::uint16_t>(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    surface_ = cairo_xcb_surface_create(connection, id_, visual, width_, height_);
}

X11NativeWindow::~X11NativeWindow()
{
    if (surface_) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    xcb_destroy_window(connection_, id_);
}

void X11NativeWindow::SetSize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    cairo_xcb_surface_set_size(surface_, width_, height_);
    dirty_ = true;
}

void X11NativeWindow::Paint(Quillo::Drawable& drawable, const Quillo::SupplierInterface* supplier)
{
    if (!frame_ || frame_->GetWidth() != width_ || frame_->GetHeight() != height_)
        frame_ = std::make_unique<Quillo::ImageSurface>(width_, height_);
    dirty_ = false;
    if (!frame_->IsValid())
        return;
    Quillo::RenderToSurface(drawable, *frame_, supplier, scale_);
    Repaint();
}

bool X11NativeWindow::Repaint()
{
    if (!frame_ || !frame_->IsValid() || !surface_)
        return false;
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(frame_->NativeSurface()), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    return true;
}

} // namespace zorui
