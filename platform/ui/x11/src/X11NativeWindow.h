#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace Quillo {
class Drawable;
class ImageSurface;
class SupplierInterface;
} // namespace Quillo

namespace zorui {

// One X window and its Cairo xcb surface. A frame is drawn whole into an image (the same
// picture the PNG renderer makes) and then copied onto the window, so an expose repaints
// from that image without drawing again.
class X11NativeWindow {
public:
    X11NativeWindow(xcb_connection_t* connection, const xcb_screen_t& screen, xcb_visualtype_t* visual, int x, int y,
                    int width, int height, bool overrideRedirect, float scale = 1.0f);
    ~X11NativeWindow();
    X11NativeWindow(const X11NativeWindow&) = delete;
    X11NativeWindow& operator=(const X11NativeWindow&) = delete;

    xcb_window_t GetID() const { return id_; }
    cairo_surface_t* GetSurface() const { return surface_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The server changed the window's size.
    void SetSize(int width, int height);

    bool IsMapped() const { return mapped_; }
    void SetMapped(bool mapped) { mapped_ = mapped; }
    bool NeedsPaint() const { return dirty_; }
    void SetNeedsPaint() { dirty_ = true; }
    // Screen pixels per unit of the toolkit's drawing.
    float GetScale() const { return scale_; }
    // Draws a new frame of drawable (at the window's scale) and puts it on the window.
    void Paint(Quillo::Drawable& drawable, const Quillo::SupplierInterface* supplier);
    // Puts the last frame on the window again (after an expose); false when there is none.
    bool Repaint();

private:
    xcb_connection_t* connection_;
    xcb_window_t id_;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<Quillo::ImageSurface> frame_;
    int width_;
    int height_;
    float scale_;
    bool dirty_ = true;
    bool mapped_ = false;
};

} // namespace zorui
