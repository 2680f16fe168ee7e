#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorrefapp {

// The command line of zorrefapp.
struct RefOptions {
    bool help = false;
    bool listDevices = false;
    bool listCommands = false;
    // A main window on the X display instead of the status line.
    bool window = false;
    // Where to write a picture of the device list editor (PNG); empty: none.
    std::string editorPicture;
    std::vector<std::string> activate;
    std::vector<std::string> deactivate;
    // Devices to run in a process of their own from now on, and back in process (stored).
    std::vector<std::string> isolate;
    std::vector<std::string> inProcess;
    // 0: run until interrupted.
    double seconds = 0;
    std::string prefsDir;
    std::string pluginsDir;
    std::optional<std::uint16_t> oscPort;
    // Ordinary channels of the session (the master comes on top).
    std::uint32_t channels = ZORREFAPP_CHANNEL_COUNT;
    // Loaded after the surfaces connect, written back at shutdown.
    std::string buttonFile;
    // device identifier -> settings text, handed to the device when it becomes active
    std::vector<std::pair<std::string, std::string>> deviceSettings;
    // button identifier -> command identifier
    std::vector<std::pair<std::string, std::string>> assignButtons;

    // False with a message for a bad command line.
    static bool Parse(int argc, const char* const* argv, RefOptions& out, std::string& error);
    static const char* Usage();
};

} // namespace zorrefapp
