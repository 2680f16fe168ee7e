#include <quillo/Render.h>

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/Drawable.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

namespace Quillo {

void RenderToSurface(Drawable& root, ImageSurface& surface, const SupplierInterface* supplier)
{
    const SupplierInterface& chosen = supplier ? *supplier : Supplier::Default();
    Context context(surface, chosen);
    context.FillRect({0.0f, 0.0f, static_cast<float>(surface.GetWidth()), static_cast<float>(surface.GetHeight())},
                     Brush(chosen.GetColor(kColor_WindowBackground)));
    root.Draw(context);
}

bool RenderToPNG(Drawable& root, int width, int height, const std::string& path, const SupplierInterface* supplier)
{
    ImageSurface surface(width, height);
    if (!surface.IsValid()) {
        return false;
    }
    RenderToSurface(root, surface, supplier);
    return surface.WriteToPNG(path);
}

} // namespace Quillo
