#pragma once

#include "RefHost.h"

#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace zorrefapp {

// The user-button file given with --button-file: read at start, written back when the
// bindings change and at exit. A file that exists but cannot be read as a button file is
// never written; bindings of buttons that no connected surface has are kept.
class RefButtonFile {
public:
    explicit RefButtonFile(std::string path) : path_(std::move(path)) {}

    // Reads the file and puts its bindings onto the connected surfaces. Returns a line to
    // tell the user, empty when all is well.
    std::string Load(RefHost& host);
    // Writes the bindings when they differ from what the file holds. False with a line to
    // tell the user when the file could not be written; true otherwise (also when nothing
    // was to be written, or the file is not ours to write). Between exits (atExit false) the
    // surfaces are asked at most as often as keeps that asking under a twentieth of the time:
    // a device with very many buttons costs three calls each.
    bool SaveIfChanged(const RefHost& host, std::string& message, bool atExit = true);

private:
    enum class State { NoFile, Loaded, NotUsed };
    using Bindings = std::vector<std::tuple<zorcore::UString, zorcore::UString, zorcore::UString>>;
    static Bindings BoundOf(const zorcontrolsurfacehost::ControlSurfaceUserButtons& buttons);

    std::string path_;
    State state_ = State::NoFile;
    zorcontrolsurfacehost::ControlSurfaceUserButtons kept_;
    Bindings written_;
    bool writtenKnown_ = false;
    std::chrono::steady_clock::time_point nextLook_{};
};

} // namespace zorrefapp
