#pragma once

// A WebSocket client for the browser surface's tests, over Boost.Beast on loopback. One read
// is always outstanding; every wait is bounded. It keeps the page's view of the state: the
// whole state replaces it, updates are merged in, as the page does.

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace zorwebtest {

using Json = nlohmann::json;

class WebTestClient {
public:
    WebTestClient() : ws_(io_) {}
    ~WebTestClient() { Disconnect(); }

    // Opens the WebSocket at target; false when refused, with the HTTP status (0: no answer).
    bool Connect(int port, const std::string& target = "/ws", int* status = nullptr, const std::string& origin = "")
    {
        namespace beast = boost::beast;
        boost::system::error_code ec;
        boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                static_cast<unsigned short>(port));
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(ws_).socket().connect(endpoint, ec);
        if (ec)
            return Refused(status, 0);
        const std::string host = "127.0.0.1:" + std::to_string(port);
        ws_.set_option(beast::websocket::stream_base::decorator([origin](beast::websocket::request_type& request) {
            if (!origin.empty())
                request.set(beast::http::field::origin, origin);
        }));
        beast::websocket::response_type response;
        ws_.handshake(response, host, target, ec);
        if (ec)
            return Refused(status, UpgradeStatus(port, target, origin));
        if (status)
            *status = 101;
        open_ = true;
        ReadNext();
        return true;
    }

    void Disconnect()
    {
        boost::system::error_code ignored;
        boost::beast::get_lowest_layer(ws_).socket().close(ignored);
        open_ = false;
        io_.poll();
    }

    bool Open() const { return open_; }

    bool Send(const std::string& text)
    {
        boost::system::error_code ec;
        ws_.write(boost::asio::buffer(text), ec);
        return !ec;
    }
    bool Send(const Json& message) { return Send(message.dump()); }

    // The next message within the timeout.
    std::optional<Json> Next(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (queue_.empty() && open_ && std::chrono::steady_clock::now() < deadline)
            io_.run_one_until(deadline);
        if (queue_.empty())
            return std::nullopt;
        Json message = std::move(queue_.front());
        queue_.pop_front();
        return message;
    }

    // Takes messages until the view satisfies the condition or the timeout passes.
    bool WaitFor(const std::function<bool(const Json&)>& condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition(view_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Next(left))
                return condition(view_);
        }
        return true;
    }
    // Waits for a message of one type (pong, stats); the view takes what passes by.
    std::optional<Json> WaitForType(const std::string& type, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            std::optional<Json> message = Next(left);
            if (!message)
                return std::nullopt;
            if ((*message)["type"] == type)
                return message;
        }
    }

    // transport, time, bank, strips (by bank position), markers, buttons.
    const Json& View() const { return view_; }
    // A strip's field, or null.
    Json Strip(int strip, const char* field) const
    {
        const auto it = view_.find("strips");
        if (it == view_.end() || !it->contains(std::to_string(strip)))
            return nullptr;
        const Json& s = (*it)[std::to_string(strip)];
        return s.contains(field) ? s[field] : Json();
    }

private:
    // The status a refused upgrade answers, asked again over plain HTTP (the handshake keeps
    // no response when it fails).
    static int UpgradeStatus(int port, const std::string& target, const std::string& origin)
    {
        namespace http = boost::beast::http;
        boost::asio::io_context io;
        boost::beast::tcp_stream stream(io);
        boost::system::error_code ec;
        stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        if (ec)
            return 0;
        http::request<http::empty_body> request(http::verb::get, target, 11);
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        request.set(http::field::connection, "Upgrade");
        request.set(http::field::upgrade, "websocket");
        request.set(http::field::sec_websocket_version, "13");
        request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
        if (!origin.empty())
            request.set(http::field::origin, origin);
        http::write(stream, request, ec);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response, ec);
        return ec ? 0 : static_cast<int>(response.result_int());
    }

    bool Refused(int* status, int code)
    {
        if (status)
            *status = code;
        return false;
    }

    void ReadNext()
    {
        ws_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
            if (ec) {
                open_ = false;
                return;
            }
            const std::string text = boost::beast::buffers_to_string(buffer_.data());
            buffer_.consume(buffer_.size());
            Json message = Json::parse(text, nullptr, false);
            Apply(message);
            queue_.push_back(std::move(message));
            ReadNext();
        });
    }

    void Apply(const Json& message)
    {
        if (!message.is_object() || !message.contains("type"))
            return;
        const bool full = message["type"] == "state";
        if (!full && message["type"] != "update")
            return;
        if (full)
            view_ = Json::object();
        for (const char* key : {"transport", "time", "bank", "markers", "buttons"})
            if (message.contains(key))
                view_[key] = message[key];
        if (message.contains("strips"))
            for (const Json& strip : message["strips"]) {
                Json& into = view_["strips"][std::to_string(strip["strip"].get<int>())];
                for (const auto& [key, value] : strip.items())
                    into[key] = value;
            }
        if (message.contains("master"))
            for (const auto& [key, value] : message["master"].items())
                view_["master"][key] = value;
    }

    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::deque<Json> queue_;
    Json view_ = Json::object();
    bool open_ = false;
};

} // namespace zorwebtest
