#include <zorcore/Dir.h>
#include <zorcore/SafeSave.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorcore {

namespace {

constexpr const char* kCreateTempFailed =
    "$$$/zorcore/files/Error/SafeSaveCreateFailed=A temporary file for \"^1\" could not be created.";
constexpr const char* kCommitFailed =
    "$$$/zorcore/files/Error/SafeSaveCommitFailed=The file \"^1\" could not be replaced.";
constexpr const char* kNotRegular =
    "$$$/zorcore/files/Error/SafeSaveNotRegular=\"^1\" is not a regular file and was not replaced.";

// Room for the dot and the ".tmp-XXXXXX" tail within a 255-byte name.
constexpr std::size_t kMaxStemBytes = 200;

// The process's file creation mask, read without changing it (umask() itself would).
mode_t CurrentUmask()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

// A replaced file keeps its permissions; a new one gets what a plain create would give it
// (mkstemp makes the temporary file private to the owner).
mode_t ModeForTarget(const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

void SyncFolder(const std::string& folder)
{
    // Best effort: the rename has happened, and a folder that cannot be synced must not
    // turn a completed save into a reported failure.
    const int fd = detail::OpenRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    detail::CloseChecked(fd);
}

std::string TempPrefix(const std::string& stemSource)
{
    // Hidden, so folder walks never pick up a save in progress. A long name is shortened
    // (at a character boundary) so the temporary name still fits the file system's limit.
    std::string stem = stemSource;
    if (stem.size() > kMaxStemBytes) {
        std::size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return '.' + stem + ".tmp-";
}

constexpr std::size_t kRandomPart = 6; // mkostemp's XXXXXX

bool IsTempName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kRandomPart || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A leftover is removed only while its lock is ours: a live save holds it to its end, and a
// save that takes it after us finds its name gone and makes another.
bool RemoveIfLeftover(int folderFD, const std::string& name)
{
    // Never opened unless a regular file: opening a device or FIFO may do something.
    struct stat first {};
    if (::fstatat(folderFD, name.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(first.st_mode))
        return false;
    const int fd = ::openat(folderFD, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() && opened.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        if (::fstatat(folderFD, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened))
            removed = ::unlinkat(folderFD, name.c_str(), 0) == 0;
    }
    ::close(fd);
    return removed;
}

std::size_t RemoveLeftoversIn(const std::string& folder, const std::string& prefix)
{
    const int folderFD = detail::OpenRetrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFD < 0)
        return 0;
    DIR* dir = ::fdopendir(::dup(folderFD));
    std::size_t removed = 0;
    if (dir) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            if (IsTempName(entry->d_name, prefix))
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        for (const std::string& name : names)
            removed += RemoveIfLeftover(folderFD, name) ? 1 : 0;
    }
    ::close(folderFD);
    return removed;
}

std::string FolderWithSlash(const File& file)
{
    std::string folder = detail::NativePath(file.Parent().FullPath());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

SafeSave::SafeSave(const File& target) : target_(target)
{
    const UString name = target_.Name();
    if (name.empty() || name == u"." || name == u"..")
        detail::ThrowFileError(kCreateTempFailed, EINVAL, target_.FullPath());
    resolved_ = FileUtils::ResolveLinks(target_);
    const std::string pattern =
        FolderWithSlash(resolved_) + TempPrefix(detail::NativePath(resolved_.Name())) + "XXXXXX";
    // A cleaner may take a fresh file's lock before this save does; then it removes the file
    // and the save starts again with another.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0)
            detail::ThrowFileError(kCreateTempFailed, errno, target_.FullPath());
        int result;
        while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        // Where the file system offers no such locks, the save goes on unlocked; no cleaner can
        // take a lock there either, so nothing is removed under it.
        struct stat opened {};
        struct stat named {};
        if (result != 0 ||
            (::fstat(fd, &opened) == 0 && ::stat(buffer.data(), &named) == 0 && SameFile(opened, named))) {
            tempFD_ = fd;
            temp_ = File(UTF8to16(buffer.data()));
            return;
        }
        ::close(fd);
    }
    detail::ThrowFileError(kCreateTempFailed, EAGAIN, target_.FullPath());
}

SafeSave::~SafeSave()
{
    if (!committed_ && !temp_.FullPath().empty())
        ::unlink(detail::NativePath(temp_.FullPath()).c_str());
    if (tempFD_ >= 0)
        ::close(tempFD_);
}

std::size_t SafeSave::RemoveLeftovers(const File& target) noexcept
{
    try {
        const File resolved = FileUtils::ResolveLinks(target);
        return RemoveLeftoversIn(FolderWithSlash(resolved), TempPrefix(detail::NativePath(resolved.Name())));
    } catch (...) {
        return 0;
    }
}

void SafeSave::Commit()
{
    if (committed_)
        return;
    detail::RunWriteFaultInjector(target_.FullPath());

    const std::string tempPath = detail::NativePath(temp_.FullPath());
    const std::string targetPath = detail::NativePath(resolved_.FullPath());
    // A folder, FIFO or device in the target's place is the user's, not ours to replace.
    if (struct stat existing {}; ::stat(targetPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        detail::ThrowFileError(kNotRegular, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, target_.FullPath());
    const int fd = detail::OpenRetrying(tempPath, O_RDWR);
    if (fd < 0)
        detail::ThrowFileError(kCommitFailed, errno, target_.FullPath());
    // Best effort: some file systems keep no permissions and refuse to change them.
    (void)::fchmod(fd, ModeForTarget(targetPath));
    // The data must be on disk before the rename makes it the target, or a crash could
    // leave an empty file in its place.
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    if (!detail::CloseChecked(fd) || !synced)
        detail::ThrowFileError(kCommitFailed, synced ? errno : syncError, target_.FullPath());
    if (::rename(tempPath.c_str(), targetPath.c_str()) != 0)
        detail::ThrowFileError(kCommitFailed, errno, target_.FullPath());
    committed_ = true;
    ::close(tempFD_); // the lock goes with the name
    tempFD_ = -1;
    SyncFolder(detail::NativePath(resolved_.Parent().FullPath()));
    RemoveLeftoversIn(FolderWithSlash(resolved_), TempPrefix(detail::NativePath(resolved_.Name())));
}

} // namespace zorcore
