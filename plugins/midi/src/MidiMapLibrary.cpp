#include "MidiMapLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zormidisurface {

namespace fs = std::filesystem;

namespace {

bool UsableName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

void Scan(const std::string& folder, bool user, std::vector<MidiMapLibrary::Entry>& out)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        const std::string name = path.stem().string();
        if (path.extension() != ".xml" || !UsableName(name) || !it->is_regular_file(error))
            continue;
        MidiMapLibrary::Entry entry{name, name, path.string(), user};
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.name == name; });
        if (same != out.end())
            *same = entry; // the user's wins
        else
            out.push_back(entry);
    }
}

} // namespace

MidiMapLibrary::MidiMapLibrary(std::string dataFolder, std::string userFolder)
    : dataFolder_(std::move(dataFolder)), userFolder_(std::move(userFolder))
{
}

std::string MidiMapLibrary::DefaultUserFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return (fs::path(xdg) / "zormidisurface" / "maps").string();
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return (fs::path(home) / ".config" / "zormidisurface" / "maps").string();
    return {};
}

MidiMapLibrary MidiMapLibrary::Default()
{
    std::string data;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&MidiMapLibrary::DefaultUserFolder), &info) && info.dli_fname)
        data = (fs::path(info.dli_fname).parent_path() / "midi-maps").string();
    return MidiMapLibrary(data, DefaultUserFolder());
}

std::vector<MidiMapLibrary::Entry> MidiMapLibrary::List() const
{
    std::vector<Entry> entries;
    Scan(dataFolder_, false, entries);
    Scan(userFolder_, true, entries);
    for (Entry& entry : entries) {
        MidiMapFile map;
        std::string why;
        if (MidiMapFile::Load(entry.path, map, why) && !map.name.empty())
            entry.title = map.name;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool MidiMapLibrary::Load(const std::string& name, MidiMapFile& out, std::string& why) const
{
    if (!UsableName(name)) {
        why = "map \"" + name + "\": not a map name";
        return false;
    }
    for (const std::string& folder : {userFolder_, dataFolder_}) {
        if (folder.empty())
            continue;
        const fs::path path = fs::path(folder) / (name + ".xml");
        std::error_code error;
        if (!fs::exists(path, error))
            continue;
        std::string reason;
        if (!MidiMapFile::Load(path.string(), out, reason)) {
            why = "map \"" + name + "\" (" + path.string() + "): " + reason;
            return false;
        }
        return true;
    }
    why = "map \"" + name + "\": no such map";
    return false;
}

} // namespace zormidisurface
