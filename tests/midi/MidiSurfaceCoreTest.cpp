// The generic MIDI surface's core against an in-memory host: bytes in, host calls out; host
// state in, feedback bytes out. Bindings come from the settings text as scripts give them.

#include "FakeMidiHost.h"

#include "MidiSurfaceCore.h"

#include "../support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace zormiditest {
namespace {

namespace fs = std::filesystem;
using namespace zormidisurface;

class MidiCoreTest : public ::testing::Test {
protected:
    MidiCoreTest()
    {
        if (!dir.Made())
            throw std::runtime_error("no scratch folder");
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "user");
        core = std::make_unique<MidiSurfaceCore>(host, sink, MidiMapLibrary((dir / "data").string(), (dir / "user").string()));
        core->Connected(0);
    }
    ~MidiCoreTest() override
    {
        core.reset();
    }
    void Apply(const std::string& text)
    {
        const std::vector<std::string> errors = core->ApplySettings(text);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    void In(const Bytes& bytes) { core->HandleInput(bytes.data(), bytes.size(), now); }
    Bytes Tick(std::uint64_t advanceMs = 10)
    {
        now += advanceMs;
        core->Tick(now);
        return sink.Take();
    }
    void WriteMap(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    const zortest::ScratchFolder dir{"zormidi-core"};
    FakeMidiHost host;
    RecordingSink sink;
    std::unique_ptr<MidiSurfaceCore> core;
    std::uint64_t now = 1000;
};

TEST(MidiBindingTest, TextFormReadsBackAndBadTextIsNamed)
{
    for (const char* text : {"cc:1:7 strip.3.fader", "cc14:2:1 strip.1.fader min=0.1 max=0.9 curve=log pickup=yes",
                             "note:10:60 strip.1.mute mode=momentary led=note:10:61 on=5 off=1",
                             "nrpn:1:1234 selected.eq2 encoding=rel64 step=0.05", "pb:16 strip.8.fader invert=yes",
                             "pc:1:5 command:file.save", "cc:1:16 transport.jog encoding=rel2c",
                             "cc:1:20 bank.right led=none layer=shift", "rpn:3:0 strip.2.fader", "cc:1:5 button.16",
                             "cc:1:8 strip.2.pan pickup=yes", "cc:1:9 selected.send.2 encoding=rel2c",
                             "note:1:3 strip.4.send.1.on", "note:1:4 selected.send.12.on mode=momentary"}) {
        MidiBinding binding;
        std::string why;
        ASSERT_TRUE(MidiBinding::Parse(text, binding, why)) << text << ": " << why;
        EXPECT_EQ(binding.Format(), text);
    }
    const std::pair<const char*, const char*> bad[] = {
        {"cc:0:7 strip.1.fader", "give the channel (1..16) and the number (0..127)"},
        {"cc:1:128 strip.1.fader", "give the channel"},
        {"cc14:1:32 strip.1.fader", "(0..31)"},
        {"sysex:1 strip.1.fader", "is not a MIDI source"},
        {"cc:1:7 strip.0.fader", "strips count from 1"},
        {"cc:1:7 strip.1.balance", "is not a target"},
        {"cc:1:7 strip.1.send.0", "is not a target"},
        {"cc:1:7 strip.1.send.on", "is not a target"},
        {"cc:1:7 strip.1.send.1.off", "is not a target"},
        {"cc:1:7 strip.1.fader min=2", "\"min=2\" is not a good value"},
        {"cc:1:7 strip.1.fader colour=red", "\"colour\" is not a binding setting"},
        {"cc:1:7", "needs a source and a target"},
        {"cc:1:7 strip.1.fader pickup", "is not key=value"},
        {"cc:1:7 button.17", "user buttons are button.1..button.16"},
    };
    for (const auto& [text, reason] : bad) {
        MidiBinding binding;
        std::string why;
        EXPECT_FALSE(MidiBinding::Parse(text, binding, why)) << text;
        EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
    }
}

// Ticks have work only with a controller connected and something to show on it: what the
// core says agrees with what a tick sends.
TEST(MidiCoreTicksTest, AreWantedOnlyWhileSomethingIsShown)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"add=pc:1:5 command:file.save", false},
        {"add=cc:1:16 transport.jog encoding=rel2c", false},
        {"add=cc:1:9 strip.1.pan encoding=rel2c", false}, // an encoder without a ring
        {"add=cc:1:0 strip.1.fader led=none", false},
        {"add=cc:1:12 strip.1.pan encoding=rel2c led=cc:1:44", true},
        {"add=cc:1:0 strip.1.fader", true},
        {"add=note:1:16 strip.1.mute", true},
        {"add=note:1:41 transport.play", true},
        {"add=pc:1:5 command:file.save;add=cc:1:20 bank.right layer=shift;add=note:1:9 shift", true},
    };
    for (const auto& [bindings, wanted] : cases) {
        FakeMidiHost host;
        RecordingSink sink;
        MidiSurfaceCore core(host, sink, MidiMapLibrary("", ""));
        EXPECT_TRUE(core.ApplySettings(bindings).empty()) << bindings;
        EXPECT_FALSE(core.WantsTicks()) << bindings << ": not connected";
        core.Connected(0);
        EXPECT_EQ(core.WantsTicks(), wanted) << bindings;
        core.Tick(10);
        EXPECT_EQ(!sink.Take().empty(), wanted) << bindings << ": what the first tick sent";
        core.Disconnected();
        EXPECT_FALSE(core.WantsTicks()) << bindings;
    }
}

