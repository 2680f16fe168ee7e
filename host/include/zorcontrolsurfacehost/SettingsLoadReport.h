#pragma once

#include <zorcore/UString.h>

#include <string>
#include <vector>

namespace zorcontrolsurfacehost {

// What LoadSettings found in the settings file and what the registry does about it, so that
// the application can tell the user. Nothing the user saved is destroyed because it could
// not be read: an unreadable file is never replaced, a damaged one is kept aside first.
struct SettingsLoadReport {
    enum class State {
        NotLoaded,      // LoadSettings has not run
        NoFile,         // nothing to read (first start)
        Read,           // read and used
        Unreadable,     // could not be opened (for example no permission): forgotten, never replaced
        Damaged,        // not a settings file this version reads: forgotten; kept aside before a save
        NotRegularFile, // a folder, FIFO or device in its place: forgotten, never replaced
    };

    State state = State::NotLoaded;
    // The settings file, as the registry names it (a link is not resolved here).
    zorcore::UString file;
    // What was wrong, in words; empty for Read and NoFile.
    std::string reason;
    // Where the damaged original was kept, once a save replaced it; empty until then.
    zorcore::UString keptCopy;
    // Another process holds the settings folder: this one reads but never saves.
    bool lockedByAnotherProcess = false;
    // Stored active devices for which the plug-in folder has no module.
    std::vector<zorcore::UString> missingActivePluginIDs;

    // Whether saving would be refused (see SaveSettings).
    bool SaveRefused() const
    {
        return lockedByAnotherProcess || state == State::Unreadable || state == State::NotRegularFile;
    }
};

} // namespace zorcontrolsurfacehost
