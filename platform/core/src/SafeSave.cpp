#include <zorcore/Dir.h>
#include <zorcore/SafeSave.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

// Temporary files of an interrupted save older than this are removed by the next commit.
constexpr auto kLeftoverAge = std::chrono::minutes(1);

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

// Best effort: a leftover that cannot be removed costs only space.
void RemoveLeftovers(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const auto cutoff = std::chrono::system_clock::now() - kLeftoverAge;
    constexpr std::size_t kRandomPart = 6; // mkostemp's XXXXXX
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kRandomPart || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (std::chrono::system_clock::from_time_t(info.st_mtime) < cutoff)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

} // namespace

SafeSave::SafeSave(const File& target) : target_(target)
{
    const UString name = target_.Name();
    if (name.empty() || name == u"." || name == u"..")
        detail::ThrowFileError(kCreateTempFailed, EINVAL, target_.FullPath());
    resolved_ = FileUtils::ResolveLinks(target_);
    std::string native = detail::NativePath(resolved_.Parent().FullPath());
    if (native.back() != '/')
        native += '/';
    native += TempPrefix(detail::NativePath(resolved_.Name())) + "XXXXXX";
    std::vector<char> buffer(native.begin(), native.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        detail::ThrowFileError(kCreateTempFailed, errno, target_.FullPath());
    detail::CloseChecked(fd);
    temp_ = File(UTF8to16(buffer.data()));
}

SafeSave::~SafeSave()
{
    if (!committed_ && !temp_.FullPath().empty())
        ::unlink(detail::NativePath(temp_.FullPath()).c_str());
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
    std::string folder = detail::NativePath(resolved_.Parent().FullPath());
    SyncFolder(folder);
    if (folder.back() != '/')
        folder += '/';
    RemoveLeftovers(folder, TempPrefix(detail::NativePath(resolved_.Name())));
}

} // namespace zorcore
