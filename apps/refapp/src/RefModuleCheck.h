#pragma once

#include <string>
#include <vector>

namespace zorrefapp {

// Why modules of the plug-in folder are not among the registry's plug-ins, for the user's
// messages: the registry drops a module it cannot load without saying why.
class RefModuleCheck {
public:
    struct Rejected {
        std::string file; // the module's file name
        std::string reason;
    };

    // The *.mcsrf files of folder whose full paths are not in loadedPaths, each with the
    // first thing wrong with it that can be seen from outside.
    static std::vector<Rejected> Find(const std::string& folder, const std::vector<std::string>& loadedPaths);
    // "a.mcsrf (reason), b.mcsrf (reason)"; empty when there are none.
    static std::string Describe(const std::vector<Rejected>& rejected);
};

} // namespace zorrefapp
