#pragma once

#include "MidiMapFile.h"

#include <string>
#include <vector>

namespace zormidisurface {

// The controller maps on this machine: the ones shipped in the plug-in's data folder and the
// user's own in their configuration folder, each a "<name>.xml". A user's map of the same
// name as a shipped one is the one used. Nothing here ever writes a map.
class MidiMapLibrary {
public:
    struct Entry {
        std::string name;  // the file name without .xml
        std::string title; // the map's own name, else the file name
        std::string path;
        bool user = false;
    };

    MidiMapLibrary(std::string dataFolder, std::string userFolder);

    // The plug-in's data folder (beside the module) and the user's folder
    // ($XDG_CONFIG_HOME/zormidisurface/maps, else ~/.config/zormidisurface/maps).
    static MidiMapLibrary Default();
    static std::string DefaultUserFolder();

    std::vector<Entry> List() const;
    // The map of that name; false with "map \"name\" (path): reason" when it is missing or damaged.
    bool Load(const std::string& name, MidiMapFile& out, std::string& why) const;

    const std::string& DataFolder() const { return dataFolder_; }
    const std::string& UserFolder() const { return userFolder_; }

private:
    std::string dataFolder_;
    std::string userFolder_;
};

} // namespace zormidisurface
