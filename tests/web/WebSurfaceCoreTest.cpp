// The browser surface's protocol core against a host of plain data: what a page hears when it
// opens and afterwards, what its messages do, and what is ignored and counted.

#include "WebSettings.h"
#include "WebSurfaceCore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace zorweb {
namespace {

using Json = nlohmann::json;

struct Channel {
    std::string name;
    float fader = 0.75f, meter = 0.f;
    bool states[3] = {};
};

class FakeHost : public mirvasdk::kit::SurfaceHost {
public:
    FakeHost()
    {
        for (std::uint32_t i = 0; i < 20; ++i)
            channels[100 + i] = {"Ch " + std::to_string(i + 1)};
    }
    void Transport(mirvasdk::kit::TransportAction action) override { actions.push_back(action); }
    bool GetMarkerCount(std::uint32_t& count) override { count = static_cast<std::uint32_t>(markers.size()); return true; }
    bool GetMarkerName(std::uint32_t index, std::string& name) override
    {
        if (index >= markers.size())
            return false;
        name = markers[index];
        return true;
    }
    void GotoMarker(std::uint32_t index) override { gotoMarker = static_cast<int>(index); }
    bool GetChannelCount(std::uint32_t& count) override { count = static_cast<std::uint32_t>(channels.size()); return true; }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& id) override
    {
        if (index >= channels.size())
            return false;
        id = 100 + index;
        return true;
    }
    bool GetMasterChannelID(std::uint32_t& id) override
    {
        id = kMaster;
        return hasMaster;
    }
    void SetFader(std::uint32_t id, float value) override { At(id).fader = value; }
    bool GetFader(std::uint32_t id, float& value) override { value = At(id).fader; return true; }
    void SetChannelState(std::uint32_t id, std::uint32_t s, bool value) override
    {
        if (id != kMaster || masterMute)
            At(id).states[static_cast<int>(s)] = value;
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t s, bool& value) override
    {
        value = At(id).states[static_cast<int>(s)];
        return id != kMaster || masterMute;
    }
    void SelectChannel(std::uint32_t id) override { selected = id; }
    bool GetSelectedChannel(std::uint32_t& id) override { id = selected; return true; }
    bool GetChannelName(std::uint32_t id, std::string& name) override { name = At(id).name; return true; }
    bool GetMeter(std::uint32_t id, float& value) override { value = At(id).meter; return true; }
    Channel& At(std::uint32_t id) { return id == kMaster ? master : channels[id]; }
    void ExecuteCommand(const std::string& data, const std::string& id) override { commands.push_back(id + data); }

    static constexpr std::uint32_t kMaster = 1;
    std::map<std::uint32_t, Channel> channels;
    Channel master{"Master"};
    bool hasMaster = true, masterMute = true;
    std::vector<std::string> markers = {"Intro", "Verse"};
    std::vector<mirvasdk::kit::TransportAction> actions;
    std::vector<std::string> commands;
    std::uint32_t selected = 100;
    int gotoMarker = -1;
};

class WebSurfaceCoreTest : public ::testing::Test {
protected:
    // What the client hears on the next poll (null when nothing).
    Json PollFor(WebSurfaceCore::ClientID id, std::uint64_t now = 1000)
    {
        std::vector<WebSurfaceCore::Outgoing> out;
        core.Poll(now, out);
        for (const auto& message : out)
            if (message.client == id)
                return Json::parse(message.text);
        return nullptr;
    }
    bool Say(WebSurfaceCore::ClientID id, const std::string& text)
    {
        std::vector<WebSurfaceCore::Outgoing> replies;
        return core.HandleMessage(id, text, replies);
    }

    FakeHost host;
    WebSurfaceCore core{host};
};

