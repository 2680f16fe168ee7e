#pragma once

#include <quillo/Export.h>

namespace Quillo {

class Context;

// Anything that can draw itself into a context with its top-left corner at the local origin
// (a window, a dialog, a node).
class QUILLO_API Drawable {
public:
    virtual ~Drawable() = default;
    virtual void Draw(Context& context) = 0;
};

} // namespace Quillo
