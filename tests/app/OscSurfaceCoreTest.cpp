#include "OscSettings.h"
#include "OscSurfaceCore.h"
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zorosc {
namespace {

using testing::Arg;
using testing::Packet;
using testing::RecordingHost;
using testing::RecordingSink;

constexpr OscPeer kClient{0x7F000001u, 40000};

class OscSurfaceCoreTest : public ::testing::Test {
protected:
    bool Send(const std::string& path, const std::vector<Arg>& args = {})
    {
        const std::vector<std::uint8_t> bytes = Packet(path, args);
        return core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }
    bool SendBytes(const std::vector<std::uint8_t>& bytes)
    {
        return core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }

    RecordingHost host;
    RecordingSink sink;
    OscSurfaceCore core{host, sink};
};

struct AddressCase {
    const char* name;
    std::string path;
    std::vector<Arg> args;
    std::vector<std::string> calls;
};

// Transport actions are numbered as OscTransportAction declares them.
TEST_F(OscSurfaceCoreTest, AddressesDriveTheHost)
{
    const std::vector<AddressCase> cases = {
        {"play", "/transport_play", {}, {"transport 0"}},
        {"play pressed as float", "/transport_play", {Arg::F(1)}, {"transport 0"}},
        {"play released", "/transport_play", {Arg::F(0)}, {}},
        {"stop", "/transport_stop", {Arg::I(1)}, {"transport 1"}},
        {"record", "/rec_enable_toggle", {}, {"transport 2"}},
        {"forward starts", "/ffwd", {}, {"transport 3"}},
        {"rewind starts", "/rewind", {Arg::T()}, {"transport 5"}},
        {"goto start", "/goto_start", {}, {"transport 7"}},
        {"loop", "/loop_toggle", {}, {"transport 8"}},
        {"next marker", "/next_marker", {}, {"transport 9"}},
        {"previous marker", "/prev_marker", {}, {"transport 10"}},
        {"marker by number", "/marker", {Arg::I(2)}, {"marker 1"}},
        {"marker by name", "/marker", {Arg::S("Chorus")}, {"marker 2"}},
        {"unknown marker name", "/marker", {Arg::S("Coda")}, {}},
        {"marker past the end", "/marker", {Arg::I(4)}, {}},
        {"jog", "/jog", {Arg::F(-2.5f)}, {"jog -2.500"}},
        {"jog as double", "/jog", {Arg::D(3)}, {"jog 3.000"}},
        {"fader", "/strip/fader", {Arg::I(2), Arg::F(0.5f)}, {"fader 1001 0.500"}},
        {"fader with a whole number", "/strip/fader", {Arg::I(1), Arg::I(1)}, {"fader 1000 1.000"}},
        {"mute", "/strip/mute", {Arg::I(3), Arg::I(1)}, {"state 1002 0 1"}},
        {"solo off", "/strip/solo", {Arg::I(1), Arg::F(0)}, {"state 1000 1 0"}},
        {"record arm", "/strip/recenable", {Arg::I(8), Arg::I(1)}, {"state 1007 2 1"}},
        {"select", "/strip/select", {Arg::I(4), Arg::I(1)}, {"select 1003"}},
        {"deselect does nothing", "/strip/select", {Arg::I(4), Arg::I(0)}, {}},
        {"master fader", "/master/fader", {Arg::F(0.25f)}, {"fader 999 0.250"}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Send(c.path, c.args));
        EXPECT_EQ(host.Take(), c.calls);
    }
}

TEST_F(OscSurfaceCoreTest, WindKeysToggleWithTheHostsLamp)
{
    Send("/ffwd");
    core.SetTransportLamp(OscTransportLamp::Forward, true);
    Send("/ffwd");
    core.SetTransportLamp(OscTransportLamp::Rewind, true);
    Send("/rewind");
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"transport 3", "transport 4", "transport 6"}));
}

