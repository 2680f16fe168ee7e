#include "MidiHostBridge.h"

namespace zormidisurface {

void MidiHostBridge::Transport(MidiTransportKey key)
{
    using Suite = MIRVASDK_ControlSurfaceHostTransportSuite1;
    switch (key) {
    case MidiTransportKey::Play: host_.Press(&Suite::Play); break;
    case MidiTransportKey::Stop: host_.Press(&Suite::Stop); break;
    case MidiTransportKey::Record: host_.Press(&Suite::Record); break;
    case MidiTransportKey::Pause: host_.Press(&Suite::Pause); break;
    case MidiTransportKey::BeginRewind: host_.Press(&Suite::BeginRewind); break;
    case MidiTransportKey::EndRewind: host_.Press(&Suite::EndRewind); break;
    case MidiTransportKey::BeginForward: host_.Press(&Suite::BeginForward); break;
    case MidiTransportKey::EndForward: host_.Press(&Suite::EndForward); break;
    case MidiTransportKey::ToggleCycle: host_.Press(&Suite::ToggleCycle); break;
    case MidiTransportKey::GotoStart: host_.Press(&Suite::GotoStart); break;
    }
}

} // namespace zormidisurface
