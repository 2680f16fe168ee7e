#pragma once

// A fresh folder in the temporary folder ($TMPDIR, else /tmp), removed with everything in it
// when the object goes: at the end of a test, also a failed one, or at the program's normal
// exit for a static one. Only the process that made it removes it, so a forked child that
// exits leaves it to its parent. A program killed outright (or crashed) cannot remove its own:
// the name carries the maker's process id, and the next one made with the same prefix removes
// those whose maker is gone. Header-only: tests, benchmarks and fuzz targets share it.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace zortest {

class ScratchFolder {
public:
    // "<prefix>-p<pid>-XXXXXX" in base (empty: the temporary folder); Made() is false (and
    // Path() empty) when it could not be made.
    explicit ScratchFolder(const std::string& prefix, std::filesystem::path base = {})
    {
        std::error_code error;
        if (base.empty())
            base = std::filesystem::temp_directory_path(error);
        if (error || base.empty())
            base = "/tmp";
        RemoveOrphans(base, prefix);
        std::string pattern = (base / (prefix + "-p" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            owner_ = ::getpid();
        }
    }
    ~ScratchFolder() { Remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // A folder inside (with any missing parents), e.g. "plugins" or "prefs/ControlSurface".
    std::filesystem::path MakeFolder(const std::string& name) const
    {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }
    // Writes the bytes as they are into a file inside (its folder must be there), replacing it.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
        return path_ / name;
    }
    // A file's bytes; empty when it is not there.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names directly inside, sorted: what a save left beside its file.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto it = std::filesystem::directory_iterator(path_, ignored);
             it != std::filesystem::directory_iterator(); it.increment(ignored))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Removes it now (nothing when it is gone already or belongs to another process).
    void Remove() noexcept
    {
        if (path_.empty() || owner_ != ::getpid())
            return;
        std::error_code ignored;
        // Give back any permission a test took away, so that everything can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
    }

private:
    // Folders "<prefix>-p<pid>-XXXXXX" of this user whose process no longer exists; a pid in use
    // again, or one that cannot be asked about, keeps its folder.
    static void RemoveOrphans(const std::filesystem::path& base, const std::string& prefix) noexcept
    {
        const std::string head = prefix + "-p";
        std::error_code ignored;
        for (auto it = std::filesystem::directory_iterator(base, ignored);
             it != std::filesystem::directory_iterator(); it.increment(ignored)) {
            const std::string name = it->path().filename().string();
            if (name.compare(0, head.size(), head) != 0)
                continue;
            const std::size_t dash = name.find('-', head.size());
            if (dash == std::string::npos || dash == head.size() || name.size() != dash + 7 ||
                name.find_first_not_of("0123456789", head.size()) != dash)
                continue;
            const long pid = std::strtol(name.c_str() + head.size(), nullptr, 10);
            if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                continue;
            struct stat info {};
            if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
                continue;
            ScratchFolder orphan;
            orphan.path_ = it->path();
            orphan.owner_ = ::getpid();
            orphan.Remove();
        }
    }
    ScratchFolder() = default;

    std::filesystem::path path_;
    pid_t owner_ = -1;
};

// Where a test writes what a person may want to look at (pictures): the folder that the
// environment variable names, kept; without it a scratch folder, removed as above.
class OutputFolder {
public:
    OutputFolder(const char* variable, const std::string& prefix) : scratch_(prefix)
    {
        const char* named = std::getenv(variable);
        path_ = named != nullptr && *named != '\0' ? std::filesystem::path(named) : scratch_.Path();
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    ScratchFolder scratch_;
    std::filesystem::path path_;
};

} // namespace zortest
