#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>

#include <cstddef>
#include <functional>
#include <string>

namespace zorcore {

// Atomic replacement of a file: write the new contents to GetTempFile() (a fresh file in the
// target's folder), then Commit() flushes it to disk and renames it over the target. A safe
// save destroyed without Commit removes its temporary file and leaves the target untouched.
// Failures throw zorcore::Error; the target is then as it was. A missing target folder fails
// in the constructor. A replaced file keeps its permissions.
//
// A target that is a symbolic link (or a chain of them) stays a link: the file it ends at is
// replaced, in that file's folder. Commit never replaces what is not a regular file (a
// folder, FIFO or device): it throws instead.
//
// The temporary file is ".<name>.tmp-XXXXXX" beside the file being replaced, and a save holds
// a lock on it (flock) from its creation to the end of the save, so that a save killed before
// its commit leaves a file that RemoveLeftovers knows for one no live save holds. A
// successful commit removes such leftovers of its target.
class ZORCORE_API SafeSave {
public:
    explicit SafeSave(const File& target);
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    const File& GetTempFile() const noexcept { return temp_; }
    const File& GetTarget() const noexcept { return target_; }
    // The file that Commit replaces: the target, or the file its links end at.
    const File& GetResolvedTarget() const noexcept { return resolved_; }
    void Commit();

    // Removes the temporary files that saves of target killed before their commit left beside
    // the file it resolves to: only regular files of this user, named exactly as a save names
    // them, with a single link, that no save holds. Anything else is left alone. Best effort:
    // returns how many were removed and never throws.
    static std::size_t RemoveLeftovers(const File& target) noexcept;

private:
    File target_;
    File resolved_;
    File temp_;
    int tempFD_ = -1; // holds the lock on temp_
    bool committed_ = false;
};

namespace FileUtils {

// Writes the UTF-8 text to the file at the full path, replacing its contents (no rename:
// callers that need atomicity write to a SafeSave's temporary file). Throws on failure.
ZORCORE_API void SimpleWriteStringToFile(const UString& fullPath, const std::string& utf8);

// The file that a chain of symbolic links starting at file ends at; the file itself when it
// is no link. A link whose target does not exist resolves to that target, so that a save
// creates it there. Throws on a loop of links.
ZORCORE_API File ResolveLinks(const File& file);

// Keeps the existing regular file under a new name beside it, "<name>.<tag>", or
// "<name>.<tag>-2", "-3"... so that an earlier kept copy is never replaced. The file itself
// stays where it is; the copy is a file of its own, created exclusively.
// Returns the kept copy; throws zorcore::Error when no copy could be made.
ZORCORE_API File KeepAside(const File& file, const std::string& tag);

// Test seam: when set, called with the path before every write and every commit of the file
// layer (a commit passes its target's path); throwing from it makes that operation fail as a
// disk error would, with a zorcore::Error (an Error thrown by the injector passes unchanged).
ZORCORE_API void SetWriteFaultInjector(std::function<void(const UString& path)> injector);

} // namespace FileUtils

} // namespace zorcore
