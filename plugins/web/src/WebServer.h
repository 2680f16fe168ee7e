#pragma once

#include <utility> // before Asio: its C++20 headers use std::exchange

#include "WebSurfaceCore.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zorweb {

class WebConnection;

// The browser surface's HTTP and WebSocket server: one thread running an io_context, an
// acceptor on the listen address, the connections, and the delivery of what the protocol
// core wants said. Start and Stop run on the host's threads; everything else on its own.
class WebServer {
public:
    // Connections at once, pages and WebSockets together, above the WebSockets allowed: a
    // flood beyond it is closed on accept.
    static constexpr std::size_t kSpareConnections = 16;

    explicit WebServer(WebSurfaceCore& core);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts the thread; false with a reason (and not running) when binding fails.
    bool Start(const std::string& address, std::uint16_t port, std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    std::uint16_t BoundPort() const { return boundPort_; }
    std::uint16_t ConfiguredPort() const { return port_; }
    const std::string& Address() const { return address_; }

    // From the host's worker tick: reads the host and sends what changed.
    void PollFromHost();
    // A poll on the server's own thread soon (after a message or a host notification).
    void RequestPoll();

    // For the connections, on the server's thread.
    WebSurfaceCore& Core() { return core_; }
    const WebSettings& Settings() const { return settings_; }
    std::uint64_t Register(const std::shared_ptr<WebConnection>& connection);
    void Unregister(std::uint64_t id);

private:
    void Accept();
    void Deliver(std::vector<WebSurfaceCore::Outgoing> messages);

    WebSurfaceCore& core_;
    // Guards io_ for the host's threads, which post to it while Start or Stop may run.
    std::mutex ioMutex_;
    std::unique_ptr<boost::asio::io_context> io_;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
    std::thread thread_;
    std::map<std::uint64_t, std::weak_ptr<WebConnection>> connections_;
    std::uint64_t nextID_ = 1;
    std::size_t open_ = 0;
    std::atomic<bool> pollQueued_{false};
    WebSettings settings_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::uint16_t boundPort_ = 0;
};

} // namespace zorweb