TEST_F(WebSurfaceCoreTest, WholeStateOnOpenThenOnlyChanges)
{
    ASSERT_TRUE(core.Open(1));
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    core.SetTimeDisplay("00:00:01:00");
    const Json state = PollFor(1);
    ASSERT_EQ(state["type"], "state");
    EXPECT_EQ(state["transport"]["play"], true);
    EXPECT_EQ(state["time"], "00:00:01:00");
    EXPECT_EQ(state["bank"], (Json{{"offset", 0}, {"size", 8}, {"channels", 20}}));
    ASSERT_EQ(state["strips"].size(), 8u);
    EXPECT_EQ(state["strips"][0]["name"], "Ch 1");
    EXPECT_EQ(state["strips"][0]["select"], true);
    EXPECT_FLOAT_EQ(state["strips"][2]["fader"].get<float>(), 0.75f);
    EXPECT_EQ(state["markers"][1]["name"], "Verse");
    EXPECT_EQ(state["buttons"].size(), WebSettings::kButtonCount);
    EXPECT_EQ(state["master"], (Json{{"exists", true}, {"id", 1}, {"name", "Master"}, {"fader", 0.75},
                                     {"mute", false}, {"meter", 0.0}}));

    EXPECT_TRUE(PollFor(1).is_null()) << "nothing changed, nothing said";

    host.channels[102].fader = 0.25f;
    host.channels[103].states[0] = true;
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, false);
    const Json update = PollFor(1);
    ASSERT_EQ(update["type"], "update");
    EXPECT_EQ(update["transport"]["play"], false);
    EXPECT_FALSE(update.contains("time"));
    ASSERT_EQ(update["strips"].size(), 2u);
    EXPECT_EQ(update["strips"][0], (Json{{"strip", 2}, {"channel", 2}, {"fader", 0.25}}));
    EXPECT_EQ(update["strips"][1], (Json{{"strip", 3}, {"channel", 3}, {"mute", true}}));
    EXPECT_FALSE(update.contains("master"));
}

TEST_F(WebSurfaceCoreTest, TheMasterStripIsInTheStateAndItsChangesInTheUpdates)
{
    ASSERT_TRUE(core.Open(1));
    ASSERT_TRUE(core.Open(2));
    ASSERT_TRUE(PollFor(1).contains("master"));

    // Set from one page: the host follows, every page hears it.
    EXPECT_TRUE(Say(1, R"({"type":"fader","strip":"master","value":0.5})"));
    EXPECT_TRUE(Say(1, R"({"type":"mute","strip":"master","value":true})"));
    EXPECT_FLOAT_EQ(host.master.fader, 0.5f);
    EXPECT_TRUE(host.master.states[0]);
    std::vector<WebSurfaceCore::Outgoing> out;
    core.Poll(2000, out);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& m : out)
        EXPECT_EQ(Json::parse(m.text)["master"], (Json{{"fader", 0.5}, {"mute", true}})) << m.client;

    host.master.name = "Main";
    host.master.meter = 0.25f;
    EXPECT_EQ(PollFor(1, 3000)["master"], (Json{{"name", "Main"}, {"meter", 0.25}}));

    // The master has no solo, record-arm or select here; a word for any other strip is no
    // master.
    for (const char* text : {R"({"type":"solo","strip":"master","value":true})",
                             R"({"type":"rec","strip":"master","value":true})", R"({"type":"select","strip":"master"})",
                             R"({"type":"fader","strip":"main","value":0.5})",
                             R"({"type":"fader","strip":"master","value":2})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Say(1, text));
    }
    EXPECT_FLOAT_EQ(host.master.fader, 0.5f);

    // A host that answers nothing for the master's mute: the page is told to hide it.
    host.masterMute = false;
    EXPECT_EQ(PollFor(1, 4000)["master"], (Json{{"mute", nullptr}}));
    EXPECT_TRUE(Say(1, R"({"type":"refresh"})"));
    EXPECT_FALSE(PollFor(1, 5000)["master"].contains("mute")) << "no mute in the whole state either";

    // A host without a master: the page shows none, and a master fader goes nowhere.
    host.hasMaster = false;
    EXPECT_EQ(PollFor(1, 6000)["master"], (Json{{"exists", false}, {"id", 0}}));
    EXPECT_FALSE(Say(1, R"({"type":"fader","strip":"master","value":0.25})"));
    EXPECT_FLOAT_EQ(host.master.fader, 0.5f);
}

