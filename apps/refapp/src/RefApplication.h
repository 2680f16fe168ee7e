#pragma once

#include "RefHost.h"
#include "RefOptions.h"

#include <zorcore/RefCounted.h>

#include <cstdio>
#include <string>

namespace zorrefapp {

// The reference embedding application: start-up, the main loop with its status line, and
// shutdown, in the order the host library expects.
class RefApplication {
public:
    static constexpr unsigned long kHostID = ZORREFAPP_HOST_ID;
    static constexpr const char* kOscPluginID = "zor.osc.surface";

    explicit RefApplication(const RefOptions& options, std::FILE* out = stdout);
    // Returns the process exit code.
    int Run();

private:
    void ResolveFolders();
    void OnActivePluginsChanged(const RefHost::PluginList& active);
    bool ApplyActivationOptions();
    void ListDevices() const;
    // Names where the OSC surface listens, from its settings.
    void PrintOscListening() const;
    bool WriteEditorPicture() const;
    void RunLoop();
    std::string StatusLine() const;
    void PrintFinalState() const;
    void Shutdown();

    RefOptions options_;
    std::FILE* out_;
    zorcore::UString pluginFolder_;
    zorcore::RefPtr<RefHost> host_;
    // Settings text for the OSC surface on the first start, handed over before it connects.
    std::string firstRunOscSettings_;
};

} // namespace zorrefapp
