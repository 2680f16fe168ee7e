#include <zorcore/Error.h>
#include <zorcore/SafeSave.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorcore {

namespace {

std::mutex& InjectorMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const UString&)>& Injector()
{
    static std::function<void(const UString&)> injector;
    return injector;
}

constexpr const char* kWriteFailed = "$$$/zorcore/files/Error/WriteFailed=The file \"^1\" could not be written.";

} // namespace

namespace detail {

void RunWriteFaultInjector(const UString& path)
{
    std::function<void(const UString&)> injector;
    {
        std::lock_guard lock(InjectorMutex());
        injector = Injector();
    }
    if (!injector)
        return;
    try {
        injector(path);
    } catch (const Error&) {
        throw;
    } catch (...) {
        ThrowFileError(kWriteFailed, EIO, path);
    }
}

} // namespace detail

namespace FileUtils {

void SimpleWriteStringToFile(const UString& fullPath, const std::string& utf8)
{
    detail::RunWriteFaultInjector(fullPath);
    const int fd = detail::OpenRetrying(detail::NativePath(fullPath), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        detail::ThrowFileError(kWriteFailed, errno, fullPath);
    if (!detail::WriteAll(fd, utf8.data(), utf8.size())) {
        const int error = errno;
        detail::CloseChecked(fd);
        detail::ThrowFileError(kWriteFailed, error, fullPath);
    }
    // Some file systems report a failed write only at close.
    if (!detail::CloseChecked(fd))
        detail::ThrowFileError(kWriteFailed, errno, fullPath);
}

File ResolveLinks(const File& file)
{
    constexpr int kMaxHops = 40; // as the kernel allows
    std::string path = detail::NativePath(file.FullPath());
    for (int hop = 0; hop < kMaxHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return File(UTF8to16(path));
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0)
            detail::ThrowFileError(kWriteFailed, errno, file.FullPath());
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.empty() || next.front() != '/') {
            const auto slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = next;
    }
    detail::ThrowFileError(kWriteFailed, ELOOP, file.FullPath());
}

File KeepAside(const File& file, const std::string& tag)
{
    constexpr const char* kKeepFailed =
        "$$$/zorcore/files/Error/KeepAsideFailed=A copy of the file \"^1\" could not be kept.";
    const std::string source = detail::NativePath(file.FullPath());
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0)
        detail::ThrowFileError(kKeepFailed, errno, file.FullPath());
    if (!S_ISREG(info.st_mode))
        detail::ThrowFileError(kKeepFailed, EINVAL, file.FullPath());
    constexpr int kMaxCopies = 1000;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const std::string kept = source + "." + tag + (n == 1 ? std::string() : "-" + std::to_string(n));
        // A copy of its own, not a hard link: a later write in place must not reach it.
        const int in = detail::OpenRetrying(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (in < 0)
            detail::ThrowFileError(kKeepFailed, errno, file.FullPath());
        const int out = detail::OpenRetrying(kept, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666);
        if (out < 0) {
            const int error = errno;
            detail::CloseChecked(in);
            if (error == EEXIST)
                continue;
            detail::ThrowFileError(kKeepFailed, error, file.FullPath());
        }
        std::vector<char> buffer(64 * 1024);
        bool ok = true;
        for (;;) {
            const long long got = detail::ReadAll(in, buffer.data(), buffer.size());
            if (got < 0 || (got > 0 && !detail::WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))) {
                ok = false;
                break;
            }
            if (static_cast<std::size_t>(got) < buffer.size())
                break;
        }
        const int error = errno;
        detail::CloseChecked(in);
        ok = (::fsync(out) == 0) && ok;
        ok = detail::CloseChecked(out) && ok;
        if (!ok) {
            ::unlink(kept.c_str());
            detail::ThrowFileError(kKeepFailed, error ? error : EIO, file.FullPath());
        }
        return File(UTF8to16(kept));
    }
    detail::ThrowFileError(kKeepFailed, EEXIST, file.FullPath());
}

void SetWriteFaultInjector(std::function<void(const UString& path)> injector)
{
    std::lock_guard lock(InjectorMutex());
    Injector() = std::move(injector);
}

} // namespace FileUtils

} // namespace zorcore