TEST_F(MidiCoreTest, AbsoluteSourcesOfEveryKindMoveTheFader)
{
    struct Case {
        const char* source;
        Bytes bytes;
        float value;
    };
    const Case cases[] = {
        {"cc:1:7", {0xB0, 7, 127}, 1.0f},
        {"cc14:1:7", {0xB0, 7, 0x40, 0xB0, 39, 0x00}, 8192.0f / 16383.0f},
        {"pb:2", {0xE1, 0x7F, 0x7F}, 1.0f},
        {"nrpn:1:130", {0xB0, 99, 1, 0xB0, 98, 2, 0xB0, 6, 0x20, 0xB0, 38, 0x00}, 4096.0f / 16383.0f},
        {"rpn:1:0", {0xB0, 101, 0, 0xB0, 100, 0, 0xB0, 6, 0x7F, 0xB0, 38, 0x7F}, 1.0f},
        {"note:1:60", {0x90, 60, 64}, 64.0f / 127.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        host.SetHostFader(2, 0.0f);
        Apply(std::string("delete=all;add=") + c.source + " strip.3.fader");
        In(c.bytes);
        EXPECT_NEAR(host.Fader(2), c.value, 1e-4);
    }
    // A 14-bit pair's lower half alone is no position; its upper half waits for it.
    Apply("delete=all;add=cc14:2:7 strip.3.fader");
    host.SetHostFader(2, 0.25f);
    In({0xB1, 39, 0x10});
    In({0xB1, 7, 0x7F});
    EXPECT_EQ(host.Fader(2), 0.25f);
    In({0xB1, 39, 0x7F});
    EXPECT_EQ(host.Fader(2), 1.0f);
}

TEST_F(MidiCoreTest, EachRelativeEncodingStepsTheFader)
{
    struct Case {
        const char* encoding;
        std::uint8_t up, down;
    };
    // One click each way: two's complement 1 / 127, sign and magnitude 1 / 65, offset 64: 65 / 63.
    const Case cases[] = {{"rel2c", 0x01, 0x7F}, {"relsm", 0x01, 0x41}, {"rel64", 0x41, 0x3F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        Apply(std::string("delete=all;add=cc:1:16 strip.1.fader step=0.1 encoding=") + c.encoding);
        host.SetHostFader(0, 0.5f);
        In({0xB0, 16, c.up});
        EXPECT_NEAR(host.Fader(0), 0.6f, 1e-5);
        In({0xB0, 16, c.down});
        In({0xB0, 16, c.down});
        EXPECT_NEAR(host.Fader(0), 0.4f, 1e-5);
        In({0xB0, 16, static_cast<std::uint8_t>(c.up + 4)}); // five clicks at once
        EXPECT_NEAR(host.Fader(0), 0.9f, 1e-5);
        In({0xB0, 16, static_cast<std::uint8_t>(c.up + 4)});
        EXPECT_EQ(host.Fader(0), 1.0f) << "held at the range's end";
    }
    // NRPN increment and decrement step too; a jog wheel moves the playhead by frames.
    Apply("delete=all;add=nrpn:1:5 strip.1.fader step=0.1;add=cc:1:60 transport.jog encoding=rel64 step=2");
    host.SetHostFader(0, 0.5f);
    In({0xB0, 99, 0, 0xB0, 98, 5, 0xB0, 96, 2, 0xB0, 97, 0});
    EXPECT_NEAR(host.Fader(0), 0.6f, 1e-5);
    In({0xB0, 60, 61});
    EXPECT_EQ(host.jog, -6.0f);
}

TEST_F(MidiCoreTest, RangeCurveAndInvertShapeTheValue)
{
    Apply("add=cc:1:1 strip.1.fader min=0.2 max=0.6 invert=yes;add=cc:1:2 strip.2.fader curve=log");
    In({0xB0, 1, 127});
    EXPECT_NEAR(host.Fader(0), 0.2f, 1e-5);
    In({0xB0, 1, 0});
    EXPECT_NEAR(host.Fader(0), 0.6f, 1e-5);
    In({0xB0, 2, 0});
    EXPECT_NEAR(host.Fader(1), 0.0f, 1e-5);
    In({0xB0, 2, 14}); // ~0.11 of the travel is already ~0.3 on a log curve
    EXPECT_NEAR(host.Fader(1), std::log10(1.0f + 9.0f * 14.0f / 127.0f), 1e-4);
}

TEST_F(MidiCoreTest, PickupHoldsTheFaderUntilTheControlCrossesTheHostValue)
{
    Apply("add=cc:1:0 strip.1.fader pickup=yes led=none");
    host.SetHostFader(0, 0.5f);
    In({0xB0, 0, 13});  // 0.10
    In({0xB0, 0, 38});  // 0.30: still below
    EXPECT_EQ(host.Fader(0), 0.5f);
    In({0xB0, 0, 80});  // 0.63: crossed 0.5 on the way
    EXPECT_NEAR(host.Fader(0), 80.0f / 127.0f, 1e-5);
    In({0xB0, 0, 20});  // picked up: follows freely
    EXPECT_NEAR(host.Fader(0), 20.0f / 127.0f, 1e-5);

    // The host moves the fader elsewhere: the control lets go until it reaches it again.
    host.SetHostFader(0, 0.9f);
    In({0xB0, 0, 25});
    EXPECT_EQ(host.Fader(0), 0.9f);
    In({0xB0, 0, 114}); // within reach of 0.9 (0.898)
    EXPECT_NEAR(host.Fader(0), 114.0f / 127.0f, 1e-5);

    // Banking puts another channel under the control: it picks up anew.
    Apply("bank=1;add=cc:1:100 bank.right");
    host.SetHostFader(1, 0.1f);
    In({0xB0, 100, 127});
    In({0xB0, 0, 100});
    EXPECT_EQ(host.Fader(1), 0.1f);
    // Without pickup the value jumps (strip 1 is still channel 2).
    Apply("delete=all;add=cc:1:0 strip.1.fader");
    In({0xB0, 0, 127});
    EXPECT_EQ(host.Fader(1), 1.0f);
}

TEST_F(MidiCoreTest, KeysToggleOrHoldAndTheMuteLedFollowsTheHost)
{
    Apply("add=note:1:16 strip.1.mute;add=note:1:17 strip.2.mute mode=momentary;add=note:1:94 transport.play;"
          "add=cc:1:43 transport.rewind;add=pc:1:3 command:file.save;add=note:1:50 marker.next;"
          "add=note:1:51 button.2;add=note:1:52 button.3");
    // A user button runs what the application's button assignment bound to it; an unbound one nothing.
    EXPECT_TRUE(core->SetButton("user2", {"data", "edit.undo"}));
    EXPECT_FALSE(core->SetButton("user17", {"", "edit.undo"}));
    In({0x90, 51, 127, 0x90, 52, 127});
    EXPECT_EQ(host.commands, std::vector<std::string>{"data|edit.undo"});
    host.commands.clear();
    In({0x90, 16, 127, 0x80, 16, 64});
    EXPECT_TRUE(host.channels[0].states[ZORREFAPP_CHANNEL_STATE_MUTE]);
    In({0x90, 16, 127, 0x90, 16, 0});
    EXPECT_FALSE(host.channels[0].states[ZORREFAPP_CHANNEL_STATE_MUTE]);
    In({0x90, 17, 127});
    EXPECT_TRUE(host.channels[1].states[ZORREFAPP_CHANNEL_STATE_MUTE]);
    In({0x90, 17, 0});
    EXPECT_FALSE(host.channels[1].states[ZORREFAPP_CHANNEL_STATE_MUTE]);
    In({0x90, 94, 127, 0x90, 94, 0, 0xB0, 43, 127, 0xB0, 43, 0, 0xC0, 3, 0x90, 50, 1});
    EXPECT_EQ(host.keys, (std::vector<mirvasdk::kit::TransportAction>{mirvasdk::kit::TransportAction::Play, mirvasdk::kit::TransportAction::BeginRewind,
                                                        mirvasdk::kit::TransportAction::EndRewind}));
    EXPECT_EQ(host.commands, std::vector<std::string>{"file.save"});
    EXPECT_EQ(host.navigations, (std::vector<std::pair<std::uint32_t, int>>{{ZORREFAPP_NAVIGATE_MARKERS, 1}}));

    // Feedback: everything once, then only what changed.
    const Bytes first = Tick();
    const Bytes muteOff = {0x90, 16, 0};
    EXPECT_NE(std::search(first.begin(), first.end(), muteOff.begin(), muteOff.end()), first.end());
    EXPECT_TRUE(Tick().empty());
    host.SetChannelState(101, ZORREFAPP_CHANNEL_STATE_MUTE, true);
    EXPECT_EQ(Tick(), (Bytes{0x90, 16, 127}));
    core->SetTransportLamp(MidiTargetKind::Play, true);
    host.SetChannelState(101, ZORREFAPP_CHANNEL_STATE_MUTE, false);
    EXPECT_EQ(Tick(), (Bytes{0x90, 16, 0, 0x90, 94, 127}));
}

// The fake host keeps pan and sends at numbers of its own, out of name order.
TEST_F(MidiCoreTest, PanAndSendsAreFoundByNameFollowTheHostAndBank)
{
    host.channels[15].hasSends = false; // as a master has none
    Apply("bank=8;add=cc:1:10 strip.1.pan pickup=yes;add=cc:1:11 strip.2.send.2;add=note:1:20 strip.1.send.1.on;"
          "add=note:1:21 selected.send.2.on mode=momentary;add=cc:1:12 selected.pan encoding=rel2c led=cc:1:44;"
          "add=cc:1:13 strip.8.send.1;add=cc:1:1 bank.right");
    // Pickup: the pan holds at the centre until the knob crosses it.
    In({0xB0, 10, 0});
    EXPECT_EQ(host.channels[0].pan, 0.5f);
    In({0xB0, 10, 127});
    EXPECT_EQ(host.channels[0].pan, 1.0f);
    In({0xB0, 11, 127});
    EXPECT_EQ(host.channels[1].sendLevel[1], 1.0f);
    EXPECT_EQ(host.channels[1].sendLevel[0], 0.0f);
    // Send on/off: a toggle by default, or held while held.
    In({0x90, 20, 127, 0x90, 20, 0});
    EXPECT_EQ(host.channels[0].sendOn[0], 1.0f);
    In({0x90, 21, 127});
    EXPECT_EQ(host.channels[0].sendOn[1], 1.0f);
    In({0x90, 21, 0});
    EXPECT_EQ(host.channels[0].sendOn[1], 0.0f);
    host.SelectChannel(102);
    In({0xB0, 12, 1});
    EXPECT_NEAR(host.channels[1].pan, 0.51f, 1e-5f); // "Balance" is a pan too

    // Feedback: the LED ring and the send's LED follow the host.
    Tick();
    const int queries = host.componentQueries;
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(host.componentQueries, queries); // looked up once per channel
    host.SetParameterValue(102, FakeMidiHost::kPanComponent, ZORREFAPP_PAN_PARAMETER_POSITION, 0.0f);
    host.SetParameterValue(101, FakeMidiHost::kSendComponents[0], ZORREFAPP_SEND_PARAMETER_ON, 0.0f);
    EXPECT_EQ(Tick(), (Bytes{0x90, 20, 0, 0xB0, 44, 0}));

    // Banking: strip 8 is channel 8, then the last channel, which has no sends.
    In({0xB0, 13, 127});
    EXPECT_EQ(host.channels[7].sendLevel[0], 1.0f);
    In({0xB0, 1, 127});
    const int writes = host.componentWrites;
    In({0xB0, 13, 0});
    EXPECT_EQ(host.componentWrites, writes);
    In({0xB0, 10, 0}); // a new channel under the knob: pickup anew
    EXPECT_EQ(host.channels[8].pan, 0.5f);
}

TEST_F(MidiCoreTest, MotorFadersFollowTheHostWithoutEchoingTheHand)
{
    Apply("add=cc14:1:0 strip.1.fader;add=pb:2 strip.2.fader;add=cc:1:16 strip.1.fader encoding=rel2c led=cc:1:48");
    Tick();
    host.SetHostFader(0, 1.0f);
    host.SetHostFader(1, 0.0f);
    EXPECT_EQ(Tick(), (Bytes{0xB0, 48, 127, 0xB0, 0, 0x7F, 0xB0, 32, 0x7F, 0xE1, 0, 0}));
    // The hand moves fader 2: no echo of its own position back to it.
    In({0xE1, 0x00, 0x40});
    EXPECT_TRUE(Tick().empty());
}

TEST_F(MidiCoreTest, BankingAndShiftChooseWhatTheControlsReach)
{
    Apply("bank=8;add=cc:1:0 strip.1.fader;add=cc:1:1 bank.right;add=cc:1:2 bank.left;add=cc:1:3 shift;"
          "add=cc:1:0 strip.2.fader layer=shift;add=note:1:0 strip.1.mute");
    In({0xB0, 0, 0});
    EXPECT_EQ(host.Fader(0), 0.0f);
    In({0xB0, 1, 127, 0xB0, 1, 0});
    EXPECT_EQ(core->BankOffset(), 8u);
    In({0xB0, 0, 0});
    EXPECT_EQ(host.Fader(8), 0.0f);
    In({0xB0, 1, 127}); // sixteen channels: no further
    EXPECT_EQ(core->BankOffset(), 8u);
    // The mute LED now shows channel 9's mute.
    Tick();
    host.SetChannelState(109, ZORREFAPP_CHANNEL_STATE_MUTE, true);
    EXPECT_EQ(Tick(), (Bytes{0x90, 0, 127}));
    In({0xB0, 2, 127});
    EXPECT_EQ(core->BankOffset(), 0u);
    EXPECT_EQ(Tick(), (Bytes{0x90, 0, 0}));
    // Shift held: the same fader reaches strip 2 instead.
    In({0xB0, 3, 127});
    EXPECT_TRUE(core->ShiftHeld());
    In({0xB0, 0, 127});
    EXPECT_EQ(host.Fader(1), 1.0f);
    EXPECT_EQ(host.Fader(0), 0.0f);
    In({0xB0, 3, 0});
    EXPECT_FALSE(core->ShiftHeld());
    // The selected channel.
    Apply("add=cc:1:9 selected.fader");
    host.selected = 104;
    In({0xB0, 9, 127});
    EXPECT_EQ(host.Fader(3), 1.0f);
}

TEST_F(MidiCoreTest, FeedbackKeepsToTheByteRateAndSendsTheLatestValue)
{
    std::string text = "rate=300";
    for (int i = 0; i < 16; ++i)
        text += ";add=note:1:" + std::to_string(i) + " strip." + std::to_string(i + 1) + ".mute";
    Apply(text);
    // 300 bytes/s: 30 bytes (ten LEDs) a tenth of a second at most, 3 bytes every 10 ms.
    std::size_t total = Tick(100).size();
    EXPECT_EQ(total, 30u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tick(10).size(), 3u);
    EXPECT_EQ(Tick(1000).size(), 9u) << "the rest";
    // An LED still waiting for its turn goes out as it is then: not at all when it went back.
    for (std::uint32_t id = 101; id <= 111; ++id)
        host.SetChannelState(id, ZORREFAPP_CHANNEL_STATE_MUTE, true);
    EXPECT_EQ(Tick(100).size(), 30u);
    host.SetChannelState(111, ZORREFAPP_CHANNEL_STATE_MUTE, false);
    host.SetChannelState(102, ZORREFAPP_CHANNEL_STATE_MUTE, false);
    EXPECT_EQ(Tick(100), (Bytes{0x90, 1, 0}));

    // LEDs changing on every tick, one message's worth of rate a tick: each gets its turn.
    Tick(1000);
    std::set<int> seen;
    for (int tick = 0; tick < 40; ++tick) {
        for (std::uint32_t id = 101; id <= 116; ++id)
            host.SetChannelState(id, ZORREFAPP_CHANNEL_STATE_MUTE, tick % 2 == 0);
        const Bytes sent = Tick(10);
        for (std::size_t i = 0; i + 2 < sent.size(); i += 3)
            seen.insert(sent[i + 1]);
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(MidiCoreTest, ScriptLearnBindsTheNextControlAndReplacesItsEarlierBinding)
{
    Apply("add=cc:1:20 strip.1.mute");
    Apply("learn=strip.3.fader");
    EXPECT_TRUE(core->IsLearning());
    In({0x90, 5, 0});       // a release is not a control being moved
    In({0xB0, 20, 100});    // learned: no mute toggled
    EXPECT_FALSE(core->IsLearning());
    EXPECT_FALSE(host.channels[0].states[0]);
    EXPECT_EQ(core->GetSettings().bindings.size(), 1u);
    EXPECT_EQ(core->GetSettings().bindings[0].Format(), "cc:1:20 strip.3.fader");
    In({0xB0, 20, 127});
    EXPECT_EQ(host.Fader(2), 1.0f);
    // A 14-bit control's halves come one after the other: the pair is learned.
    Apply("learn=strip.4.fader");
    In({0xB0, 2, 0x40, 0xB0, 34, 0x00});
    EXPECT_EQ(core->GetSettings().bindings.back().Format(), "cc14:1:2 strip.4.fader");
    In({0xB0, 2, 0x7F, 0xB0, 34, 0x7F});
    EXPECT_EQ(host.Fader(3), 1.0f);
}

TEST_F(MidiCoreTest, SettingsTextReadsBackAndNamesWhatItRefuses)
{
    Apply("transport=udp;local=127.0.0.1:9200;remote=127.0.0.1:9201;rate=0;bank=4;"
          "bind=cc:1:7 strip.1.fader;bind=note:1:1 transport.play;button.user3.command=file.save;"
          "button.user3.data=a\\sb");
    EXPECT_EQ(core->GetSettings().buttons.at("user3"), (MidiSettings::Button{"a;b", "file.save"}));
    const MidiSettings settings = core->GetSettings();
    EXPECT_EQ(MidiSettings::Parse(settings.Format()), settings);
    EXPECT_EQ(settings.bindings.size(), 2u);
    // A text with bind entries replaces the list; add and delete edit it.
    Apply("bind=cc:1:8 strip.2.fader");
    EXPECT_EQ(core->GetSettings().bindings.size(), 1u);
    Apply("add=cc:1:9 strip.3.fader;add=cc:1:8 strip.4.fader;delete=cc:1:9");
    ASSERT_EQ(core->GetSettings().bindings.size(), 1u);
    EXPECT_EQ(core->GetSettings().bindings[0].target.strip, 4u);

    const std::vector<std::string> errors =
        core->ApplySettings("bank=0;rate=fast;local=10.0.0.1:5;bind=cc:1:7 strip.1.nothing;delete=xx;learn=nowhere;"
                            "button.user0.command=x");
    ASSERT_EQ(errors.size(), 7u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "bank: \"0\" is not 1..64");
    EXPECT_EQ(core->GetSettings().bankSize, 4u) << "a bad value keeps what was there";
    EXPECT_FALSE(core->IsLearning());
}

TEST_F(MidiCoreTest, ShippedMapsLoadAndADamagedMapIsRefusedKeepingTheEarlierOne)
{
    const char* source = std::getenv("ZOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "plugins" / "midi" / "maps"))
        fs::copy_file(entry.path(), dir / "data" / entry.path().filename());
    EXPECT_EQ(core->Maps().List().size(), 2u);
    Apply("map=korg-nanokontrol2");
    EXPECT_EQ(core->GetSettings().bindings.size(), 51u);
    In({0xB0, 41, 127, 0xB0, 41, 0});
    EXPECT_EQ(host.keys, std::vector<mirvasdk::kit::TransportAction>{mirvasdk::kit::TransportAction::Play});

    const std::pair<const char*, const char*> damaged[] = {
        {"<midimap version='1'><binding source='cc:1:1' target='strip.1.fader'/>", "not well-formed XML"},
        {"<map version='1'/>", "the root element is <map>, not <midimap>"},
        {"<midimap version='2'/>", "version \"2\" is not 1"},
        {"<midimap version='1'><bind source='cc:1:1' target='x'/></midimap>", "unknown element <bind>"},
        {"<midimap version='1'><binding source='cc:1:1' target='strip.1.fader'/>"
         "<binding source='cc:1:999' target='strip.1.fader'/></midimap>", "binding 2: \"cc:1:999\""},
        {"<midimap version='1'><binding source='cc:1:1' target='strip.1.fader' speed='9'/></midimap>",
         "binding 1: \"speed\" is not a binding setting"},
        {"<!DOCTYPE m [<!ENTITY e 'x'>]><midimap version='1'/>", "not well-formed XML"},
    };
    for (const auto& [text, reason] : damaged) {
        SCOPED_TRACE(text);
        WriteMap(dir / "user" / "broken.xml", text);
        const std::vector<std::string> errors = core->ApplySettings("map=broken");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("map \"broken\" (" + (dir / "user" / "broken.xml").string() + "): "), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(reason), std::string::npos) << errors[0];
        EXPECT_EQ(core->GetSettings().map, "korg-nanokontrol2");
        EXPECT_EQ(core->GetSettings().bindings.size(), 51u);
    }
    // A user's map of a shipped map's name is the one used; nothing is written to either folder.
    const std::string mine = "<midimap version='1' name='Mine'><binding source='cc:1:41' target='transport.stop'/></midimap>";
    WriteMap(dir / "user" / "korg-nanokontrol2.xml", mine);
    Apply("map=korg-nanokontrol2");
    EXPECT_EQ(core->GetSettings().bindings.size(), 1u);
    std::ifstream in(dir / "user" / "korg-nanokontrol2.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
    EXPECT_EQ(core->ApplySettings("map=../../etc/passwd").size(), 1u);
    EXPECT_EQ(core->ApplySettings("map=nothing-here")[0], "map \"nothing-here\": no such map; refused, the bindings before it stay");
}

TEST_F(MidiCoreTest, HostileBytesLeaveTheCoreSane)
{
    Apply("map=;add=cc14:1:7 strip.1.fader;add=nrpn:1:1 strip.2.fader;add=pb:1 strip.3.fader");
    std::uint32_t seed = 7;
    Bytes noise(20000);
    for (auto& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    In(noise);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(host.Fader(i) >= 0.0f && host.Fader(i) <= 1.0f);
    Tick();
}

} // namespace
} // namespace zormiditest
