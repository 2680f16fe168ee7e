#pragma once

#include <string>

namespace zorrefapp {

// Where the application's own files are. Installed, the sample plug-ins sit at a fixed place
// relative to the program (bin/ -> lib/<triplet>/zorcontrolsurfacehost/plugins) under whatever prefix
// it was installed to; run from the build tree, they are the build's plug-in folder.
class RefInstallLayout {
public:
    // Finds the layout of the running program.
    static RefInstallLayout Detect();
    // For a program at programPath (tests).
    static RefInstallLayout ForProgram(const std::string& programPath);

    bool Installed() const { return installed_; }
    // The folder of the sample plug-ins.
    const std::string& PluginFolder() const { return pluginFolder_; }

private:
    bool installed_ = false;
    std::string pluginFolder_;
};

} // namespace zorrefapp
