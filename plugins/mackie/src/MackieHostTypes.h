#pragma once

// The Mackie surface's names for the host calls' arguments (the calls:
// mirvasdk::kit::SurfaceHost).

#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

#include <cstdint>

namespace zormackie {

// Channel states behind the strip keys; the values are the application's state selectors.
enum class MackieChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

} // namespace zormackie
