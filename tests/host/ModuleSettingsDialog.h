#pragma once

// A built surface module loaded for its settings dialog, which is run with a scripted person
// over the headless toolkit: what the module's own entry does on the application's toolkit.
// Unloaded at the end, also when a test fails half-way.

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorcore/UString.h>
#include <zorui/testing/TestDriver.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace hosttest {

class ModuleSettingsDialog {
public:
    // module: a file in the build's plug-in folder (ZOR_PLUGIN_DIR).
    explicit ModuleSettingsDialog(const std::string& module)
    {
        BindRecordingBroker();
        if (const char* plugins = std::getenv("ZOR_PLUGIN_DIR"))
            plugin.reset(new zorcontrolsurfacehost::ControlSurfacePlugin(U(std::filesystem::path(plugins) / module)));
    }
    ModuleSettingsDialog(const ModuleSettingsDialog&) = delete;
    ModuleSettingsDialog& operator=(const ModuleSettingsDialog&) = delete;
    ~ModuleSettingsDialog()
    {
        if (plugin)
            plugin->Unload();
    }

    // Loaded, with a settings dialog, and given the settings text.
    ::testing::AssertionResult Load(const char* settings)
    {
        if (!plugin)
            return ::testing::AssertionFailure() << "ZOR_PLUGIN_DIR is not set";
        if (!plugin->Load(1))
            return ::testing::AssertionFailure() << plugin->GetLoadError();
        if (!plugin->HasSettingsDialog())
            return ::testing::AssertionFailure() << "no settings dialog";
        plugin->SetSettings(U(settings));
        driver = std::make_unique<zorui::TestDriver>(5000);
        return ::testing::AssertionSuccess();
    }
    // The dialog, answered by the script; true when it changed the settings.
    bool Run(zorui::TestDriver::Script script)
    {
        driver->OnNextModal(std::move(script));
        return plugin->RunSettingsDialog(nullptr);
    }
    std::string Settings() const { return zorcore::UTF16to8(plugin->GetSettings()); }

    zorcontrolsurfacehost::ControlSurfacePluginPtr plugin;
    std::unique_ptr<zorui::TestDriver> driver; // made once loaded
};

} // namespace hosttest
