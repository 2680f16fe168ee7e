#pragma once

// The browser surface's names for the host calls' arguments (the calls:
// mirvasdk::kit::SurfaceHost).

#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

#include <cstdint>

namespace zorweb {

// Channel states a strip shows and switches (the reference application's selectors).
enum class WebChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

} // namespace zorweb
