// zorrefapp with the browser surface, driven by WebSocket clients on loopback; the OSC
// surface (through liblo-tools' oscsend) makes changes in the host that the pages must hear.
// Every wait is bounded; the fixture ends every process.

#include "WebTestClient.h"
#include "../support/AppFixture.h"

#include <gtest/gtest.h>

#include <boost/beast/http.hpp>

#include <filesystem>
#include <memory>

namespace zorapptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zorwebtest::Json;
using zorwebtest::WebTestClient;

constexpr auto kWait = kAppWait;

// Runs the host with both surfaces and reaches it by WebSocket pages and plain GETs. StartApp has
// to come first, because Page and GetStatus use the webPort_ it fills in.
class WebEndToEndTest : public AppFixture {
protected:
    WebEndToEndTest() : AppFixture("zorweb-test") {}

    void SetUp() override
    {
        // A fatal failure only leaves the function it happens in, so each call is wrapped to stop
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder({"web.mcsrf", "osc.mcsrf"}));
    }

    void StartApp(const std::string& webSettings)
    {
        // The test's settings are joined to the port setting: "pairing=always" becomes
        // "port=auto;pairing=always".
        ASSERT_NO_FATAL_FAILURE(LaunchApp({"--osc-port", "auto", "--activate", "zor.osc.surface", "--activate",
                                           "zor.web.surface", "--device-settings",
                                           "zor.web.surface=port=auto;" + webSettings, "--seconds", "120"}));
        // The ports are chosen at run time, so they are read from the output. The condition stores
        // webPort_ as it polls, and 0 means not announced yet.
        ASSERT_TRUE(WaitFor([&] { return (webPort_ = SaidWebPort(AppOutput())) != 0 && SaidOscPort(AppOutput()) != 0; }))
            << AppOutput();
        oscPort_ = SaidOscPort(AppOutput());
    }

    // A client that has its whole state.
    std::unique_ptr<WebTestClient> Page(const std::string& target = "/ws")
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The caller gets a client even when connecting failed. Waiting for both parts of the
        // state lets tests read View and Strip straight away.
        auto client = std::make_unique<WebTestClient>();
        EXPECT_TRUE(client->Connect(webPort_, target));
        EXPECT_TRUE(client->WaitFor([](const Json& v) { return v.contains("strips") && v.contains("transport"); }, kWait));
        return client;
    }

    // Asks over the page's own connection, so the client must still be open. Without an answer in
    // time the result is a null Json.
    Json Stats(WebTestClient& client)
    {
        client.Send(Json{{"type", "stats"}});
        const std::optional<Json> stats = client.WaitForType("stats", kWait);
        return stats ? *stats : Json();
    }

    // The HTTP status of a GET of the page.
    int GetStatus(const std::string& target, const std::string& host = "")
    {
        namespace http = boost::beast::http;
        boost::asio::io_context io;
        boost::beast::tcp_stream stream(io);
        boost::system::error_code ec;
        // A failed connection or an unreadable answer gives 0, which no HTTP response has as its
        // status.
        stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(webPort_)}, ec);
        if (ec)
            return 0;
        http::request<http::empty_body> request(http::verb::get, target, 11);
        // HTTP/1.1 requires a Host header. The default names the address really used; a test can
        // pass another name to see it refused.
        request.set(http::field::host, host.empty() ? "127.0.0.1:" + std::to_string(webPort_) : host);
        http::write(stream, request, ec);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response, ec);
        return ec ? 0 : static_cast<int>(response.result_int());
    }

    int webPort_ = 0;
};

