#pragma once

// The MIDI surface's names for the host calls' arguments (the calls:
// mirvasdk::kit::SurfaceHost; channel states are the profile's ZORREFAPP_CHANNEL_STATE_*).

#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

namespace zormidisurface {

using MidiTransportKey = mirvasdk::kit::TransportAction;

} // namespace zormidisurface
