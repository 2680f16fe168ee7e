/*
 * Gives a test its own directory on disk: the constructor creates it, the destructor deletes it,
 * and the methods between turn names relative to it into native or UString paths and write or read
 * whole files there. They build on one stored path that is fixed at construction.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it.

#include <zorcore/Dir.h>
#include <zorcore/UString.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/zorfiles-XXXXXX";
        // mkdtemp swaps the six X characters for a unique suffix in place, so it needs the
        // string's writable buffer, and path_ is set after it succeeds.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        // A destructor must not throw, so errors land here. A directory is unlocked before the
        // increment descends into it, and symlinks are skipped because permissions set through one
        // would change its target.
        std::error_code ignored;
        // Give back any permission a test took away, so everything can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Native() const { return path_; }
    std::string Native(const std::string& name) const { return path_ + "/" + name; }
    zorcore::UString Path() const { return zorcore::UTF8to16(path_); }
    zorcore::UString Path(const std::string& name) const { return zorcore::UTF8to16(Native(name)); }
    zorcore::Dir Folder() const { return zorcore::Dir(Path()); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

} // namespace testsupport
