#include "WebConnection.h"

#include "NetAddress.h"
#include "NetListen.h"
#include "WebPage.h"
#include "WebServer.h"

#include <chrono>

namespace zorweb {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kMaxHeader = 8192;
constexpr std::size_t kMaxBody = 1024;
// A page request must come whole in this time; a slow trickle does not hold a place.
constexpr auto kRequestTime = 10s;

// The value of one query parameter of a target ("/ws?token=abc"), empty when absent.
std::string QueryValue(beast::string_view target, beast::string_view key)
{
    const std::size_t q = target.find('?');
    if (q == beast::string_view::npos)
        return {};
    beast::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const beast::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (eq != beast::string_view::npos && pair.substr(0, eq) == key)
            return std::string(pair.substr(eq + 1));
        rest = amp == beast::string_view::npos ? beast::string_view() : rest.substr(amp + 1);
    }
    return {};
}

beast::string_view PathOf(beast::string_view target)
{
    return target.substr(0, target.find('?'));
}

// Same length and same bytes, without an early way out that tells how much matched.
bool SameToken(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The host part of a Host header: "127.0.0.1:8080" -> "127.0.0.1", "[::1]:80" -> "::1".
std::string HostName(beast::string_view host)
{
    if (!host.empty() && host.front() == '[') {
        const std::size_t end = host.find(']');
        return end == beast::string_view::npos ? std::string() : std::string(host.substr(1, end - 1));
    }
    return std::string(host.substr(0, host.find(':')));
}

} // namespace

WebConnection::WebConnection(WebServer& server, boost::asio::ip::tcp::socket socket)
    : server_(server), stream_(std::move(socket))
{
}

WebConnection::~WebConnection()
{
    if (surface_)
        server_.Core().Close(id_);
    server_.Unregister(id_);
}

void WebConnection::Run()
{
    id_ = server_.Register(shared_from_this());
    ReadRequest();
}

void WebConnection::ReadRequest()
{
    parser_.emplace();
    parser_->header_limit(kMaxHeader);
    parser_->body_limit(kMaxBody);
    stream_.expires_after(kRequestTime);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            // Too large a request is hostile or broken; either way it is counted and closed.
            if (ec == http::error::header_limit || ec == http::error::body_limit)
                self->server_.Core().CountOversized();
            else if (ec != http::error::end_of_stream && ec != beast::error::timeout &&
                     ec != boost::asio::error::operation_aborted && ec != boost::asio::error::connection_reset)
                self->server_.Core().CountUnexpected();
            self->Close();
            return;
        }
        self->OnRequest(self->parser_->get());
    });
}

bool WebConnection::Admitted(const Request& request)
{
    const WebSettings& settings = server_.Settings();
    if (settings.NeedsToken()) {
        if (!SameToken(QueryValue(request.target(), "token"), settings.token)) {
            server_.Core().CountRefused(WebRefusal::Token);
            return false;
        }
        return true;
    }
    // On loopback no token is asked; a page of another site that a DNS name of its own
    // points at 127.0.0.1 still names its own host, and is refused.
    const std::string host = HostName(request[http::field::host]);
    if (host != "localhost" && !zornet::NetListen::IsLoopback(host)) {
        server_.Core().CountRefused(WebRefusal::Origin);
        return false;
    }
    return true;
}

void WebConnection::OnRequest(const Request& request)
{
    const beast::string_view path = PathOf(request.target());
    if (websocket::is_upgrade(request)) {
        if (path != "/ws") {
            server_.Core().CountUnexpected();
            return Respond(request, http::status::not_found, "no such WebSocket\n");
        }
        if (!Admitted(request))
            return Respond(request, http::status::forbidden, "wrong or missing token\n");
        // A browser says which page opens the socket: only our own page may.
        const beast::string_view origin = request[http::field::origin];
        if (!origin.empty() && origin != "http://" + std::string(request[http::field::host])) {
            server_.Core().CountRefused(WebRefusal::Origin);
            return Respond(request, http::status::forbidden, "WebSocket from another page\n");
        }
        if (!server_.Core().Open(id_))
            return Respond(request, http::status::service_unavailable, "too many clients\n");
        surface_ = true;
        return Upgrade(request);
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        server_.Core().CountUnexpected();
        return Respond(request, http::status::method_not_allowed, "only GET\n");
    }
    if (path != "/" && path != "/index.html") {
        return Respond(request, http::status::not_found, "not found\n");
    }
    if (!Admitted(request))
        return Respond(request, http::status::forbidden, "wrong or missing token\n");
    Respond(request, http::status::ok, std::string(WebPage::Html()), "text/html; charset=utf-8");
}

