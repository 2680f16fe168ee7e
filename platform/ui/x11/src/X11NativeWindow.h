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

    xcb_window_t GetID() const { return fID; }
    cairo_surface_t* GetSurface() const { return fSurface; }
    int GetWidth() const { return fWidth; }
    int GetHeight() const { return fHeight; }
    // The server changed the window's size.
    void SetSize(int width, int height);

    bool IsMapped() const { return fMapped; }
    void SetMapped(bool mapped) { fMapped = mapped; }
    bool NeedsPaint() const { return fDirty; }
    void SetNeedsPaint() { fDirty = true; }
    // Screen pixels per unit of the toolkit's drawing.
    float GetScale() const { return fScale; }
    // Draws a new frame of drawable (at the window's scale) and puts it on the window.
    void Paint(Quillo::Drawable& drawable, const Quillo::SupplierInterface* supplier);
    // Puts the last frame on the window again (after an expose); false when there is none.
    bool Repaint();

private:
    xcb_connection_t* fConnection;
    xcb_window_t fID;
    cairo_surface_t* fSurface = nullptr;
    std::unique_ptr<Quillo::ImageSurface> fFrame;
    int fWidth;
    int fHeight;
    float fScale;
    bool fDirty = true;
    bool fMapped = false;
};

} // namespace zorui