TEST_F(WebEndToEndTest, PagesDriveTheHostAndHearItAndEachOther)
{
    ASSERT_NO_FATAL_FAILURE(StartApp(""));
    // The newline right after the slash shows that no token is added to the address without the
    // pairing setting.
    EXPECT_NE(AppOutput().find("open http://127.0.0.1:" + std::to_string(webPort_) + "/\n"), std::string::npos);
    EXPECT_EQ(GetStatus("/"), 200);
    auto a = Page(), b = Page();
    EXPECT_EQ(a->View()["transport"]["play"], false);
    EXPECT_EQ(a->Strip(0, "name"), "Dialog 1");

    a->Send(Json{{"type", "transport"}, {"action", "play"}});
    EXPECT_TRUE(a->WaitFor([](const Json& v) { return v["transport"]["play"] == true; }, kWait));
    EXPECT_TRUE(WaitFor([&] { return AppOutput().find("PLAY ") != std::string::npos; })) << AppOutput();
    EXPECT_TRUE(b->WaitFor([](const Json& v) { return v.contains("time") && v["time"] != "00:00:00:00"; }, kWait))
        << "the time display moves while playing";

    // Each change is awaited on the other page, since the sender's own view would not show that
    // the host passed it on.
    a->Send(Json{{"type", "fader"}, {"strip", 0}, {"value", 0.5}});
    EXPECT_TRUE(b->WaitFor([&](const Json&) { return b->Strip(0, "fader") == 0.5; }, kWait)) << b->View().dump();
    b->Send(Json{{"type", "mute"}, {"strip", 3}, {"value", true}});
    EXPECT_TRUE(a->WaitFor([&](const Json&) { return a->Strip(3, "mute") == true; }, kWait));

    // Changes made elsewhere in the host: through the OSC surface.
    OscSend({"/strip/fader", "if", "2", "0.25"});
    // OSC counts strips from 1 and the pages from 0, so strip 2 here is Strip(1) below.
    OscSend({"/strip/solo", "ii", "2", "1"});
    for (WebTestClient* page : {a.get(), b.get()})
        EXPECT_TRUE(page->WaitFor(
            [&](const Json&) { return page->Strip(1, "fader") == 0.25 && page->Strip(1, "solo") == true; }, kWait))
            << page->View().dump();

    // The master strip, from a page and from elsewhere.
    EXPECT_EQ(a->View()["master"]["name"], "Master");
    // The master is addressed by name where other strips have an index. The two changes travel by
    // different routes, so the wait is for both together, in whichever order they arrive.
    a->Send(Json{{"type", "fader"}, {"strip", "master"}, {"value", 0.5}});
    OscSend({"/master/mute", "i", "1"});
    for (WebTestClient* page : {a.get(), b.get()})
        EXPECT_TRUE(page->WaitFor(
            [&](const Json&) { return page->View()["master"]["fader"] == 0.5 && page->View()["master"]["mute"] == true; },
            kWait))
            << page->View().dump();

    // Each page has its own bank.
    b->Send(Json{{"type", "bank"}, {"offset", 2}, {"size", 4}});
    // Strip indexes are relative to the bank, so the new bank must have arrived before the next
    // check: index 3, muted above, is now 3 - 2 = 1.
    EXPECT_TRUE(b->WaitFor([](const Json& v) { return v["bank"]["offset"] == 2 && v["bank"]["size"] == 4; }, kWait));
    EXPECT_EQ(b->Strip(1, "mute"), true) << "the fourth channel, second in this bank";
    EXPECT_EQ(a->View()["bank"]["offset"], 0);

    // The host's own output is checked as well, so the values are proven there and not just in the
    // pages' copies.
    const std::string out = StopApp();
    EXPECT_NE(out.find("channel 101 \"Dialog 1\" fader 0.500"), std::string::npos) << out;
    EXPECT_NE(out.find("fader 0.250 mute 0 solo 1"), std::string::npos) << out;
}

TEST_F(WebEndToEndTest, WithPairingOnlyTheRightTokenGetsIn)
{
    ASSERT_NO_FATAL_FAILURE(StartApp("pairing=always"));
    const std::string out = AppOutput();
    const std::size_t at = out.find("?token=");
    ASSERT_NE(at, std::string::npos) << out;
    // Skips the 7 characters of "?token=" and takes the rest of the line: found at 40 with the
    // newline at 79, the token starts at 47 and has 79 - 40 - 7 = 32 characters.
    const std::string token = out.substr(at + 7, out.find('\n', at) - at - 7);
    ASSERT_EQ(token.size(), 32u) << out;

    EXPECT_EQ(GetStatus("/"), 403);
    EXPECT_EQ(GetStatus("/?token=" + std::string(32, '0')), 403);
    EXPECT_EQ(GetStatus("/?token=" + token), 200);
    struct Case {
        std::string target, origin;
        int status;
    };
    // 101 is the status of an accepted WebSocket upgrade. A token one character short fails, and
    // so does the right token from a foreign origin; the page's own origin or none at all passes.
    const std::vector<Case> cases = {
        {"/ws", "", 403},
        {"/ws?token=" + token.substr(1), "", 403},
        {"/ws?token=" + token, "http://evil.example", 403},
        {"/ws?token=" + token, "http://127.0.0.1:" + std::to_string(webPort_), 101},
        {"/ws?token=" + token, "", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " from " + c.origin);
        WebTestClient client;
        int status = 0;
        EXPECT_EQ(client.Connect(webPort_, c.target, &status, c.origin), c.status == 101);
        EXPECT_EQ(status, c.status);
    }
    auto page = Page("/ws?token=" + token);
    const Json stats = Stats(*page);
    // Two pages, and each refused upgrade twice (the handshake, then the client asking its status).
    EXPECT_EQ(stats["refused"]["token"], 2 + 2 * 2) << stats.dump();
    // The foreign origin came with the right token, so it counts here and not under token: one
    // refused upgrade, seen twice.
    EXPECT_EQ(stats["refused"]["origin"], 2) << stats.dump();
}