TEST_F(WebSurfaceCoreTest, MessagesDriveTheHostThroughTheClientsOwnBank)
{
    ASSERT_TRUE(core.Open(1));
    ASSERT_TRUE(core.Open(2));
    PollFor(1);
    EXPECT_TRUE(Say(2, R"({"type":"bank","offset":16,"size":4})"));
    std::uint32_t offset = 0, size = 0;
    ASSERT_TRUE(core.GetBank(2, offset, size));
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(Say(1, R"({"type":"fader","strip":1,"value":0.5})"));
    EXPECT_TRUE(Say(2, R"({"type":"fader","strip":1,"value":0.125})"));
    EXPECT_FLOAT_EQ(host.channels[101].fader, 0.5f);
    EXPECT_FLOAT_EQ(host.channels[117].fader, 0.125f);
    EXPECT_TRUE(Say(2, R"({"type":"mute","strip":3,"value":true})"));
    EXPECT_TRUE(host.channels[119].states[0]);
    EXPECT_FALSE(Say(2, R"({"type":"mute","strip":4,"value":true})")) << "outside the bank of four";
    EXPECT_TRUE(Say(1, R"({"type":"select","strip":5})"));
    EXPECT_EQ(host.selected, 105u);
    EXPECT_TRUE(Say(1, R"({"type":"transport","action":"play"})"));
    EXPECT_TRUE(Say(1, R"({"type":"transport","action":"rewind_begin"})"));
    EXPECT_EQ(host.actions, (std::vector<mirvasdk::kit::TransportAction>{mirvasdk::kit::TransportAction::Play, mirvasdk::kit::TransportAction::BeginRewind}));
    EXPECT_TRUE(Say(1, R"({"type":"marker","index":1})"));
    EXPECT_EQ(host.gotoMarker, 1);
    core.SetButton(2, {"", "transport.gotoEnd"});
    EXPECT_TRUE(Say(1, R"({"type":"button","index":2})"));
    EXPECT_TRUE(Say(1, R"({"type":"button","index":3})")) << "an unbound button does nothing";
    EXPECT_EQ(host.commands, std::vector<std::string>{"transport.gotoEnd"});
    // Banks move by strips and stop at the ends.
    EXPECT_TRUE(Say(2, R"({"type":"bank","move":100})"));
    core.GetBank(2, offset, size);
    EXPECT_EQ(offset, 19u);
    EXPECT_TRUE(Say(2, R"({"type":"bank","move":-100})"));
    core.GetBank(2, offset, size);
    EXPECT_EQ(offset, 0u);
    // Each client hears its own bank: the one that moved gets the whole state again.
    std::vector<WebSurfaceCore::Outgoing> out;
    core.Poll(2000, out);
    for (const auto& m : out) {
        const Json j = Json::parse(m.text);
        if (m.client == 2)
            EXPECT_EQ(j["type"], "state");
        else
            EXPECT_EQ(j["type"], "update");
    }
}