// Every one of these is ignored: no host call, no client recorded, nothing sent.
TEST_F(OscSurfaceCoreTest, HostilePacketsAreIgnored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::uint8_t> truncated = Packet("/strip/fader", {Arg::I(1), Arg::F(0.5f)});
    truncated.resize(truncated.size() - 4);
    std::vector<std::uint8_t> misaligned = Packet("/transport_play");
    misaligned.push_back(0);
    std::vector<std::uint8_t> wrongTags = Packet("/strip/fader", {Arg::I(1), Arg::F(0.5f)});
    // Claim a string where the bytes hold a float.
    *std::find(wrongTags.begin(), wrongTags.end(), 'f') = 's';
    std::vector<std::uint8_t> oversized = Packet("/strip/name", {Arg::I(1), Arg::S(std::string(9000, 'x'))});
    std::vector<std::uint8_t> noPathNul(64, 'a');
    noPathNul[0] = '/';

    // Bundles nested deeper than allowed, and one whose element claims more bytes than exist.
    std::vector<std::uint8_t> deep = Packet("/transport_play");
    for (int i = 0; i < 6; ++i) {
        std::vector<std::uint8_t> bundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        const std::uint32_t n = static_cast<std::uint32_t>(deep.size());
        bundle.insert(bundle.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
        bundle.insert(bundle.end(), deep.begin(), deep.end());
        deep = bundle;
    }
    std::vector<std::uint8_t> lyingBundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xF0};
    const std::vector<std::uint8_t> play = Packet("/transport_play");
    lyingBundle.insert(lyingBundle.end(), play.begin(), play.end());

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"no leading slash", Packet("transport_play")},
        {"unknown address", Packet("/transport_explode")},
        {"truncated arguments", truncated},
        {"size not a multiple of four", misaligned},
        {"type tags that lie", wrongTags},
        {"oversized", oversized},
        {"path without end", noPathNul},
        {"bundle nested too deep", deep},
        {"bundle element longer than the bundle", lyingBundle},
        {"play with a string", Packet("/transport_play", {Arg::S("yes")})},
        {"fader missing its value", Packet("/strip/fader", {Arg::I(1)})},
        {"fader without arguments", Packet("/strip/fader")},
        {"fader value above 1", Packet("/strip/fader", {Arg::I(1), Arg::F(1.5f)})},
        {"fader value negative", Packet("/strip/fader", {Arg::I(1), Arg::F(-0.1f)})},
        {"fader value NaN", Packet("/strip/fader", {Arg::I(1), Arg::F(nan)})},
        {"fader value infinite", Packet("/strip/fader", {Arg::I(1), Arg::F(inf)})},
        {"strip zero", Packet("/strip/mute", {Arg::I(0), Arg::I(1)})},
        {"strip negative", Packet("/strip/mute", {Arg::I(-1), Arg::I(1)})},
        {"strip huge", Packet("/strip/fader", {Arg::I(2147483647), Arg::F(0.5f)})},
        {"strip beyond the bank", Packet("/strip/solo", {Arg::I(9), Arg::I(1)})},
        {"strip fractional", Packet("/strip/mute", {Arg::F(1.5f), Arg::I(1)})},
        {"strip as string", Packet("/strip/mute", {Arg::S("1"), Arg::I(1)})},
        {"unknown strip control", Packet("/strip/explode", {Arg::I(1), Arg::I(1)})},
        {"button zero", Packet("/button", {Arg::I(0)})},
        {"button nine", Packet("/button", {Arg::I(9)})},
        {"button as float fraction", Packet("/button", {Arg::F(2.5f)})},
        {"jog NaN", Packet("/jog", {Arg::F(nan)})},
        {"jog without value", Packet("/jog")},
        {"marker without argument", Packet("/marker")},
        {"marker zero", Packet("/marker", {Arg::I(0)})},
        {"set_surface bank too large", Packet("/set_surface", {Arg::I(9)})},
        {"set_surface port out of range",
         Packet("/set_surface", {Arg::I(8), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(70000)})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SendBytes(bytes));
    }
    EXPECT_TRUE(host.Take().empty());
    EXPECT_FALSE(core.GetClient().Valid());
    EXPECT_EQ(core.GetBankSize(), 8u);
    core.SetTransportLamp(OscTransportLamp::Play, true);
    EXPECT_TRUE(sink.Take().empty()) << "no hostile packet may make its sender the client";
}

