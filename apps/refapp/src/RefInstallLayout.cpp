#include "RefInstallLayout.h"

#include <filesystem>
#include <system_error>

#ifndef ZOR_REFAPP_PLUGIN_DIR
#define ZOR_REFAPP_PLUGIN_DIR "plugins"
#endif
#ifndef ZOR_REFAPP_INSTALLED_PLUGIN_DIR
#define ZOR_REFAPP_INSTALLED_PLUGIN_DIR "../lib/zorcontrolsurfacehost/plugins"
#endif

namespace zorrefapp {

RefInstallLayout RefInstallLayout::Detect()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return ForProgram(error ? std::string() : self.string());
}

RefInstallLayout RefInstallLayout::ForProgram(const std::string& programPath)
{
    RefInstallLayout layout;
    layout.pluginFolder_ = ZOR_REFAPP_PLUGIN_DIR;
    if (programPath.empty())
        return layout;
    std::error_code error;
    const std::filesystem::path installed =
        (std::filesystem::path(programPath).parent_path() / ZOR_REFAPP_INSTALLED_PLUGIN_DIR).lexically_normal();
    if (std::filesystem::is_directory(installed, error)) {
        layout.installed_ = true;
        layout.pluginFolder_ = installed.string();
    }
    return layout;
}

} // namespace zorrefapp
