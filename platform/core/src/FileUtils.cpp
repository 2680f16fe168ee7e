#include <zorcore/Error.h>
#include <zorcore/SafeSave.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>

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

void SetWriteFaultInjector(std::function<void(const UString& path)> injector)
{
    std::lock_guard lock(InjectorMutex());
    Injector() = std::move(injector);
}

} // namespace FileUtils

} // namespace zorcore
