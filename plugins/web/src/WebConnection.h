#pragma once

#include <utility> // before Asio: its C++20 headers use std::exchange

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace zorweb {

class WebServer;

// One TCP connection: HTTP requests (the page) until it asks for the WebSocket, then the
// WebSocket of one surface. Every check of who may connect is made here, before the
// connection reaches the protocol core. Runs on the server's thread only.
class WebConnection : public std::enable_shared_from_this<WebConnection> {
public:
    // Messages waiting for a page that reads too slowly; past it the page is dropped (it
    // reconnects and takes the whole state again).
    static constexpr std::size_t kMaxQueued = 256;

    WebConnection(WebServer& server, boost::asio::ip::tcp::socket socket);
    ~WebConnection();

    void Run();
    // Queues a text frame once the WebSocket is asked for; it goes out after the handshake.
    void Send(std::string text);
    void Close();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    void ReadRequest();
    void OnRequest(const Request& request);
    void Respond(const Request& request, boost::beast::http::status status, std::string body,
                 const char* contentType = "text/plain; charset=utf-8");
    // Whether the request may have the page or the WebSocket: the token off loopback, a
    // loopback host name on loopback.
    bool Admitted(const Request& request);
    void Upgrade(const Request& request);
    void ReadFrame();
    void WriteNext();

    WebServer& server_;
    std::uint64_t id_ = 0;
    boost::beast::tcp_stream stream_;
    std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::deque<std::string> queue_;
    bool surface_ = false;
    // The handshake's answer is written: from then on frames may be (one write at a time).
    bool accepted_ = false;
    bool closing_ = false;
};

} // namespace zorweb
