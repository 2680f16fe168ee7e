#include <zorcore/Dir.h>

#include "FileSystemSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zorcore {

namespace {

namespace fs = std::filesystem;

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
            // Entries that vanished since the folder was read, or cannot be inspected, are
            // passed over; the test follows links, so links to files count as files.
            std::error_code error;
            if (!fs::is_regular_file(fs::path(detail::NativePath(path)), error))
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
    std::error_code error;
    return fs::is_directory(fs::path(detail::NativePath(path_)), error);
}

void Dir::Create() const
{
    static constexpr const char* kCreateFailed =
        "$$$/zorcore/files/Error/CreateFolderFailed=The folder \"^1\" could not be created.";
    if (path_.empty())
        detail::ThrowFileError(kCreateFailed, ENOENT, path_);
    // Every missing ancestor too. Someone else creating a folder at the same moment is
    // success; anything but a folder in the way is not.
    std::error_code error;
    fs::create_directories(fs::path(detail::NativePath(path_)), error);
    if (error) {
        const int code = error.value() == EEXIST ? ENOTDIR : error.value();
        detail::ThrowFileError(kCreateFailed, code, path_);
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
    std::error_code error;
    fs::directory_iterator entries(fs::path(detail::NativePath(path_)), error);
    if (error)
        return FileIterator();
    // A read error ends the listing: keep what was read.
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        std::string name = entries->path().filename().native();
        // A name that is not UTF-8 cannot be named through the UTF-16 paths of this API.
        if (!IsValidUTF8(name))
            continue;
        // The entry's own type, known from the listing without a look at the disk.
        std::error_code typeError;
        if (entries->symlink_status(typeError).type() == fs::file_type::directory)
            continue;
        state->names.push_back(std::move(name));
    }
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
