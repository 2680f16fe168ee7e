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

namespace {
constexpr std::uint32_t kMaxNameLength = 64;
}

bool MidiHostBridge::HasComponent(std::uint32_t id, std::uint32_t component, bool& has)
{
    const auto* suite = host_.MixerSuite();
    MIRVASDK_U8 raw = 0;
    if (!suite || !suite->HasComponent || suite->HasComponent(host_.GetRefs().mixer, id, component, &raw) != MIRVASDK_Success)
        return false;
    has = raw != 0;
    return true;
}

bool MidiHostBridge::GetComponentName(std::uint32_t id, std::uint32_t component, std::string& name)
{
    const auto* suite = host_.MixerSuite();
    MIRVASDK_String handle{};
    if (!suite || !suite->GetComponentName ||
        suite->GetComponentName(host_.GetRefs().mixer, id, component, kMaxNameLength, &handle) != MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

} // namespace zormidisurface
