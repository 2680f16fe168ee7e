#pragma once

// An OSC client on a loopback UDP socket of its own, using liblo to build and read messages.

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class OscBenchClient {
public:
    using Clock = std::chrono::steady_clock;
    // A received message: its path, type tags and numbers (ints and floats as doubles).
    struct Message {
        std::string path, types;
        std::vector<double> numbers;
    };

    explicit OscBenchClient(int serverPort) : port_(serverPort)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~OscBenchClient() { ::close(fd_); }
    OscBenchClient(const OscBenchClient&) = delete;
    OscBenchClient& operator=(const OscBenchClient&) = delete;

    // types: "i" and "f" take the next value of values, in order.
    void Send(const char* path, const char* types = "", std::vector<double> values = {})
    {
        lo_message m = lo_message_new();
        for (std::size_t i = 0; types[i] && i < values.size(); ++i) {
            if (types[i] == 'i')
                lo_message_add_int32(m, static_cast<std::int32_t>(values[i]));
            else
                lo_message_add_float(m, static_cast<float>(values[i]));
        }
        std::size_t size = 0;
        void* bytes = lo_message_serialise(m, path, nullptr, &size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, bytes, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        std::free(bytes);
        lo_message_free(m);
    }

    // Reads until a message satisfies match or the timeout ends.
    bool WaitFor(const std::function<bool(const Message&)>& match, std::chrono::milliseconds timeout)
    {
        const Clock::time_point deadline = Clock::now() + timeout;
        std::vector<char> buffer(65536);
        while (Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            const int wait =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()) +
                1;
            if (::poll(&p, 1, wait) <= 0)
                continue;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                continue;
            int result = 0;
            lo_message m = lo_message_deserialise(buffer.data(), static_cast<std::size_t>(n), &result);
            if (!m)
                continue;
            Message message{buffer.data(), lo_message_get_types(m), {}};
            lo_arg** argv = lo_message_get_argv(m);
            for (std::size_t i = 0; i < message.types.size(); ++i) {
                // Arguments are only 4-byte aligned inside the packet: copy them out.
                if (message.types[i] == 'i') {
                    std::int32_t v;
                    std::memcpy(&v, argv[i], sizeof v);
                    message.numbers.push_back(v);
                } else if (message.types[i] == 'f') {
                    float v;
                    std::memcpy(&v, argv[i], sizeof v);
                    message.numbers.push_back(v);
                } else {
                    message.numbers.push_back(0);
                }
            }
            lo_message_free(m);
            if (match(message))
                return true;
        }
        return false;
    }
    bool WaitFor(const char* path, double first, std::chrono::milliseconds timeout)
    {
        return WaitFor([&](const Message& m) { return m.path == path && !m.numbers.empty() && m.numbers[0] == first; },
                       timeout);
    }
    // Reads and forgets whatever is waiting.
    void Drain()
    {
        char buffer[2048];
        while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }

private:
    int fd_ = -1;
    int port_;
};