TEST_F(WebEndToEndTest, HostileTrafficIsRefusedAndCountedAndTheHostGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartApp("max_clients=3"));
    EXPECT_EQ(GetStatus("/", "evil.example:80"), 403) << "a name that is not loopback's";
    auto a = Page();

    // The first is not valid JSON, the next two are valid but not objects, and the last two are
    // objects with a value or type the host does not take. The counts below, 3 malformed and 2
    // unexpected, add up to these five.
    for (const char* junk : {"{", "null", "[]", "{\"type\":\"fader\",\"strip\":0,\"value\":9}", "{\"type\":\"rm\"}"})
        a->Send(std::string(junk));
    // A frame beyond the limit ends the connection that sent it.
    {
        WebTestClient big;
        ASSERT_TRUE(big.Connect(webPort_));
        big.Send(std::string(100000, ' '));
        // No message has this type; the wait is there to keep the client reading until it notices
        // the close, for five seconds at most.
        EXPECT_FALSE(big.WaitForType("never", 5000ms));
        EXPECT_FALSE(big.Open());
    }
    // A flood of connections: what is beyond the bound is closed at once.
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> flood;
    boost::asio::io_context io;
    // Connect errors are ignored, since being turned away is an expected result. The sockets send
    // nothing and are kept in the vector so that they stay open.
    for (int i = 0; i < 100; ++i) {
        auto socket = std::make_unique<boost::asio::ip::tcp::socket>(io);
        boost::system::error_code ec;
        socket->connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(webPort_)}, ec);
        flood.push_back(std::move(socket));
    }
    {
        WebTestClient second, third, fourth;
        int status = 0;
        // While the flood holds every spare place, even a good page waits outside.
        EXPECT_FALSE(second.Connect(webPort_, "/ws", &status));
    }
    // Closes the sockets. This must happen before the test returns, because io is declared after
    // flood and so is destroyed before it.
    flood.clear();
    std::unique_ptr<WebTestClient> b, c;
    // The host needs time to notice the closed sockets, so connecting is retried, with a new
    // client for each attempt.
    ASSERT_TRUE(WaitFor([&] {
        b = std::make_unique<WebTestClient>();
        return b->Connect(webPort_);
    })) << "the places come back once the flood is gone";
    c = Page();
    WebTestClient over;
    int status = 0;
    // Pages a, b and c hold the three places, so this fourth one gets an HTTP refusal.
    EXPECT_FALSE(over.Connect(webPort_, "/ws", &status));
    EXPECT_EQ(status, 503) << "three pages are the bound";

    const Json stats = Stats(*a);
    EXPECT_EQ(stats["ignored"]["malformed"], 3) << stats.dump();
    EXPECT_EQ(stats["ignored"]["unexpected"], 2) << stats.dump();
    EXPECT_EQ(stats["ignored"]["oversized"], 1) << stats.dump();
    // A lower bound, because the number of refused attempts depends on timing; the last client
    // alone accounts for two, its handshake and its status request.
    EXPECT_GE(stats["refused"]["full"].get<int>(), 2) << stats.dump();
    // This is the GET with the foreign Host name, which is counted under origin too.
    EXPECT_EQ(stats["refused"]["origin"], 1) << stats.dump();

    // The host went on and still follows.
    a->Send(Json{{"type", "transport"}, {"action", "play"}});
    EXPECT_TRUE(c->WaitFor([](const Json& v) { return v["transport"]["play"] == true; }, kWait));
    // The page that sent the junk is still served: its ping comes back with the same id.
    a->Send(Json{{"type", "ping"}, {"id", 7}});
    const std::optional<Json> pong = a->WaitForType("pong", kWait);
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["id"], 7);
    StopApp();
}

} // namespace
} // namespace zorapptest
