/*
 * Guards the settings text and the bindings with one mutex and hands out copies, so a reader holds
 * no lock while it uses them.
 */
#include "BridgedDeviceMemory.h"

namespace zorcontrolsurfacehost {

void BridgedDeviceMemory::NoteSettings(const zorcore::UString& settings)
{
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

zorcore::UString BridgedDeviceMemory::Settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

void BridgedDeviceMemory::NoteBinding(const zorcore::UString& buttonID, const zorcore::UString& data,
                                      const zorcore::UString& commandID)
{
    std::lock_guard lock(mutex_);
    // A button noted again has its entry replaced, so one binding remains per button ID.
    bindings_[buttonID] = {data, commandID};
}

BridgedDeviceMemory::Bindings BridgedDeviceMemory::AllBindings() const
{
    std::lock_guard lock(mutex_);
    return bindings_;
}

} // namespace zorcontrolsurfacehost
