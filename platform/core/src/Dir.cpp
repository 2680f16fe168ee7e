#include <zorcore/Dir.h>

#include "FileSystemSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorcore {

namespace {

std::mutex& PrefDirMutex()
{
    static std::mutex mutex;
    return mutex;
}

UString& PrefDirOverride()
{
    static UString path;
    return path;
}

UString& ApplicationName()
{
    static UString name = u"zorcontrolsurfacehost";
    return name;
}

UString JoinPath(const UString& folder, const UString& name)
{
    UString path = folder;
    if (!path.empty() && path.back() != u'/')
        path += u'/';
    path += name;
    return path;
}

// The home folder: $HOME, else the password database's entry for this user.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return "/tmp";
}

bool IsValidUTF8(const std::string& text) { return SanitizeUTF8(text) == text; }

} // namespace

struct Dir::FileIterator::State {
    UString folder;
    std::vector<std::string> names; // UTF-8, sorted bytewise (code point order)
    std::size_t next = 0;
    bool includeHidden = false;
    std::function<bool()> cancel;
    std::string filter;

    // The next entry that passes every test, or false when the walk is over.
    bool Advance(File& out)
    {
        while (next < names.size()) {
            if (cancel && cancel())
                return false;
            const std::string& name = names[next++];
            if (!includeHidden && name[0] == '.')
                continue;
            if (name.size() < filter.size() || name.compare(name.size() - filter.size(), filter.size(), filter) != 0)
                continue;
            const UString path = JoinPath(folder, UTF8to16(name));
            struct stat info {};
            // Entries that vanished since the folder was read, or cannot be inspected, are
            // passed over; stat follows links, so links to files count as files.
            if (::stat(detail::NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            out = File(path);
            return true;
        }
        return false;
    }
};

Dir::Dir(const UString& fullPath) : path_(fullPath) {}

Dir Dir::PrefDir()
{
    UString overridePath;
    UString application;
    {
        std::lock_guard lock(PrefDirMutex());
        overridePath = PrefDirOverride();
        application = ApplicationName();
    }
    if (!overridePath.empty())
        return Dir(overridePath);
    // Only an absolute $XDG_CONFIG_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return Dir(JoinPath(UTF8to16(xdg), application));
    return Dir(JoinPath(JoinPath(UTF8to16(HomeFolder()), u".config"), application));
}

void Dir::SetPrefDirOverride(const UString& fullPath)
{
    std::lock_guard lock(PrefDirMutex());
    PrefDirOverride() = fullPath;
}

void Dir::SetApplicationName(const UString& name)
{
    std::lock_guard lock(PrefDirMutex());
    ApplicationName() = name;
}

Dir Dir::Child(const UString& name) const { return Dir(JoinPath(path_, name)); }

bool Dir::Exists() const
{
    if (path_.empty())
        return false;
    struct stat info {};
    return ::stat(detail::NativePath(path_).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Dir::Create() const
{
    static constexpr const char* kCreateFailed =
        "$$$/zorcore/files/Error/CreateFolderFailed=The folder \"^1\" could not be created.";
    if (path_.empty())
        detail::ThrowFileError(kCreateFailed, ENOENT, path_);
    const std::string native = detail::NativePath(path_);
    // Create each missing ancestor in turn, from the root down.
    std::size_t pos = 0;
    for (;;) {
        pos = native.find('/', pos + 1);
        const std::string prefix = native.substr(0, pos);
        if (!prefix.empty()) {
            if (::mkdir(prefix.c_str(), 0777) != 0) {
                const int error = errno;
                struct stat info {};
                // Someone else may create it at the same moment; a folder there is success.
                if (::stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                    detail::ThrowFileError(kCreateFailed, error == EEXIST ? ENOTDIR : error, path_);
            }
        }
        if (pos == std::string::npos)
            break;
    }
}

Dir::FileIterator Dir::BeginFiles(bool includeHidden, const std::function<bool()>& cancel, bool followLinks,
                                  const UString& filter) const
{
    // Links are always resolved to decide between file and folder, and the walk never
    // descends, so following links to folders changes nothing here.
    (void)followLinks;
    auto state = std::make_shared<FileIterator::State>();
    state->folder = path_;
    state->includeHidden = includeHidden;
    state->cancel = cancel;
    state->filter = UTF16to8(filter);

    // A folder that is missing or unreadable has no files: callers walk folders the user
    // may have removed, and an empty walk is the useful answer there.
    if (path_.empty())
        return FileIterator();
    DIR* folder = ::opendir(detail::NativePath(path_).c_str());
    if (folder == nullptr)
        return FileIterator();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr)
            break; // end, or a read error: keep what was read
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // A name that is not UTF-8 cannot be named through the UTF-16 paths of this API.
        if (!IsValidUTF8(name))
            continue;
        if (entry->d_type == DT_DIR)
            continue;
        state->names.push_back(std::move(name));
    }
    ::closedir(folder);
    std::sort(state->names.begin(), state->names.end());

    FileIterator it;
    if (state->Advance(it.current_))
        it.state_ = std::move(state);
    return it;
}

Dir::FileIterator& Dir::FileIterator::operator++()
{
    if (state_ && !state_->Advance(current_)) {
        state_.reset();
        current_ = File();
    }
    return *this;
}

} // namespace zorcore
