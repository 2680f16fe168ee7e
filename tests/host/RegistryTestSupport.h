#pragma once

#include "ControlSurfacePluginHostTestAccess.h"
#include "HostTestSupport.h"

#include <zorcore/PropList.h>

#include <filesystem>

namespace hosttest {

// Where the registry keeps its file under a preferences folder.
std::filesystem::path SettingsPath(const std::filesystem::path& prefs);
void WriteSettings(const std::filesystem::path& prefs, const zorcore::PropList& list);
zorcore::PropList ReadSettings(const std::filesystem::path& prefs);

} // namespace hosttest
