#include "UdpMidiTransport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace zormidi {

namespace {

sockaddr_in ToAddress(const UdpEndpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

} // namespace

UdpMidiTransport::UdpMidiTransport(const UdpEndpoint& local, const UdpEndpoint& remote)
    : local_(local), remote_(remote)
{
}

UdpMidiTransport::~UdpMidiTransport()
{
    Close();
}

std::string UdpMidiTransport::Describe() const
{
    return "UDP " + local_.Format() + " <-> " + remote_.Format();
}

bool UdpMidiTransport::Open(ReceiveHandler handler, std::string& reason)
{
    Close();
    if (!local_.IsLoopback() || !remote_.IsLoopback()) {
        reason = "needs a local and a remote loopback address with a port";
        return false;
    }
    if (local_ == remote_) {
        reason = "its local and remote addresses are the same: the surface would read its own feedback";
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const sockaddr_in address = ToAddress(local_);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        reason = std::string("cannot listen: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        fd_ = fd;
        wake_ = wake;
    }
    thread_ = std::thread([this, fd, wake, handler = std::move(handler)] { Run(fd, wake, handler); });
    return true;
}

void UdpMidiTransport::Close()
{
    int wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
    }
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    if (wake_ >= 0)
        ::close(wake_);
    fd_ = wake_ = -1;
}

void UdpMidiTransport::Run(int fd, int wake, ReceiveHandler handler)
{
    std::vector<std::uint8_t> buffer(kMaxDatagram);
    for (;;) {
        pollfd waiters[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(waiters, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waiters[1].revents)
            return;
        if (!(waiters[0].revents & POLLIN))
            continue;
        // Everything queued, then back to sleep.
        for (;;) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const ssize_t n =
                ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&peer), &length);
            if (n < 0)
                break;
            // Only the configured unit (or bridge) may speak; a truncated datagram is dropped whole.
            if (n == 0 || static_cast<std::size_t>(n) > buffer.size() || peer.sin_family != AF_INET ||
                ntohl(peer.sin_addr.s_addr) != remote_.address || ntohs(peer.sin_port) != remote_.port)
                continue;
            if (handler)
                handler(buffer.data(), static_cast<std::size_t>(n));
        }
    }
}

void UdpMidiTransport::Send(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0 || size > kMaxDatagram)
        return;
    const sockaddr_in address = ToAddress(remote_);
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        (void)::sendto(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                       sizeof address);
}

} // namespace zormidi
