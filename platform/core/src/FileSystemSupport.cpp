#include "FileSystemSupport.h"

#include <zorcore/Error.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zorcore::detail {

void ThrowFileError(const char* messageKey, int errorNumber, const UString& path)
{
    ThrowError(1, messageKey, errorNumber, 0, false, path);
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO; // a write that makes no progress would loop forever
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

long long ReadAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

int OpenRetrying(const std::string& path, int flags, unsigned mode)
{
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

bool CloseChecked(int fd)
{
    // Linux releases the descriptor even when close reports EINTR; retrying could close
    // a descriptor another thread just opened.
    return ::close(fd) == 0 || errno == EINTR;
}

} // namespace zorcore::detail
