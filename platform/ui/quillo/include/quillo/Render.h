#pragma once

#include <quillo/Export.h>

#include <string>

namespace Quillo {

class Drawable;
class ImageSurface;
class SupplierInterface;

// Fills the surface with the window background colour (kColor_WindowBackground) and draws root
// on it with its top-left corner at the surface's. supplier null: Supplier::Default(). scale:
// how many surface pixels a unit of the drawing takes (2 for a high-density screen).
QUILLO_API void RenderToSurface(Drawable& root, ImageSurface& surface, const SupplierInterface* supplier = nullptr,
                                float scale = 1.0f);

// RenderToSurface on a new width x height surface, written as a PNG file (path in UTF-8).
// False when the size is invalid or the file cannot be written; an exception thrown by Draw
// passes to the caller and writes nothing.
// width and height are the drawing's; the picture is scale times larger.
QUILLO_API bool RenderToPNG(Drawable& root, int width, int height, const std::string& path,
                            const SupplierInterface* supplier = nullptr, float scale = 1.0f);

} // namespace Quillo