TEST_F(OscSurfaceCoreTest, RandomBytesNeverReachTheHost)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 96);
    const char* prefixes[] = {"", "/", "/strip/fader\0\0\0\0,", "#bundle"};
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> bytes;
        const char* prefix = prefixes[round % 4];
        bytes.insert(bytes.end(), prefix, prefix + std::strlen(prefix));
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }
    // Random bytes can spell a valid press now and then; what must hold is that nothing
    // crashed and the core still works.
    host.Take();
    EXPECT_TRUE(Send("/transport_play"));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 0"});
}

TEST_F(OscSurfaceCoreTest, BundlesRunEveryMessage)
{
    std::vector<std::uint8_t> bundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const auto& element : {Packet("/transport_play"), Packet("/strip/mute", {Arg::I(1), Arg::I(1)})}) {
        const std::uint32_t n = static_cast<std::uint32_t>(element.size());
        bundle.insert(bundle.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
        bundle.insert(bundle.end(), element.begin(), element.end());
    }
    EXPECT_TRUE(SendBytes(bundle));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"transport 0", "state 1000 0 1"}));
}

TEST_F(OscSurfaceCoreTest, BanksMoveOverTheChannelsAndStopAtTheEnds)
{
    Send("/bank_down");
    EXPECT_EQ(core.GetBankOffset(), 0u);
    Send("/bank_up");
    EXPECT_EQ(core.GetBankOffset(), 8u);
    Send("/bank_up", {Arg::I(0)}); // release
    EXPECT_EQ(core.GetBankOffset(), 8u);
    Send("/bank_up");
    EXPECT_EQ(core.GetBankOffset(), 12u) << "the last bank ends with the last of 20 channels";
    Send("/bank_up");
    EXPECT_EQ(core.GetBankOffset(), 12u);
    host.Take();
    Send("/strip/fader", {Arg::I(8), Arg::F(1)});
    EXPECT_EQ(host.Take(), std::vector<std::string>{"fader 1019 1.000"});

    // A smaller surface: strips past its size are refused, and banks step by its size.
    Send("/set_surface", {Arg::I(4)});
    EXPECT_EQ(core.GetBankOffset(), 0u);
    EXPECT_FALSE(Send("/strip/mute", {Arg::I(5), Arg::I(1)}));
    Send("/bank_up");
    EXPECT_EQ(core.GetBankOffset(), 4u);
    host.Take();
    Send("/strip/mute", {Arg::I(1), Arg::I(1)});
    EXPECT_EQ(host.Take(), std::vector<std::string>{"state 1004 0 1"});
}

TEST_F(OscSurfaceCoreTest, UserButtonsRunTheirCommands)
{
    OscSettings::Button button{"data", "transport.gotoStart"};
    core.SetButton(2, button);
    Send("/button", {Arg::I(3)});
    Send("/button", {Arg::I(3), Arg::I(0)}); // release
    Send("/button", {Arg::I(1)});            // nothing bound
    EXPECT_EQ(host.Take(), std::vector<std::string>{"exec data|transport.gotoStart"});
}

