#pragma once

// The OSC surface's names for the host calls' arguments (the calls: mirvasdk::kit::SurfaceHost).

#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

#include <cstdint>

namespace zorosc {

// Channel states the surface reads and switches. The values are the state selectors the
// reference application understands on its mixer channel.
enum class OscChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

} // namespace zorosc
