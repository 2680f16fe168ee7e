#pragma once

#include "PluginImplementation.h"

#include <zorcore/Module.h>

namespace zorcontrolsurfacehost {

// A plug-in module mapped into this process: its entry function, instance and suites are
// called directly.
class InProcessPlugin final : public PluginImplementation {
public:
    explicit InProcessPlugin(const zorcore::UString& path);
    ~InProcessPlugin() override;

    InProcessPlugin(const InProcessPlugin&) = delete;
    InProcessPlugin& operator=(const InProcessPlugin&) = delete;

    // Maps the module, runs its entry function, makes the instance and acquires the suites.
    bool Load(unsigned long hostID, std::string& whyNot) override;
    // Releases the suites, deletes the instance and shuts the module down; the module stays
    // mapped for the next Load.
    std::string Unload() override;
    // Set from the moment a load finds the module mapped until the next Unload, also when the
    // load fails after that.
    zorcore::ModuleHandle GetOSModule() const { return module_; }

    zorcore::UString GetPluginID() const override;
    zorcore::UString GetPluginDisplayString() const override;
    zorcore::UString GetSettings() const override;
    void SetSettings(const zorcore::UString& settings) override;
    // A plug-in in this process keeps its own settings: the host holds none for it.
    zorcore::UString KeptSettings() const override { return {}; }
    zorcore::UString GetStatusText() const override;
    bool HasSettingsDialog() const override;
    bool RunSettingsDialog(void* parentWindow) override;
    void Suspend() override;
    void Resume() override;
    MIRVASDK_ControlSurface* Connect(MIRVASDK_ControlSurfaceHost* host) override;
    void Disconnect() override;

private:
    bool RunLoadSequence(unsigned long hostID, std::string& whyNot);
    // Undoes what RunLoadSequence did after the instance was made.
    bool FailAfterInstance(std::string& whyNot, std::string reason);
    void AcquireSuites();
    // As the module's contract has it: only the two suites Unload is documented to give back.
    void ReleaseSuites();
    // Balances every acquisition, for a load that failed half-way.
    void ReleaseAllSuites();
    void ForgetSuites();
    bool HasMandatoryEntries() const;
    void DeleteInstanceIfAny();
    void AbandonFailedLoad() noexcept;
    // An entry that returns a string through an out handle; empty when absent or failing.
    template <typename Suite>
    using StringEntry = MIRVASDK_Result (*Suite::*)(MIRVASDK_ControlSurfacePluginInstance*, MIRVASDK_String*);
    template <typename Suite>
    zorcore::UString CallStringEntry(const Suite* suite, StringEntry<Suite> entry) const;

    zorcore::UString path_;
    zorcore::ModuleHandle module_ = nullptr;
    MIRVASDK_ControlSurfacePluginFuncs funcs_{};
    bool loaded_ = false;
    const MIRVASDK_ControlSurfacePluginSuite1* pluginSuite_ = nullptr;
    MIRVASDK_ControlSurfacePluginInstance* instance_ = nullptr;
    PKSuiteList* suiteList_ = nullptr;
    // The module as first mapped and its entry function; kept by Unload, which only forgets
    // module_.
    zorcore::ModuleHandle mappedModule_ = nullptr;
    void* mappedEntryPoint_ = nullptr;
};

} // namespace zorcontrolsurfacehost
