#include "OscUdpEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorosc {

OscUdpEndpoint::OscUdpEndpoint()
{
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

OscUdpEndpoint::~OscUdpEndpoint()
{
    Close();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool OscUdpEndpoint::Open(const std::string& address, std::uint16_t port, std::string* error)
{
    Close();
    OscPeer local;
    if (!OscPeer::ParseAddress(address, local.address)) {
        if (error)
            *error = "not an IP address";
        return false;
    }
    const bool ipv6 = !local.IsIPv4();
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    int bound;
    if (ipv6) {
        // The any-address serves IPv4 clients as well (as mapped addresses).
        const int v6only = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        std::memcpy(a.sin6_addr.s6_addr, local.address.data(), 16);
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(local.IPv4());
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    if (bound != 0) {
        if (error)
            *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::lock_guard lock(mutex_);
    fd_ = fd;
    ipv6_ = ipv6;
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
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

OscUdpEndpoint::WaitResult OscUdpEndpoint::Wait(int timeoutMs)
{
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = fd_;
    }
    // Without a wake-up descriptor Stop could not reach a thread blocked for good.
    if (wakeFd_ < 0 && (timeoutMs < 0 || timeoutMs > 100))
        timeoutMs = 100;
    pollfd waiters[2] = {{wakeFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    const int n = ::poll(waiters, fd >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0)
        return WaitResult::TimedOut;
    if (waiters[0].revents & POLLIN) {
        std::uint64_t count = 0;
        (void)::read(wakeFd_, &count, sizeof count);
        return WaitResult::Woken;
    }
    return (waiters[1].revents & POLLIN) ? WaitResult::Readable : WaitResult::TimedOut;
}

void OscUdpEndpoint::Wake()
{
    const std::uint64_t one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
}

std::size_t OscUdpEndpoint::Receive(void* buffer, std::size_t capacity, OscPeer& from)
{
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = fd_;
    }
    if (fd < 0)
        return 0;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // MSG_TRUNC reports the datagram's real length, so an oversized one is recognised.
    const ssize_t n = ::recvfrom(fd, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer),
                                 &peerLength);
    if (n <= 0)
        return 0;
    if (peer.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&peer);
        from = OscPeer::FromIPv4(ntohl(a->sin_addr.s_addr), ntohs(a->sin_port));
    } else if (peer.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&peer);
        std::memcpy(from.address.data(), a->sin6_addr.s6_addr, 16);
        from.port = ntohs(a->sin6_port);
    } else {
        from = OscPeer{};
    }
    return static_cast<std::size_t>(n);
}

void OscUdpEndpoint::Send(const OscPeer& to, const void* data, std::size_t size)
{
    if (!to.Valid())
        return;
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return;
    if (ipv6_) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(to.port);
        std::memcpy(a.sin6_addr.s6_addr, to.address.data(), 16);
        (void)::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } else if (to.IsIPv4()) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to.port);
        a.sin_addr.s_addr = htonl(to.IPv4());
        (void)::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
}

} // namespace zorosc
