#pragma once

#include "RefButtonFile.h"
#include "RefHost.h"
#include "RefOptions.h"

#include <zorcore/RefCounted.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
    // The options that change what is stored, as given; empty when there are none.
    std::string StoredChangesAsked() const;
    void ListDevices() const;
    bool WriteEditorPicture() const;
    void RunLoop();
    std::string StatusLine() const;
    void PrintFinalState() const;
    // Saves what changed; at exit, failures count for the exit code. Returns false when
    // something could not be saved.
    bool SaveChanges(bool atExit);
    bool Shutdown();
    void Notice(const std::string& text) const;
    void ReportSettingsLoad() const;
    void ReportPluginProblems() const;
    // Why an active device is not connected; empty when it is.
    std::string ProblemOf(const zorcontrolsurfacehost::ControlSurfacePluginPtr& plugin) const;
    std::string NotConnectedSummary() const;
    // Writes to the output; a closed terminal or pipe ends the run as Ctrl-C would.
    void Print(const char* text);

    RefOptions options_;
    std::FILE* out_;
    zorcore::UString pluginFolder_;
    zorcore::RefPtr<RefHost> host_;
    // Settings text for the OSC surface on the first start, handed over before it connects.
    std::string firstRunOscSettings_;
    // Devices in their own process that were said to be stopped, until they are back.
    std::set<std::string> stoppedShown_;
    // --device-settings not yet handed to their device (it was not active yet).
    std::vector<std::pair<std::string, std::string>> pendingDeviceSettings_;
    std::optional<RefButtonFile> buttonFile_;
    bool outputClosed_ = false;
    bool settingsFailureShown_ = false;
    bool buttonFailureShown_ = false;
    bool keptCopyShown_ = false;
};

} // namespace zorrefapp
