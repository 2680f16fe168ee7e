#include <zorcore/PlatformByteStream.h>

#include "FileSystemSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorcore {

namespace {

constexpr const char* kOpenFailed = "$$$/zorcore/files/Error/OpenFailed=The file \"^1\" could not be opened.";
constexpr const char* kReadFailed = "$$$/zorcore/files/Error/ReadFailed=The file \"^1\" could not be read.";
constexpr const char* kWriteFailed = "$$$/zorcore/files/Error/WriteFailed=The file \"^1\" could not be written.";

// A byte stream over one open descriptor, closed with the stream.
class FileByteStream final : public IPlatformByteStream {
public:
    FileByteStream(UString path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~FileByteStream() override { detail::CloseChecked(fd_); }
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    std::uint64_t Length() const override
    {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            detail::ThrowFileError(kReadFailed, errno, path_);
        return static_cast<std::uint64_t>(info.st_size);
    }

    void ReadBlock(void* buffer, std::uint64_t count) override
    {
        if (count == 0)
            return;
        const long long got = detail::ReadAll(fd_, buffer, static_cast<std::size_t>(count));
        if (got < 0)
            detail::ThrowFileError(kReadFailed, errno, path_);
        if (static_cast<std::uint64_t>(got) != count)
            detail::ThrowFileError(kReadFailed, 0, path_); // the file ended first
    }

    void WriteBlock(const void* buffer, std::uint64_t count) override
    {
        detail::RunWriteFaultInjector(path_);
        if (!detail::WriteAll(fd_, buffer, static_cast<std::size_t>(count)))
            detail::ThrowFileError(kWriteFailed, errno, path_);
    }

private:
    UString path_;
    int fd_;
};

} // namespace

IPlatformByteStream::~IPlatformByteStream() = default;

std::unique_ptr<IPlatformByteStream> IPlatformByteStream::Open(const File& file, std::uint32_t flags)
{
    const bool read = (flags & kRead) != 0;
    const bool write = (flags & kWrite) != 0;
    if ((!read && !write) || (flags & ~std::uint32_t(kRead | kWrite)) != 0)
        detail::ThrowFileError(kOpenFailed, EINVAL, file.FullPath());
    // Writing starts a fresh file; reading and writing together keeps the contents.
    // Non-blocking, so that a FIFO in the file's place cannot stall the caller; only regular
    // files are read, so the flag changes nothing for what is then read.
    const int mode = read && write ? (O_RDWR | O_CREAT) : write ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY | O_NONBLOCK;
    const int fd = detail::OpenRetrying(detail::NativePath(file.FullPath()), mode | O_CLOEXEC, 0666);
    if (fd < 0)
        detail::ThrowFileError(kOpenFailed, errno, file.FullPath());
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || (!write && !S_ISREG(info.st_mode))) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : !S_ISREG(info.st_mode) ? EINVAL : errno;
        detail::CloseChecked(fd);
        detail::ThrowFileError(kOpenFailed, error, file.FullPath());
    }
    return std::make_unique<FileByteStream>(file.FullPath(), fd);
}

} // namespace zorcore