TEST_F(WebSurfaceCoreTest, BadMessagesAreIgnoredAndCounted)
{
    ASSERT_TRUE(core.Open(1));
    PollFor(1);
    struct Case {
        std::string text;
        int malformed, unexpected;
    };
    const std::vector<Case> cases = {
        {"", 1, 0},
        {"{", 1, 0},
        {"[1,2]", 1, 0},
        {R"({"no":"type"})", 1, 0},
        {R"({"type":7})", 1, 0},
        {"{\"type\":\"fader\",\"strip\":0,\"value\":\"\xff\"}", 1, 0},
        {std::string(3000, '[') + std::string(3000, ']'), 0, 0}, // oversized, counted apart
        {R"({"type":"launch"})", 0, 1},
        {R"({"type":"fader","strip":0,"value":1.5})", 0, 1},
        {R"({"type":"fader","strip":-1,"value":0.5})", 0, 1},
        {R"({"type":"fader","strip":99,"value":0.5})", 0, 1},
        {R"({"type":"fader","strip":0,"value":true})", 0, 1},
        {R"({"type":"fader","strip":18446744073709551615,"value":0.5})", 0, 1},
        {R"({"type":"mute","strip":0,"value":1})", 0, 1},
        {R"({"type":"transport","action":"explode"})", 0, 1},
        {R"({"type":"bank","size":0})", 0, 1},
        {R"({"type":"bank","offset":"x"})", 0, 1},
        {R"({"type":"marker","index":2})", 0, 1},
        {R"({"type":"button","index":8})", 0, 1},
        {R"({"type":"ping","id":{"deep":[1]}})", 0, 1},
    };
    WebSurfaceCore::Counters before = core.GetCounters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_FALSE(Say(1, c.text));
        const WebSurfaceCore::Counters now = core.GetCounters();
        EXPECT_EQ(now.malformed - before.malformed, static_cast<std::uint64_t>(c.malformed));
        EXPECT_EQ(now.unexpected - before.unexpected, static_cast<std::uint64_t>(c.unexpected));
        before = now;
    }
    EXPECT_EQ(core.GetCounters().oversized, 1u);
    EXPECT_FLOAT_EQ(host.channels[100].fader, 0.75f) << "nothing reached the host";
    EXPECT_TRUE(host.actions.empty());
    EXPECT_FALSE(Say(99, R"({"type":"ping"})")) << "not an open client";
    // The stats a script can ask for.
    std::vector<WebSurfaceCore::Outgoing> replies;
    ASSERT_TRUE(core.HandleMessage(1, R"({"type":"stats"})", replies));
    ASSERT_EQ(replies.size(), 1u);
    const Json stats = Json::parse(replies[0].text);
    EXPECT_EQ(stats["ignored"]["oversized"], 1);
    EXPECT_EQ(stats["ignored"]["malformed"], 6);
    EXPECT_EQ(stats["clients"], 1);
}

TEST_F(WebSurfaceCoreTest, ClientsAreBoundedAndMetersThrottled)
{
    core.ApplySettings("max_clients=2\n");
    EXPECT_TRUE(core.Open(1));
    EXPECT_TRUE(core.Open(2));
    EXPECT_FALSE(core.Open(3));
    EXPECT_EQ(core.GetCounters().refused[static_cast<std::size_t>(WebRefusal::Full)], 1u);
    core.Close(2);
    EXPECT_TRUE(core.Open(3));

    PollFor(1, 1000);
    host.channels[100].meter = 0.5f;
    EXPECT_TRUE(PollFor(1, 1010).is_null()) << "a meter waits its turn";
    const Json later = PollFor(1, 1000 + WebSurfaceCore::kMeterIntervalMs);
    ASSERT_FALSE(later.is_null());
    EXPECT_FLOAT_EQ(later["strips"][0]["meter"].get<float>(), 0.5f);
}

TEST(WebSettingsTest, TextRoundTripAndToken)
{
    WebSettings base;
    base.token = "00112233445566778899aabbccddeeff";
    std::vector<std::string> messages;
    const WebSettings parsed =
        WebSettings::Parse("port=auto;listen=0.0.0.0;allow=192.0.2.0/24;max_clients=80;pairing=maybe", base, &messages);
    EXPECT_EQ(parsed.port, 0);
    EXPECT_EQ(parsed.listen, "0.0.0.0");
    EXPECT_EQ(parsed.allow.Format(), "192.0.2.0/24");
    EXPECT_EQ(parsed.maxClients, base.maxClients);
    EXPECT_EQ(parsed.token, base.token) << "a text without a token keeps the one there is";
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(parsed.NeedsToken());
    EXPECT_EQ(parsed.PageAddress(8080), "http://HOST:8080/?token=" + base.token);
    EXPECT_EQ(WebSettings::Parse(parsed.Format()), parsed);

    WebSettings loopback;
    EXPECT_FALSE(loopback.NeedsToken());
    EXPECT_EQ(loopback.PageAddress(8080), "http://127.0.0.1:8080/");
    EXPECT_TRUE(WebSettings::Parse("pairing=always").NeedsToken());
    EXPECT_FALSE(WebSettings::Parse("token=short", base, nullptr).token.empty());
    const std::string a = WebSettings::NewToken(), b = WebSettings::NewToken();
    EXPECT_TRUE(WebSettings::ValidToken(a));
    EXPECT_NE(a, b);
}

} // namespace
} // namespace zorweb
