#include "OscUdpEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorosc {

OscUdpEndpoint::~OscUdpEndpoint()
{
    Close();
}

bool OscUdpEndpoint::Open(std::uint16_t port)
{
    Close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(mutex_);
    fd_ = fd;
    return true;
}

void OscUdpEndpoint::Close()
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool OscUdpEndpoint::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

std::uint16_t OscUdpEndpoint::LocalPort() const
{
    std::lock_guard lock(mutex_);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::size_t OscUdpEndpoint::Receive(void* buffer, std::size_t capacity, int timeoutMs, OscPeer& from)
{
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = fd_;
    }
    if (fd < 0)
        return 0;
    pollfd waiter{fd, POLLIN, 0};
    if (::poll(&waiter, 1, timeoutMs) <= 0 || !(waiter.revents & POLLIN))
        return 0;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // MSG_TRUNC reports the datagram's real length, so an oversized one is recognised.
    const ssize_t n = ::recvfrom(fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (n <= 0 || peer.sin_family != AF_INET)
        return 0;
    from.address = ntohl(peer.sin_addr.s_addr);
    from.port = ntohs(peer.sin_port);
    return static_cast<std::size_t>(n);
}

void OscUdpEndpoint::Send(const OscPeer& to, const void* data, std::size_t size)
{
    // Loopback only, whatever the peer claims to be.
    if (!to.Valid() || (to.address >> 24) != 127)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(to.port);
    address.sin_addr.s_addr = htonl(to.address);
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        (void)::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                       sizeof address);
}

} // namespace zorosc
