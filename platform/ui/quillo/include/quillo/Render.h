#pragma once

#include <quillo/Export.h>

#include <string>

namespace Quillo {

class Drawable;
class ImageSurface;
class SupplierInterface;

// Fills the surface with the window background colour (kColor_WindowBackground) and draws root
// on it with its top-left corner at the surface's. supplier null: Supplier::Default().
QUILLO_API void RenderToSurface(Drawable& root, ImageSurface& surface, const SupplierInterface* supplier = nullptr);

// RenderToSurface on a new width x height surface, written as a PNG file (path in UTF-8).
// False when the size is invalid or the file cannot be written; an exception thrown by Draw
// passes to the caller and writes nothing.
QUILLO_API bool RenderToPNG(Drawable& root, int width, int height, const std::string& path,
                            const SupplierInterface* supplier = nullptr);

} // namespace Quillo
