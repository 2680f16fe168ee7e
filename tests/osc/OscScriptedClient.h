#pragma once

// A small scripted OSC client on a loopback UDP socket of its own: sends messages built with
// liblo and keeps every message it receives, decoded as OscTestSupport's Describe does.

#include "OscTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zorosc::testing {

class OscScriptedClient {
public:
    // Binds an ephemeral port on the loopback address given (127.0.0.x or ::1).
    explicit OscScriptedClient(const std::string& address = "127.0.0.1")
    {
        OscPeer local;
        if (!OscPeer::ParseAddress(address, local.address))
            return;
        v6_ = !local.IsIPv4();
        fd_ = ::socket(v6_ ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_storage a = Address(local);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), Length()) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OscScriptedClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OscScriptedClient(const OscScriptedClient&) = delete;
    OscScriptedClient& operator=(const OscScriptedClient&) = delete;

    bool Ok() const { return fd_ >= 0; }

    void Send(const std::string& toAddress, int port, const std::string& path, const std::vector<Arg>& args = {})
    {
        OscPeer to;
        if (fd_ < 0 || !OscPeer::ParseAddress(toAddress, to.address))
            return;
        to.port = static_cast<std::uint16_t>(port);
        const std::vector<std::uint8_t> bytes = Packet(path, args);
        sockaddr_storage a = Address(to);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), Length());
    }

    // Reads whatever arrives for up to timeout; true as soon as a message contains text.
    // Looks at the messages after the last one found, or from message number from on.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout, std::size_t from = SIZE_MAX)
    {
        for (std::size_t i = from == SIZE_MAX ? checked_ : from; i < received_.size(); ++i)
            if (received_[i].find(text) != std::string::npos)
                return Found(i);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() < 0 || !ReceiveOne(static_cast<int>(left.count())))
                return false;
            if (received_.back().find(text) != std::string::npos)
                return Found(received_.size() - 1);
        }
    }
    // Takes in everything that arrives within timeout.
    void Drain(std::chrono::milliseconds timeout)
    {
        while (ReceiveOne(static_cast<int>(timeout.count()))) {
        }
    }
    const std::vector<std::string>& Received() const { return received_; }
    bool Saw(const std::string& text) const
    {
        for (const std::string& m : received_)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    bool Found(std::size_t i)
    {
        checked_ = i + 1;
        return true;
    }
    bool ReceiveOne(int timeoutMs)
    {
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&p, 1, timeoutMs) <= 0)
            return false;
        std::vector<std::uint8_t> buffer(65536);
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return false;
        received_.push_back(Describe(buffer.data(), static_cast<std::size_t>(n)));
        return true;
    }
    sockaddr_storage Address(const OscPeer& peer) const
    {
        sockaddr_storage s{};
        if (v6_) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&s);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(peer.port);
            std::memcpy(a->sin6_addr.s6_addr, peer.address.data(), 16);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&s);
            a->sin_family = AF_INET;
            a->sin_port = htons(peer.port);
            a->sin_addr.s_addr = htonl(peer.IPv4());
        }
        return s;
    }
    socklen_t Length() const { return v6_ ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

    int fd_ = -1;
    bool v6_ = false;
    std::vector<std::string> received_;
    std::size_t checked_ = 0;
};

} // namespace zorosc::testing
