#include "RefModuleCheck.h"

#include <mirvasdk/MIRVASDK_PluginModule.h>
#include <zorcore/Module.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zorrefapp {

std::vector<RefModuleCheck::Rejected> RefModuleCheck::Find(const std::string& folder,
                                                           const std::vector<std::string>& loadedPaths)
{
    std::vector<Rejected> rejected;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == MIRVASDK_ModuleExtension && it->is_regular_file(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        if (std::find(loadedPaths.begin(), loadedPaths.end(), file.string()) != loadedPaths.end())
            continue;
        // Mapping again is harmless: a module the registry tried is already mapped and stays so.
        std::string reason;
        if (zorcore::ModuleHandle module = zorcore::OpenModule(file.string()); !module)
            reason = "cannot be loaded: " + zorcore::LastModuleError();
        else if (!zorcore::GetFunctionPointerFromModuleImpl(module, MIRVASDK_EntryPointName))
            reason = "exports no " MIRVASDK_EntryPointName;
        else
            reason = "refused by its " MIRVASDK_EntryPointName ", or its instance or suites are incomplete";
        rejected.push_back({file.filename().string(), reason});
    }
    return rejected;
}

std::string RefModuleCheck::Describe(const std::vector<Rejected>& rejected)
{
    std::string text;
    for (const Rejected& r : rejected)
        text += (text.empty() ? "" : ", ") + r.file + " (" + r.reason + ")";
    return text;
}

} // namespace zorrefapp
