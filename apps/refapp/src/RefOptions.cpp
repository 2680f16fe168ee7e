#include "RefOptions.h"

#include <utf8.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zorrefapp {

const char* RefOptions::Usage()
{
    return "usage: zorrefapp [options]\n"
           "  --list-devices          list the known control surfaces and exit (with --seconds N:\n"
           "                          after running N seconds, with what each device says)\n"
           "  --list-commands         list the commands a user button can run and exit\n"
           "  --editor-picture FILE   write the device list editor, as it opens, to FILE (PNG) and exit\n"
           "  --activate ID           make the device with this identifier active\n"
           "  --deactivate ID         make it inactive\n"
           "  --isolate ID            run that device in a process of its own (kept in its settings):\n"
           "                          its crash stops only the device, which is restarted\n"
           "  --in-process ID         run that device inside zorrefapp again (the default)\n"
           "  --seconds N             run for N seconds, then shut down (default: until Ctrl-C)\n"
           "  --prefs DIR             preferences folder (default: $XDG_CONFIG_HOME/zorrefapp,\n"
           "                          else a folder in the build tree; installed: ~/.config/zorrefapp)\n"
           "  --plugins DIR           plug-in folder (default: the built plug-ins; installed: the\n"
           "                          installed ones, lib/<triplet>/zorcontrolsurfacehost/plugins)\n"
           "  --channels N            the session's mixer channels besides the master, 1 to 1024\n"
           "                          (default 8; the first eight are named, then \"Track 9\"...)\n"
           "  --osc-port N            UDP port of the OSC surface on its first start (default 3819;\n"
           "                          auto: any free port, printed when the surface listens)\n"
           "  --assign-button B=CMD   bind user button B (e.g. button1) of the connected surfaces\n"
           "                          to the command CMD (e.g. transport.gotoStart; see --list-commands)\n"
           "  --button-file FILE      user-button bindings to load at start and save at exit\n"
           "  --device-settings ID=TEXT  settings text for the device ID (replaces its stored\n"
           "                          settings; ';' separates entries where the device allows)\n"
           "  --window                show the session in a window on the X display ($DISPLAY),\n"
           "                          with the device list editor behind \"Control Surfaces...\"\n"
           "  --help                  this text\n"
           "Settings are saved soon after they change and at exit. A second zorrefapp on the same\n"
           "preferences folder runs but saves no settings; asked to change them (--activate,\n"
           "--deactivate, --isolate, --in-process, --device-settings, --assign-button) it refuses\n"
           "before it starts, changing nothing. Exit codes: 0 done, 2 bad command line, unknown\n"
           "device, device settings that could not be applied, a change refused to a second\n"
           "zorrefapp or no X display for --window, 3 settings or button file could not be saved.\n";
}

bool RefOptions::Parse(int argc, const char* const* argv, RefOptions& out, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--list-devices") {
            out.listDevices = true;
        } else if (arg == "--list-commands") {
            out.listCommands = true;
        } else if (arg == "--window") {
            out.window = true;
        } else if (arg == "--editor-picture") {
            if (!value(out.editorPicture))
                return false;
        } else if (arg == "--activate" || arg == "--deactivate") {
            if (!value(text))
                return false;
            (arg == "--activate" ? out.activate : out.deactivate).push_back(text);
        } else if (arg == "--isolate" || arg == "--in-process") {
            if (!value(text))
                return false;
            (arg == "--isolate" ? out.isolate : out.inProcess).push_back(text);
        } else if (arg == "--seconds") {
            if (!value(text))
                return false;
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e7) {
                error = "--seconds wants a number of seconds";
                return false;
            }
            out.seconds = seconds;
        } else if (arg == "--prefs") {
            if (!value(out.prefsDir))
                return false;
        } else if (arg == "--plugins") {
            if (!value(out.pluginsDir))
                return false;
        } else if (arg == "--osc-port") {
            if (!value(text))
                return false;
            unsigned port = 0; // "auto": any free port, told on the output
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (text != "auto" && (ec != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535)) {
                error = "--osc-port wants a port from 1 to 65535, or auto";
                return false;
            }
            out.oscPort = static_cast<std::uint16_t>(port);
        } else if (arg == "--channels") {
            if (!value(text))
                return false;
            unsigned count = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
            if (ec != std::errc() || end != text.data() + text.size() || count == 0 ||
                count > ZORREFAPP_MAX_CHANNEL_COUNT) {
                error = "--channels wants a number of channels from 1 to " + std::to_string(ZORREFAPP_MAX_CHANNEL_COUNT);
                return false;
            }
            out.channels = count;
        } else if (arg == "--button-file") {
            if (!value(out.buttonFile))
                return false;
        } else if (arg == "--device-settings") {
            if (!value(text))
                return false;
            const std::size_t eq = text.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--device-settings wants ID=TEXT";
                return false;
            }
            out.deviceSettings.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else if (arg == "--assign-button") {
            if (!value(text))
                return false;
            const std::size_t eq = text.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
                error = "--assign-button wants BUTTON=COMMAND";
                return false;
            }
            out.assignButtons.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Paths become UTF-16 inside the library; bytes that are not UTF-8 would silently turn
    // into another path.
    const std::pair<const char*, const std::string*> paths[] = {{"--prefs", &out.prefsDir},
                                                                {"--plugins", &out.pluginsDir},
                                                                {"--button-file", &out.buttonFile},
                                                                {"--editor-picture", &out.editorPicture}};
    for (const auto& [option, path] : paths) {
        if (!utf8::is_valid(path->begin(), path->end())) {
            error = std::string(option) + " wants a path that is valid UTF-8";
            return false;
        }
    }
    return true;
}

} // namespace zorrefapp
