#include "RefButtonFile.h"

#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/SafeSave.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zorrefapp {

using zorcontrolsurfacehost::ControlSurfaceUserButtons;

RefButtonFile::Bindings RefButtonFile::BoundOf(const ControlSurfaceUserButtons& buttons)
{
    // What the file keeps: bound buttons only, in list order.
    Bindings bound;
    for (std::uint64_t i = 0; i < buttons.Size(); ++i)
        if (!buttons[i].commandID.empty())
            bound.emplace_back(buttons[i].buttonID, buttons[i].buttonName, buttons[i].commandID);
    return bound;
}

std::string RefButtonFile::Load(RefHost& host)
{
    const zorcore::File file(zorcore::UTF8to16(path_));
    // What saves killed before their rename left beside the file (none is held by a live save).
    zorcore::SafeSave::RemoveLeftovers(file);
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            state_ = State::NoFile;
            return {};
        }
        state_ = State::NotUsed;
        return "button file " + path_ + " not used (" + std::strerror(errno) + "); it will not be written";
    }
    if (!S_ISREG(info.st_mode)) {
        state_ = State::NotUsed;
        return "button file " + path_ + " not used (it is not a regular file); it will not be written";
    }
    if (!ControlSurfaceUserButtons::ReadFileAssignments(file, kept_)) {
        state_ = State::NotUsed;
        const std::string why = ::access(path_.c_str(), R_OK) != 0 ? std::string(std::strerror(errno))
                                                                    : "it is not a button configuration file";
        return "button file " + path_ + " not used (" + why + "); it will not be written";
    }
    state_ = State::Loaded;
    written_ = BoundOf(kept_);
    writtenKnown_ = true;
    if (!host.LoadButtonFile(file))
        return "button file " + path_ + ": no connected surface has user buttons; its bindings are kept as they are";
    return {};
}

bool RefButtonFile::SaveIfChanged(const RefHost& host, std::string& message, bool atExit)
{
    if (path_.empty() || state_ == State::NotUsed)
        return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (!atExit && start < nextLook_)
        return true;
    ControlSurfaceUserButtons current;
    const bool any = host.CurrentButtons(kept_, current);
    nextLook_ = Clock::now() + 20 * (Clock::now() - start);
    if (!any)
        return true;
    // A surface that is down at a later look (its process died) keeps what was seen now, not
    // what the file had at start.
    kept_ = current;
    Bindings bound = BoundOf(current);
    if (writtenKnown_ && bound == written_)
        return true;
    try {
        current.Save(zorcore::File(zorcore::UTF8to16(path_)));
    } catch (const zorcore::Error& error) {
        message = "button file " + path_ + " not saved: " + error.what();
        return false;
    }
    written_ = std::move(bound);
    writtenKnown_ = true;
    state_ = State::Loaded;
    return true;
}

} // namespace zorrefapp