void WebConnection::Respond(const Request& request, http::status status, std::string body, const char* contentType)
{
    auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
    response->set(http::field::server, "zorweb");
    response->set(http::field::content_type, contentType);
    response->set(http::field::cache_control, "no-store");
    // Nothing but the page's own inline code, and sockets back to where it came from.
    response->set("Content-Security-Policy",
                  "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; "
                  "img-src data:; frame-ancestors 'none'");
    response->set("X-Content-Type-Options", "nosniff");
    response->set("Referrer-Policy", "no-referrer");
    const bool keep = status == http::status::ok && request.keep_alive();
    response->keep_alive(keep);
    if (request.method() == http::verb::head) {
        response->content_length(body.size());
    } else {
        response->body() = std::move(body);
        response->prepare_payload();
    }
    stream_.expires_after(kRequestTime);
    http::async_write(stream_, *response, [self = shared_from_this(), response, keep](beast::error_code ec, std::size_t) {
        if (ec || !keep) {
            self->Close();
            return;
        }
        self->ReadRequest();
    });
}

void WebConnection::Upgrade(const Request& request)
{
    stream_.expires_never();
    ws_.emplace(std::move(stream_));
    // An idle page costs one ping a half-minute; a page that went away is noticed within a
    // minute, and its place is free again.
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = 10s;
    timeout.idle_timeout = 60s;
    timeout.keep_alive_pings = true;
    ws_->set_option(timeout);
    ws_->read_message_max(WebSurfaceCore::kMaxMessageSize);
    ws_->set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "zorweb"); }));
    ws_->async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec) {
            self->Close();
            return;
        }
        self->ws_->text(true);
        self->accepted_ = true;
        // What the core said during the handshake went to the queue; it goes out now.
        if (!self->queue_.empty())
            self->WriteNext();
        self->ReadFrame();
        self->server_.RequestPoll();
    });
}

void WebConnection::ReadFrame()
{
    buffer_.clear();
    ws_->async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                self->server_.Core().CountOversized();
            self->Close();
            return;
        }
        if (!self->ws_->got_text()) {
            self->server_.Core().CountUnexpected();
        } else {
            const auto data = self->buffer_.cdata();
            const std::string_view text(static_cast<const char*>(data.data()), data.size());
            std::vector<WebSurfaceCore::Outgoing> replies;
            self->server_.Core().HandleMessage(self->id_, text, replies);
            for (WebSurfaceCore::Outgoing& reply : replies)
                self->Send(std::move(reply.text));
            self->server_.RequestPoll();
        }
        self->ReadFrame();
    });
}

void WebConnection::Send(std::string text)
{
    if (!ws_ || closing_)
        return;
    if (queue_.size() >= kMaxQueued) {
        Close();
        return;
    }
    queue_.push_back(std::move(text));
    if (queue_.size() == 1 && accepted_)
        WriteNext();
}

void WebConnection::WriteNext()
{
    ws_->async_write(boost::asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            self->Close();
            return;
        }
        self->queue_.pop_front();
        if (!self->queue_.empty() && !self->closing_)
            self->WriteNext();
    });
}

void WebConnection::Close()
{
    if (closing_)
        return;
    closing_ = true;
    beast::error_code ignored;
    if (ws_)
        beast::get_lowest_layer(*ws_).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    else
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    if (ws_)
        beast::get_lowest_layer(*ws_).close();
    else
        stream_.close();
}

} // namespace zorweb
