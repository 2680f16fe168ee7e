#pragma once

#include "BridgeChannel.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <string>

namespace zorcontrolsurfacehost {

// The bridge process's side: loads one module with the ordinary load sequence, publishes
// stand-ins of the host suites (and its own string suite) to it, and serves the host's calls
// by calling the plug-in. Ends the process when the host goes away.
class BridgeServer {
public:
    BridgeServer(int fd, std::string modulePath);
    // Serves until the host closes the channel; does not return.
    [[noreturn]] void Run();

    BridgeChannel& Channel() { return channel_; }

    // How long a settings dialog that cannot be shown waits for input before it is cancelled.
    static constexpr std::uint32_t kHeadlessDialogMs = 50;

private:
    void Serve(std::uint32_t op, WireReader& in, WireWriter& out);
    void ServeTick(std::uint32_t op, WireReader& in, WireWriter& out);
    void ServeModuleCall(std::uint32_t op, WireReader& in, WireWriter& out);
    void PublishHostSuites();
    bool RunSettingsDialog();

    std::string modulePath_;
    BridgeChannel channel_;
    ControlSurfacePluginPtr plugin_;
};

} // namespace zorcontrolsurfacehost
