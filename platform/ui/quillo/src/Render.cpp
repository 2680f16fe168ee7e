#include <quillo/Render.h>

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <cmath>

namespace Quillo {

void RenderToSurface(Drawable& root, ImageSurface& surface, const SupplierInterface* supplier, float scale)
{
    const SupplierInterface& chosen = supplier ? *supplier : Supplier::Default();
    Context context(surface, chosen);
    context.FillRect({0.0f, 0.0f, static_cast<float>(surface.GetWidth()), static_cast<float>(surface.GetHeight())},
                     Brush(chosen.GetColor(kColor_WindowBackground)));
    if (scale != 1.0f)
        context.Scale(scale);
    root.Draw(context);
}

bool RenderToPNG(Drawable& root, int width, int height, const std::string& path, const SupplierInterface* supplier,
                 float scale)
{
    if (!(scale > 0.0f) || scale > 8.0f)
        return false;
    ImageSurface surface(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)));
    if (!surface.IsValid()) {
        return false;
    }
    RenderToSurface(root, surface, supplier, scale);
    return surface.WriteToPNG(path);
}

} // namespace Quillo