TEST_F(OscSurfaceCoreTest, FeedbackGoesToTheLastClientOrTheFixedPort)
{
    core.SetTransportLamp(OscTransportLamp::Play, true);
    EXPECT_TRUE(sink.Take().empty()) << "nobody to tell yet";

    // The first client hears the whole transport state, then only changes.
    Send("/transport_stop", {Arg::I(0)});
    std::vector<std::string> sent = sink.Take();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "/transport_play i 1"), sent.end());
    core.SetTransportLamp(OscTransportLamp::Play, true);
    EXPECT_TRUE(sink.Take().empty()) << "no change, no message";
    core.SetTransportLamp(OscTransportLamp::Play, false);
    core.SetTimeDisplay(0, "00:00:01:02");
    core.SetTimeDisplay(1, "1.080");
    EXPECT_EQ(sink.Take(), (std::vector<std::string>{"/transport_play i 0", "/position/smpte s 00:00:01:02"}));

    // A fixed feedback port wins over the sender's.
    core.ApplySettings("port=3819\nfeedback_port=9000\n");
    core.SetTransportLamp(OscTransportLamp::Cycle, true);
    {
        std::lock_guard lock(sink.mutex);
        ASSERT_EQ(sink.peers.size(), 1u);
        EXPECT_EQ(sink.peers[0], (OscPeer{0x7F000001u, 9000}));
        EXPECT_EQ(sink.sent[0], "/loop_toggle i 1");
    }
}

TEST_F(OscSurfaceCoreTest, TicksSendStripChangesAndTheHeartbeat)
{
    Send("/set_surface", {Arg::I(2)});
    sink.Take();
    core.Tick(1000);
    const std::vector<std::string> first = sink.Take();
    EXPECT_EQ(first, (std::vector<std::string>{
                         "/strip/name is 1 ch1000", "/strip/fader if 1 0.250", "/strip/mute ii 1 0",
                         "/strip/solo ii 1 0", "/strip/recenable ii 1 0", "/strip/select ii 1 0",
                         "/strip/meter if 1 0.000", "/strip/name is 2 ch1001", "/strip/fader if 2 0.500",
                         "/strip/mute ii 2 0", "/strip/solo ii 2 0", "/strip/recenable ii 2 0",
                         "/strip/select ii 2 1", "/strip/meter if 2 0.000"}));
    core.Tick(1000 + OscSurfaceCore::kStripRefreshMs);
    EXPECT_TRUE(sink.Take().empty()) << "unchanged strips stay quiet";
    host.fader = 0.75f;
    core.Tick(1000 + 2 * OscSurfaceCore::kStripRefreshMs);
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"/strip/fader if 1 0.750"});
    core.Tick(2000);
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"/heartbeat f 1.000"});
    core.Tick(2500);
    core.Tick(3000);
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"/heartbeat f 0.000"});
}

TEST(OscSettingsTest, RoundTripAndDamagedText)
{
    OscSettings settings;
    settings.port = 9100;
    settings.feedbackPort = 9101;
    settings.buttons[0] = {"", "transport.play"};
    settings.buttons[7] = {"line\nbreak\\x=y", "edit.undo"};
    EXPECT_EQ(OscSettings::Parse(settings.Format()), settings);

    struct Case {
        const char* name;
        std::string text;
        std::uint16_t port, feedbackPort;
        std::string button1;
    };
    const std::vector<Case> cases = {
        {"empty", "", 3819, 0, ""},
        {"port zero keeps the default", "port=0\n", 3819, 0, ""},
        {"port auto: any free port", "port=auto\nfeedback_port=9000", 0, 9000, ""},
        {"port too large", "port=70000\nfeedback_port=9000", 3819, 9000, ""},
        {"port with junk", "port=12ab\n", 3819, 0, ""},
        {"windows line ends", "port=4000\r\nbutton1.command=a\r\n", 4000, 0, "a"},
        {"unknown keys and lines without '='", "hello\nbutton9.command=x\nbutton1.command=b\n", 3819, 0, "b"},
        {"binary noise", std::string("\0\xff=\n=\n", 6), 3819, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OscSettings parsed = OscSettings::Parse(c.text);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.feedbackPort, c.feedbackPort);
        EXPECT_EQ(parsed.buttons[0].commandID, c.button1);
    }
}

} // namespace
} // namespace zorosc
