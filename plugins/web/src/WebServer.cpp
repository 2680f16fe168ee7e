#include "WebServer.h"

#include "NetAddress.h"
#include "WebConnection.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>

#include <chrono>

namespace zorweb {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::uint64_t NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

zornet::NetAddress PeerAddress(const tcp::endpoint& endpoint)
{
    zornet::NetAddress out;
    const asio::ip::address address = endpoint.address();
    if (address.is_v4())
        return zornet::NetAddress::FromIPv4(address.to_v4().to_uint());
    const auto bytes = address.to_v6().to_bytes();
    std::copy(bytes.begin(), bytes.end(), out.address.begin());
    return out;
}

} // namespace

WebServer::WebServer(WebSurfaceCore& core) : core_(core) {}

WebServer::~WebServer()
{
    Stop();
}

bool WebServer::Start(const std::string& address, std::uint16_t port, std::string* error)
{
    Stop();
    settings_ = core_.GetSettings();
    std::unique_lock lock(ioMutex_);
    io_ = std::make_unique<asio::io_context>(1);
    boost::system::error_code ec;
    const asio::ip::address bindAddress = asio::ip::make_address(address, ec);
    if (!ec) {
        const tcp::endpoint endpoint(bindAddress, port);
        acceptor_ = std::make_unique<tcp::acceptor>(*io_);
        acceptor_->open(endpoint.protocol(), ec);
        if (!ec && bindAddress.is_v6() && bindAddress.to_v6().is_unspecified())
            acceptor_->set_option(asio::ip::v6_only(false), ec); // "::" takes IPv4 clients too
        if (!ec)
            acceptor_->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            acceptor_->bind(endpoint, ec);
        if (!ec)
            acceptor_->listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        if (error)
            *error = ec.message();
        acceptor_.reset();
        io_.reset();
        return false;
    }
    boundPort_ = acceptor_->local_endpoint().port();
    address_ = address;
    port_ = port;
    Accept();
    thread_ = std::thread([this] { io_->run(); });
    return true;
}

void WebServer::Stop()
{
    {
        std::lock_guard lock(ioMutex_);
        if (io_)
            io_->stop();
    }
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(ioMutex_);
    // Destroying the context destroys the connections its handlers held, each leaving the
    // core as it goes; no thread runs them any more.
    acceptor_.reset();
    io_.reset();
    connections_.clear();
    open_ = 0;
    pollQueued_ = false;
    boundPort_ = 0;
    port_ = 0;
    address_.clear();
}

void WebServer::Accept()
{
    acceptor_->async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec != asio::error::operation_aborted)
                Accept();
            return;
        }
        boost::system::error_code ignored;
        const tcp::endpoint peer = socket.remote_endpoint(ignored);
        if (ignored || !settings_.allow.Allows(PeerAddress(peer))) {
            core_.CountRefused(WebRefusal::Address);
            socket.close(ignored);
        } else if (open_ >= settings_.maxClients + kSpareConnections) {
            core_.CountRefused(WebRefusal::Full);
            socket.close(ignored);
        } else {
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<WebConnection>(*this, std::move(socket))->Run();
        }
        Accept();
    });
}

std::uint64_t WebServer::Register(const std::shared_ptr<WebConnection>& connection)
{
    const std::uint64_t id = nextID_++;
    connections_[id] = connection;
    ++open_;
    return id;
}

void WebServer::Unregister(std::uint64_t id)
{
    if (connections_.erase(id))
        --open_;
}

void WebServer::PollFromHost()
{
    if (!core_.HasClients())
        return;
    std::vector<WebSurfaceCore::Outgoing> out;
    core_.Poll(NowMs(), out);
    // Only news wakes the server's thread: an idle page costs nothing here.
    std::lock_guard lock(ioMutex_);
    if (io_ && !out.empty())
        asio::post(*io_, [this, out = std::move(out)]() mutable { Deliver(std::move(out)); });
}

void WebServer::RequestPoll()
{
    if (!core_.HasClients())
        return;
    std::lock_guard lock(ioMutex_);
    if (!io_ || pollQueued_.exchange(true))
        return;
    asio::post(*io_, [this] {
        pollQueued_ = false;
        std::vector<WebSurfaceCore::Outgoing> out;
        core_.Poll(NowMs(), out);
        Deliver(std::move(out));
    });
}

void WebServer::Deliver(std::vector<WebSurfaceCore::Outgoing> messages)
{
    for (WebSurfaceCore::Outgoing& message : messages) {
        const auto it = connections_.find(message.client);
        if (it == connections_.end())
            continue;
        if (const std::shared_ptr<WebConnection> connection = it->second.lock())
            connection->Send(std::move(message.text));
    }
}

} // namespace zorweb
