#pragma once

// A file descriptor closed when its owner goes; not installed.

#include <unistd.h>

namespace zorcore::detail {

class UniqueFd {
public:
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace zorcore::detail
