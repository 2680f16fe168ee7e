#pragma once

#include <mirvasdk/MIRVASDK_Types.h>

namespace zorcontrolsurfacehost {

// Counts a plug-in reports are untrusted: above these the host refuses what it counted (as if
// the plug-in had none) rather than walking billions of entries or allocating for them. The
// panels and lists stay fast up to these sizes.
inline constexpr MIRVASDK_U32 kMaxUserButtons = 100000;

} // namespace zorcontrolsurfacehost
