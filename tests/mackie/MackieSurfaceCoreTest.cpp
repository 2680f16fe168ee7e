// The protocol core against an in-memory host and emulated units: bytes go both ways
// through the same parser a unit would use, so every check reads what a unit would show.

#include "EmulatedUnit.h"
#include "FakeMackieHost.h"

#include "MackieButtonTable.h"
#include "MackieKeyTable.h"
#include "MackieSurfaceCore.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

namespace zormackietest {
namespace {

using zormackie::MackieSurfaceCore;
namespace mcu = zormackie::mcu;

class CaptureSink : public zormackie::MackieFeedbackSink {
public:
    void Send(std::size_t unit, const std::uint8_t* data, std::size_t size) override
    {
        queued[unit].insert(queued[unit].end(), data, data + size);
        total[unit] += size;
    }
    void FeedbackWanted() override { wanted = true; }
    bool wanted = false;
    std::map<std::size_t, Bytes> queued;
    std::map<std::size_t, std::uint64_t> total;
};

class MackieCoreTest : public ::testing::Test {
protected:
    MackieCoreTest() { host.core = &core; }

    // Settings, then every unit connects and answers the handshake.
    void Connect(const std::string& settings, std::uint32_t cable = 0)
    {
        const zormackie::MackieSettings applied = core.ApplySettings(settings);
        units.clear();
        for (const std::string& name : applied.order)
            units.emplace_back(zormackie::MackieSettings::IsExtender(name) ? mcu::kModelExtender : mcu::kModelMain);
        for (std::size_t i = 0; i < units.size(); ++i)
            core.UnitConnected(i, now, cable);
        Pump();
    }
    // Delivers what the core sent and what the units answered, until both are quiet; a
    // refresh the core asked for runs at once, as the device's feedback thread runs it.
    void Pump()
    {
        for (int round = 0; round < 10; ++round) {
            bool moved = false;
            if (sink.wanted && refreshAtOnce) {
                sink.wanted = false;
                core.Refresh(now);
            }
            for (std::size_t i = 0; i < units.size(); ++i) {
                Bytes bytes;
                bytes.swap(sink.queued[i]);
                if (!bytes.empty()) {
                    units[i].Feed(bytes);
                    moved = true;
                }
                std::vector<Bytes> outbox;
                outbox.swap(units[i].outbox);
                for (const Bytes& answer : outbox) {
                    core.HandleInput(i, answer.data(), answer.size(), now);
                    moved = true;
                }
            }
            if (!moved)
                return;
        }
    }
    void Tick(std::uint64_t ms = 10, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            now += ms;
            core.Tick(now);
            Pump();
        }
    }
    void Send(std::size_t unit, const Bytes& bytes)
    {
        core.HandleInput(unit, bytes.data(), bytes.size(), now);
        Pump();
    }
    static int Wire(float value) { return mcu::FaderToWire(value); }

    FakeMackieHost host;
    CaptureSink sink;
    MackieSurfaceCore core{host, sink};
    std::deque<EmulatedUnit> units; // never moved: their parsers point at them
    bool refreshAtOnce = true;
    std::uint64_t now = 100000;
};

constexpr const char* kMainOnly = "order=main;rate=0";
constexpr const char* kFourUnits = "order=main,ext1,ext2,ext3;rate=0";

TEST_F(MackieCoreTest, HandshakeAnswersTheChallengeAndBringsTheUnitOnline)
{
    Connect(kMainOnly);
    EXPECT_EQ(units[0].deviceQueries, 1);
    EXPECT_TRUE(units[0].handshakeOk);
    EXPECT_FALSE(units[0].handshakeFailed);
    EXPECT_TRUE(core.IsUnitOnline(0));

    // Keep-alive: the query again after its interval; a unit that then stays silent is offline
    // and gets everything again when it answers.
    units[0].answerQueries = false;
    Tick(10);
    Tick(MackieSurfaceCore::kKeepAliveMs);
    EXPECT_EQ(units[0].deviceQueries, 2);
    for (int i = 0; i < 4; ++i)
        Tick(MackieSurfaceCore::kKeepAliveMs);
    EXPECT_FALSE(core.IsUnitOnline(0));
    units[0].lcd.assign(mcu::kLcdSize, '#');
    units[0].answerQueries = true;
    Tick(MackieSurfaceCore::kKeepAliveMs);
    Tick(10);
    EXPECT_TRUE(core.IsUnitOnline(0));
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
}

// Ticks have work while a unit is online, or when the query looking for one on an open port
// is due; otherwise a host may leave them out.
TEST_F(MackieCoreTest, TicksAreWantedWhileAUnitIsOnlineOrItsQueryIsDue)
{
    core.ApplySettings("order=main,ext1;rate=0");
    units.emplace_back(mcu::kModelMain);
    units.emplace_back(mcu::kModelExtender);
    EXPECT_FALSE(core.WantsTicks(now)) << "no port open";
    units[0].answerQueries = units[1].answerQueries = false;
    core.UnitConnected(0, now);
    Pump();
    EXPECT_FALSE(core.WantsTicks(now)) << "just asked";
    EXPECT_TRUE(core.WantsTicks(now + MackieSurfaceCore::kKeepAliveMs)) << "the next query due";
    Tick(MackieSurfaceCore::kKeepAliveMs);
    EXPECT_EQ(units[0].deviceQueries, 2);
    EXPECT_FALSE(core.WantsTicks(now)) << "asked again";

    units[0].answerQueries = true;
    Tick(MackieSurfaceCore::kKeepAliveMs);
    ASSERT_TRUE(core.IsUnitOnline(0));
    EXPECT_TRUE(core.WantsTicks(now)) << "online: meters and keep-alive";
    core.UnitDisconnected(0);
    EXPECT_FALSE(core.WantsTicks(now)) << "its port gone, the extender's never open";
}

TEST_F(MackieCoreTest, ShortOrForeignHandshakeMessagesAreIgnored)
{
    core.ApplySettings(kMainOnly);
    units.emplace_back(mcu::kModelMain);
    units[0].answerQueries = false;
    core.UnitConnected(0, now);
    Pump();
    // A query without its challenge, another maker's sysex, a confirmation without serial.
    Send(0, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x01, 1, 2, 3, 0xF7});
    Send(0, {0xF0, 0x00, 0x00, 0x41, 0x14, 0x03, 1, 2, 3, 4, 5, 6, 7, 0xF7});
    Send(0, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x03, 0xF7});
    EXPECT_FALSE(core.IsUnitOnline(0));
    EXPECT_FALSE(units[0].handshakeOk);
}

TEST_F(MackieCoreTest, PlayKeyDrivesTheHostAndTheHostLightsTheLamp)
{
    Connect(kMainOnly);
    Send(0, EmulatedUnit::Press(mcu::kPlay));
    Send(0, EmulatedUnit::Release(mcu::kPlay));
    ASSERT_EQ(host.actions.size(), 1u);
    EXPECT_EQ(host.actions[0], mirvasdk::kit::TransportAction::Play);
    EXPECT_EQ(units[0].lamps[mcu::kPlay], 0x7F);
    EXPECT_EQ(units[0].lamps[mcu::kStop], 0x00);

    // Wind keys are momentary: press begins, release ends.
    Send(0, EmulatedUnit::Press(mcu::kRewind));
    Send(0, {0x80, mcu::kRewind, 0x40});
    EXPECT_EQ(host.actions.back(), mirvasdk::kit::TransportAction::EndRewind);
    EXPECT_EQ(host.actions[host.actions.size() - 2], mirvasdk::kit::TransportAction::BeginRewind);
}

TEST_F(MackieCoreTest, FaderMovesItsChannelAndTheMotorDoesNotFightATouchedFader)
{
    Connect(kMainOnly);
    Tick();
    EXPECT_EQ(units[0].faders[2], Wire(0.75f));

    Send(0, EmulatedUnit::Press(mcu::kFaderTouch + 2));
    Send(0, EmulatedUnit::Fader(2, 4096));
    EXPECT_NEAR(host.channels[2].fader, 4096 / 16383.f, 1e-4);
    EXPECT_EQ(host.channels[1].fader, 0.75f);

    // The host changes the channel meanwhile: nothing goes to the touched fader, however long
    // the hand rests on it after its last move.
    units[0].faders[2] = -1;
    host.channels[2].fader = 0.9f;
    Tick(MackieSurfaceCore::kTouchGraceMs, 3);
    EXPECT_EQ(units[0].faders[2], -1);
    // Released, the motor goes to the host's value within a tick.
    Send(0, EmulatedUnit::Release(mcu::kFaderTouch + 2));
    Tick();
    EXPECT_EQ(units[0].faders[2], Wire(0.9f));

    // The master fader on pitch-bend channel 9.
    Send(0, EmulatedUnit::Fader(mcu::kMasterFader, 16383));
    EXPECT_EQ(host.master.fader, 1.f);
}

TEST_F(MackieCoreTest, HeldFadersThatNeverMovedAreLeftAloneByTheMotors)
{
    Connect(kMainOnly);
    Tick();
    ASSERT_EQ(units[0].faders[4], Wire(0.75f));
    ASSERT_EQ(units[0].faders[mcu::kMasterFader], Wire(host.master.fader));
    Send(0, EmulatedUnit::Press(mcu::kFaderTouch + 4));
    Send(0, EmulatedUnit::Press(mcu::kMasterTouch));
    const int before = units[0].faderMessages;
    host.channels[4].fader = 0.2f;
    host.master.fader = 0.3f;
    Tick(MackieSurfaceCore::kTouchGraceMs, 3);
    EXPECT_EQ(units[0].faderMessages, before) << "a touched fader gets no motor move";
    EXPECT_EQ(units[0].faders[4], Wire(0.75f));
    Send(0, EmulatedUnit::Release(mcu::kFaderTouch + 4));
    Send(0, EmulatedUnit::Release(mcu::kMasterTouch));
    Tick();
    EXPECT_EQ(units[0].faders[4], Wire(0.2f));
    EXPECT_EQ(units[0].faders[mcu::kMasterFader], Wire(0.3f));
}

TEST_F(MackieCoreTest, HostFaderChangeReachesTheMotorWithinOneTick)
{
    Connect(kMainOnly);
    Tick();
    const int before = units[0].faderMessages;
    host.channels[5].fader = 0.25f;
    Tick();
    EXPECT_EQ(units[0].faders[5], Wire(0.25f));
    EXPECT_EQ(units[0].faderMessages, before + 1) << "only the changed fader moves";
    // A fader moved without touch sensing is left alone for a moment.
    Send(0, EmulatedUnit::Fader(5, 1000));
    host.channels[5].fader = 0.6f;
    Tick();
    EXPECT_EQ(units[0].faderMessages, before + 1);
    Tick(MackieSurfaceCore::kTouchGraceMs);
    EXPECT_EQ(units[0].faders[5], Wire(0.6f));
}

TEST_F(MackieCoreTest, DisplayShowsNamesAndBankingShiftsNamesAndFaders)
{
    host.channels[0].name = "Dialog 1";
    host.channels[8].fader = 0.1f;
    host.channels[9].name = "Voice Over";
    Connect(kMainOnly);
    Tick();
    EXPECT_EQ(units[0].Cell(0, 0), "Dialg1");
    EXPECT_EQ(units[0].Cell(0, 7), "Track8");
    EXPECT_EQ(units[0].Cell(1, 0), " 0.75 ");

    Send(0, EmulatedUnit::Press(mcu::kBankRight));
    Tick();
    EXPECT_EQ(core.GetBankOffset(), 8u);
    EXPECT_EQ(host.hostOffset, 8);
    EXPECT_EQ(units[0].Cell(0, 0), "Track9");
    EXPECT_EQ(units[0].Cell(0, 1), "VocOvr");
    EXPECT_EQ(units[0].faders[0], Wire(0.1f));
    // After banking the strip's fader works the new channel.
    Send(0, EmulatedUnit::Fader(1, 0));
    EXPECT_EQ(host.channels[9].fader, 0.f);

    Send(0, EmulatedUnit::Press(mcu::kChannelLeft));
    Tick();
    EXPECT_EQ(units[0].Cell(0, 1), "Track9");
    for (int i = 0; i < 10; ++i)
        Send(0, EmulatedUnit::Press(mcu::kBankRight));
    Tick();
    // The last bank may be partly filled; strips past the last channel are empty and down.
    EXPECT_EQ(core.GetBankOffset(), 31u);
    EXPECT_EQ(units[0].Cell(0, 0), "Trck32");
    EXPECT_EQ(units[0].Cell(0, 1), "      ");
    EXPECT_EQ(units[0].faders[1], 0);
    for (int i = 0; i < 10; ++i)
        Send(0, EmulatedUnit::Press(mcu::kBankLeft));
    EXPECT_EQ(core.GetBankOffset(), 0u);
}

// Channels, units, then the offset after one and after a second Bank Right: the last bank
// starts on a channel that exists, so the surface never goes blank.
struct BankCase {
    std::uint32_t channels;
    const char* settings;
    std::uint32_t first, second;
};
void PrintTo(const BankCase& c, std::ostream* out)
{
    *out << c.channels << " channels, " << c.settings;
}

class MackieBankTest : public MackieCoreTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(MackieBankTest, BankRightStopsAtTheLastBankThatShowsAChannel)
{
    const BankCase& c = GetParam();
    host.channels.resize(c.channels);
    Connect(c.settings);
    Tick();
    for (const std::uint32_t expected : {c.first, c.second}) {
        Send(0, EmulatedUnit::Press(mcu::kBankRight));
        Tick();
        EXPECT_EQ(core.GetBankOffset(), expected);
        EXPECT_EQ(host.hostOffset, static_cast<int>(expected));
        EXPECT_EQ(units[0].Cell(0, 0), expected == 0 ? "Track1" : "Track9");
    }
}

INSTANTIATE_TEST_SUITE_P(LastBank, MackieBankTest,
                         ::testing::Values(BankCase{8, kMainOnly, 0, 0}, BankCase{16, kMainOnly, 8, 8},
                                           BankCase{9, kMainOnly, 8, 8}, BankCase{7, kMainOnly, 0, 0},
                                           BankCase{16, "order=main,ext1;rate=0", 0, 0},
                                           BankCase{32, kFourUnits, 0, 0}));

TEST_F(MackieCoreTest, ExtendersAddStripsInTheirOrder)
{
    host.channels[8].name = "Nine";
    host.channels[8].fader = 0.3f;
    Connect("order=main,ext1;rate=0");
    Tick();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_TRUE(units[1].handshakeOk) << "extenders answer as model 0x15";
    EXPECT_EQ(units[1].Cell(0, 0), "Nine  ");
    EXPECT_EQ(units[1].faders[0], Wire(0.3f));
    Send(1, EmulatedUnit::Fader(7, 16383));
    EXPECT_EQ(host.channels[15].fader, 1.f);
    Send(1, EmulatedUnit::Press(mcu::kMute + 0));
    EXPECT_TRUE(host.channels[8].mute);
    Tick();
    EXPECT_EQ(units[1].lamps[mcu::kMute], 0x7F);
    EXPECT_EQ(units[0].lamps[mcu::kMute], 0x00);
    // Transport keys belong to the main unit only.
    Send(1, EmulatedUnit::Press(mcu::kPlay));
    EXPECT_TRUE(host.actions.empty());
    // Banking moves by every strip of the surface.
    Send(0, EmulatedUnit::Press(mcu::kBankRight));
    EXPECT_EQ(core.GetBankOffset(), 16u);

    // Extender to the left: it has strips 1-8, the main unit 9-16.
    Connect("order=ext1,main;rate=0");
    Tick();
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    EXPECT_EQ(units[1].Cell(0, 0), "Nine  ");
}

TEST_F(MackieCoreTest, UserButtonsRunTheirBoundCommands)
{
    Connect(kMainOnly);
    ASSERT_TRUE(core.SetButton("f1", {"", "transport.gotoStart"}));
    EXPECT_FALSE(core.SetButton("f9", {"", "x"}));
    Send(0, EmulatedUnit::Press(mcu::kF1));
    EXPECT_EQ(units[0].lamps[mcu::kF1], 0x7F) << "lit while held";
    Send(0, EmulatedUnit::Release(mcu::kF1));
    EXPECT_EQ(units[0].lamps[mcu::kF1], 0x00);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].second, "transport.gotoStart");
    Send(0, EmulatedUnit::Press(mcu::kF1 + 1));
    EXPECT_EQ(host.commands.size(), 1u) << "an unbound key runs nothing";
    // The bindings live in the settings text.
    EXPECT_NE(core.GetSettingsText().find("button.f1.command=transport.gotoStart"), std::string::npos);
    // Identifiers and keys are unique: each finds its own entry.
    for (std::size_t i = 0; i < zormackie::MackieButtonTable::Count(); ++i) {
        const zormackie::MackieUserButton& button = zormackie::MackieButtonTable::At(i);
        EXPECT_EQ(zormackie::MackieButtonTable::ForID(button.id), &button);
        EXPECT_EQ(zormackie::MackieButtonTable::ForNote(button.note), &button);
    }
}

TEST(MackieKeyTableTest, EachNoteIsOneKeysAndEachFunctionOneKeys)
{
    using zormackie::MackieKeyTable;
    for (std::size_t i = 0; i < MackieKeyTable::Count(); ++i) {
        const zormackie::MackieKey& key = MackieKeyTable::At(i);
        for (std::uint8_t s = 0; s < (key.IsStrip() ? mcu::kStrips : 1); ++s) {
            EXPECT_EQ(MackieKeyTable::ForNote(static_cast<std::uint8_t>(key.note + s)), &key) << int(key.note + s);
        }
        if (key.IsFunction()) {
            EXPECT_EQ(MackieKeyTable::FunctionNamed(key.name), &key) << key.name;
        }
    }
    EXPECT_EQ(MackieKeyTable::ForNote(mcu::kSmpteLed), nullptr) << "a lamp, no key";
    EXPECT_EQ(MackieKeyTable::FunctionNamed("rewind"), nullptr) << "held, not a function";
}

TEST_F(MackieCoreTest, StripKeysSwitchStatesAndLampsFollowTheHost)
{
    Connect(kMainOnly);
    Send(0, EmulatedUnit::Press(mcu::kMute + 3));
    Send(0, EmulatedUnit::Press(mcu::kSolo + 3));
    Send(0, EmulatedUnit::Press(mcu::kRecArm + 3));
    Send(0, EmulatedUnit::Press(mcu::kSelect + 4));
    EXPECT_TRUE(host.channels[3].mute && host.channels[3].solo && host.channels[3].rec);
    EXPECT_EQ(host.selected, host.channels[4].id);
    Tick();
    EXPECT_EQ(units[0].lamps[mcu::kMute + 3], 0x7F);
    EXPECT_EQ(units[0].lamps[mcu::kSelect + 4], 0x7F);
    EXPECT_EQ(units[0].lamps[mcu::kSelect + 0], 0x00);
    host.channels[3].mute = false;
    Tick();
    EXPECT_EQ(units[0].lamps[mcu::kMute + 3], 0x00);
}

TEST_F(MackieCoreTest, VPotsWorkTheSelectedChannelsComponent)
{
    Connect(kMainOnly);
    Tick();
    EXPECT_EQ(units[0].assign[0], mcu::SevenSegment('P', false));
    // Push on strip 2: its channel is selected and its parameters come onto the V-Pots.
    Send(0, EmulatedUnit::Press(mcu::kVPotPush + 1));
    Tick();
    EXPECT_EQ(host.selected, host.channels[1].id);
    EXPECT_EQ(core.GetVPotMode(), zormackie::MackieVPotMode::Component);
    EXPECT_EQ(units[0].Cell(0, 0), "Low   ");
    EXPECT_EQ(units[0].Cell(1, 1), "50%   ");
    EXPECT_EQ(units[0].Cell(0, 3), "      ");
    EXPECT_EQ(units[0].assign[0], mcu::SevenSegment('E', false));
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 1, 5));
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 0, -10));
    EXPECT_NEAR(host.channels[1].eq[1], 0.55f, 1e-5);
    EXPECT_NEAR(host.channels[1].eq[0], 0.40f, 1e-5);
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 5, 3));
    EXPECT_NEAR(host.channels[1].eq[2], 0.5f, 1e-5) << "past the last parameter nothing changes";
    Tick(MackieSurfaceCore::kTextRefreshMs);
    EXPECT_EQ(units[0].Cell(1, 1), "55%   ");
    EXPECT_EQ(units[0].rings[1], mcu::RingValue(2, 7, false));
    // Flip: faders set the parameters.
    Send(0, EmulatedUnit::Press(mcu::kFlip));
    Send(0, EmulatedUnit::Fader(2, 16383));
    EXPECT_EQ(host.channels[1].eq[2], 1.f);
    EXPECT_EQ(host.channels[2].fader, 0.75f);
    // Push in component mode bypasses it; Pan goes back to the channel names.
    Send(0, EmulatedUnit::Press(mcu::kVPotPush));
    EXPECT_TRUE(host.channels[1].bypass);
    Send(0, EmulatedUnit::Press(mcu::kAssignPan));
    Tick();
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    EXPECT_EQ(units[0].rings[0], mcu::RingValue(0, 6, true));
}

// Every V-Pot mode end to end: what a turn and a push do to the host, what the ring, the
// display and the assignment show.
TEST_F(MackieCoreTest, VPotModesWorkPanSendsPluginsAndTheirAssignment)
{
    host.channels[1].pan = ZORREFAPP_PAN_STEREO;
    Connect(kMainOnly);
    Tick();
    EXPECT_EQ(core.GetAssignment(), "PN");
    // Pan: the strip's channel's Pan component; a dot for mono, from the centre for stereo.
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 0, -20));
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 1, 30));
    EXPECT_NEAR(host.channels[0].panPos, 0.3f, 1e-5);
    EXPECT_NEAR(host.channels[1].panPos, 0.8f, 1e-5);
    EXPECT_EQ(units[0].rings[0], mcu::RingValue(0, 4, true)) << "no tick needed";
    EXPECT_EQ(units[0].rings[1], mcu::RingValue(1, 9, true));
    // Shift held: a tenth of the step.
    Send(0, EmulatedUnit::Press(0x46));
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 0, 10));
    Send(0, EmulatedUnit::Release(0x46));
    EXPECT_NEAR(host.channels[0].panPos, 0.31f, 1e-5);

    // Send: send 1 across the strips, its level below the name; push switches it on.
    Send(0, EmulatedUnit::Press(mcu::kAssignSend));
    EXPECT_EQ(core.GetAssignment(), "S1");
    EXPECT_EQ(units[0].assign[1], mcu::SevenSegment('1', false));
    EXPECT_EQ(units[0].lamps[mcu::kAssignSend], 0x7F);
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 2, 40));
    Send(0, EmulatedUnit::Press(mcu::kVPotPush + 2));
    EXPECT_NEAR(host.channels[2].send[0][0], 0.4f, 1e-5);
    EXPECT_EQ(host.channels[2].send[0][1], 1.f);
    EXPECT_EQ(units[0].Cell(0, 2), "Track3");
    EXPECT_EQ(units[0].Cell(1, 2), "40%   ");
    Send(0, EmulatedUnit::Press(mcu::kAssignSend));
    EXPECT_EQ(core.GetAssignment(), "S2");
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 2, 5));
    EXPECT_NEAR(host.channels[2].send[1][0], 0.05f, 1e-5);
    // Then every send of the selected channel, one per strip, named on top.
    Send(0, EmulatedUnit::Press(mcu::kSelect + 3));
    Send(0, EmulatedUnit::Press(mcu::kAssignSend));
    EXPECT_EQ(core.GetAssignment(), "SC");
    EXPECT_EQ(units[0].Cell(0, 0), "Send 1");
    EXPECT_EQ(units[0].Cell(0, 1), "Send 2");
    EXPECT_EQ(units[0].Cell(0, 2), "      ");
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 1, 10));
    EXPECT_NEAR(host.channels[3].send[1][0], 0.1f, 1e-5);

    // Plug-in: the selected channel's components; a push opens one, its parameters paged.
    host.eqParameters = 12;
    Send(0, EmulatedUnit::Press(mcu::kAssignPlugin));
    EXPECT_EQ(core.GetAssignment(), "PI");
    EXPECT_EQ(units[0].Cell(0, 0), "ChnnlE");
    EXPECT_EQ(units[0].Cell(0, 1), "Pan   ");
    EXPECT_EQ(units[0].Cell(1, 0), "On    ");
    EXPECT_EQ(units[0].Cell(0, 4), "      ");
    Send(0, EmulatedUnit::Press(mcu::kVPotPush + 0));
    EXPECT_EQ(core.GetAssignment(), "E1");
    EXPECT_EQ(units[0].Cell(0, 7), "P8    ");
    Send(0, EmulatedUnit::Press(mcu::kChannelRight));
    EXPECT_EQ(core.GetAssignment(), "E2");
    EXPECT_EQ(core.GetBankOffset(), 0u) << "paging, not banking";
    EXPECT_EQ(units[0].Cell(0, 0), "P9    ");
    EXPECT_EQ(units[0].Cell(0, 4), "      ");
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 3, 7));
    EXPECT_NEAR(host.channels[3].extra[8], 0.07f, 1e-5) << "parameter 12";
    Send(0, EmulatedUnit::Press(mcu::kChannelRight));
    EXPECT_EQ(core.GetAssignment(), "E2") << "no page past the last";
    // Option + push: the parameter back to its middle.
    Send(0, EmulatedUnit::Press(0x47));
    Send(0, EmulatedUnit::Press(mcu::kVPotPush + 3));
    Send(0, EmulatedUnit::Release(0x47));
    EXPECT_EQ(host.channels[3].extra[8], 0.5f);
    EXPECT_FALSE(host.channels[3].bypass);
}

TEST_F(MackieCoreTest, FlipPutsTheVPotParameterOnTheFaderAndItsMotor)
{
    Connect(kMainOnly);
    host.channels[0].send[0][0] = 0.2f;
    Send(0, EmulatedUnit::Press(mcu::kAssignSend));
    Send(0, EmulatedUnit::Press(mcu::kFlip));
    EXPECT_EQ(units[0].lamps[mcu::kFlip], 0x7F);
    EXPECT_EQ(units[0].faders[0], Wire(0.2f)) << "the motor goes to the send's level at once";
    // The fader sets the send; the V-Pot the channel's fader.
    Send(0, EmulatedUnit::Press(mcu::kFaderTouch + 1));
    Send(0, EmulatedUnit::Fader(1, 16383));
    EXPECT_EQ(host.channels[1].send[0][0], 1.f);
    EXPECT_EQ(host.channels[1].fader, 0.75f);
    // Touched: the motor leaves it alone even when the host moves the send.
    const int motorMoves = units[0].faderMessages;
    host.channels[1].send[0][0] = 0.5f;
    core.InvalidateStrips();
    Pump();
    EXPECT_EQ(units[0].faderMessages, motorMoves);
    Send(0, EmulatedUnit::Release(mcu::kFaderTouch + 1));
    EXPECT_EQ(units[0].faders[1], Wire(0.5f));
    Send(0, EmulatedUnit::Turn(mcu::kVPotTurn + 1, -5));
    EXPECT_NEAR(host.channels[1].fader, 0.70f, 1e-5);
    // Unflipped, the faders are the channels' again.
    Send(0, EmulatedUnit::Press(mcu::kFlip));
    EXPECT_EQ(units[0].faders[1], Wire(host.channels[1].fader));
}

// Keys and host reports go out without waiting for a tick; a unit that comes back (its own
// handshake, or heard after a silence) gets everything at once.
TEST_F(MackieCoreTest, FeedbackGoesOutAtOnceAndAReturningUnitGetsEverything)
{
    Connect(kMainOnly);
    Tick();
    Send(0, EmulatedUnit::Press(mcu::kMute + 2));
    EXPECT_EQ(units[0].lamps[mcu::kMute + 2], 0x7F);
    host.channels[4].fader = 0.2f;
    core.InvalidateStrips(); // as the plug-in does on the host's report
    Pump();
    EXPECT_EQ(units[0].faders[4], Wire(0.2f));
    core.SetRudeSolo(true);
    Pump();
    EXPECT_EQ(units[0].lamps[mcu::kRudeSoloLed], 0x7F);

    // Re-plugged: the unit shows nothing and starts the handshake itself.
    for (auto [name, silence] : {std::pair{"own handshake", std::uint64_t{10}},
                                 std::pair{"after a silence", MackieSurfaceCore::kSilenceMs + 10}}) {
        now += silence;
        units[0].lcd.assign(mcu::kLcdSize, '\0');
        units[0].lamps.fill(0);
        units[0].faders.fill(-1);
        units[0].assign.fill(0x20);
        units[0].digits.fill(0x20);
        const int queriesBefore = units[0].deviceQueries;
        Bytes hello = {0xF0, 0x00, 0x00, 0x66, mcu::kModelMain, mcu::kHostConnectionQuery};
        hello.insert(hello.end(), std::begin(EmulatedUnit::kSerial), std::end(EmulatedUnit::kSerial));
        hello.insert(hello.end(), std::begin(EmulatedUnit::kChallenge), std::end(EmulatedUnit::kChallenge));
        hello.push_back(0xF7);
        if (silence > 10)
            Send(0, EmulatedUnit::Release(mcu::kPlay)); // any message after the silence
        else
            Send(0, hello);
        EXPECT_EQ(units[0].deviceQueries, queriesBefore) << name << ": no tick ran";
        EXPECT_EQ(units[0].Cell(0, 0), "Track1") << name;
        EXPECT_EQ(units[0].lamps[mcu::kMute + 2], 0x7F) << name;
        EXPECT_EQ(units[0].lamps[mcu::kRudeSoloLed], 0x7F) << name;
        EXPECT_EQ(units[0].faders[4], Wire(0.2f)) << name;
        EXPECT_EQ(units[0].assign[0], mcu::SevenSegment('P', false)) << name;
    }
    // The keep-alive's own answer is no new handshake: nothing is sent again.
    const std::uint64_t before = sink.total[0];
    Tick(MackieSurfaceCore::kKeepAliveMs);
    EXPECT_LT(sink.total[0] - before, 64u) << "the keep-alive's bytes, no full refresh";
}

// The modifier table, and the keys with functions of their own.
TEST_F(MackieCoreTest, ModifierCombinationsZoomScrubAndChannelKindViews)
{
    Connect(kMainOnly);
    host.channels[5].solo = true;
    Send(0, EmulatedUnit::Press(0x46)); // Shift + Solo 2: solo only channel 2
    Send(0, EmulatedUnit::Press(mcu::kSolo + 1));
    Send(0, EmulatedUnit::Press(mcu::kRewind));
    Send(0, EmulatedUnit::Release(0x46));
    EXPECT_TRUE(host.channels[1].solo);
    EXPECT_FALSE(host.channels[5].solo);
    EXPECT_EQ(host.actions.back(), mirvasdk::kit::TransportAction::GotoStart);
    Send(0, EmulatedUnit::Press(0x47)); // Option + Mute 1: every channel muted
    Send(0, EmulatedUnit::Press(mcu::kMute));
    Send(0, EmulatedUnit::Release(0x47));
    EXPECT_TRUE(std::all_of(host.channels.begin(), host.channels.end(), [](const auto& c) { return c.mute; }));
    Send(0, EmulatedUnit::Press(mcu::kMute + 1)); // without Option: one channel
    EXPECT_FALSE(host.channels[1].mute);
    EXPECT_TRUE(host.channels[2].mute);

    // Zoom: the jog and Up/Down zoom; Scrub: the jog shuttles, off again it stops.
    Send(0, EmulatedUnit::Press(mcu::kZoom));
    Send(0, EmulatedUnit::Turn(mcu::kJog, 2));
    Send(0, EmulatedUnit::Press(mcu::kDown));
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0].second, ZORREFAPP_COMMAND_ZOOM_IN);
    EXPECT_EQ(host.commands[1].second, ZORREFAPP_COMMAND_ZOOM_OUT);
    EXPECT_EQ(units[0].lamps[mcu::kZoom], 0x7F);
    Send(0, EmulatedUnit::Press(mcu::kZoom));
    Send(0, EmulatedUnit::Press(mcu::kScrub));
    Send(0, EmulatedUnit::Turn(mcu::kJog, -1));
    EXPECT_EQ(host.actions.back(), mirvasdk::kit::TransportAction::ShuttleLeft);
    Send(0, EmulatedUnit::Press(mcu::kScrub));
    EXPECT_EQ(host.actions.back(), mirvasdk::kit::TransportAction::ShuttleStop);
    EXPECT_EQ(host.jogged, 0.f);

    // Global View: the row picks a channel kind; one the host has none of is said so.
    Send(0, EmulatedUnit::Press(mcu::kGlobalView));
    Send(0, EmulatedUnit::Press(0x3E)); // MIDI tracks
    EXPECT_EQ(units[0].lcd.substr(0, 34), "MIDI tracks: this application has ");
    EXPECT_TRUE(host.commands.size() == 2u) << "no user button ran";
    Tick(MackieSurfaceCore::kNoteMs + 10);
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    Send(0, EmulatedUnit::Press(0x40)); // audio tracks: every channel here
    EXPECT_EQ(units[0].lamps[0x40], 0x7F);
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    // Bound to a command, a key runs it instead of its own function.
    core.SetButton("zoom", {"", "view.showMixer"});
    Send(0, EmulatedUnit::Press(mcu::kZoom));
    EXPECT_EQ(host.commands.back().second, "view.showMixer");
    EXPECT_EQ(units[0].lamps[mcu::kZoom], 0x7F) << "lit while held";
}

TEST_F(MackieCoreTest, JogMovesThePlayheadByFramesMarkersOrSeconds)
{
    Connect(kMainOnly);
    Send(0, EmulatedUnit::Turn(mcu::kJog, 3));
    Send(0, EmulatedUnit::Turn(mcu::kJog, -1));
    EXPECT_EQ(host.jogged, 2.f);
    Send(0, EmulatedUnit::Press(mcu::kNudge));
    Send(0, EmulatedUnit::Turn(mcu::kJog, 1));
    EXPECT_EQ(host.jogged, 2.f + ZORREFAPP_FRAMES_PER_SECOND);
    Send(0, EmulatedUnit::Press(mcu::kMarker));
    Send(0, EmulatedUnit::Turn(mcu::kJog, -4));
    ASSERT_EQ(host.navigations.size(), 1u);
    EXPECT_EQ(host.navigations[0], std::make_pair(std::uint32_t(ZORREFAPP_NAVIGATE_MARKERS), -1));
    Tick();
    EXPECT_EQ(units[0].lamps[mcu::kMarker], 0x7F);
    EXPECT_EQ(units[0].lamps[mcu::kNudge], 0x7F);
    Send(0, EmulatedUnit::Press(mcu::kDown));
    EXPECT_EQ(host.navigations.back(), std::make_pair(std::uint32_t(ZORREFAPP_NAVIGATE_CHANNELS), 1));
}

TEST_F(MackieCoreTest, TimeDisplayShowsTimecodeAndSecondsOnTheDigits)
{
    Connect(kMainOnly);
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "01:02:03:04");
    Tick();
    EXPECT_EQ(units[0].TimeText(), " 01.02.03. 04");
    EXPECT_EQ(units[0].lamps[mcu::kSmpteLed], 0x7F);
    // SMPTE/Beats switches to the other kind, read from the host on the ticks.
    Send(0, EmulatedUnit::Press(mcu::kSmpteBeats));
    Tick();
    EXPECT_EQ(units[0].TimeText(), "     12.345");
    EXPECT_EQ(units[0].lamps[mcu::kSmpteLed], 0x00);
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "09:09:09:09");
    Tick();
    EXPECT_EQ(units[0].TimeText(), "     12.345");
}

TEST_F(MackieCoreTest, FeedbackOfThirtyTwoMeteringStripsStaysWithinDinRate)
{
    // Units on a device's MIDI ports: paced at DIN's rate by their transport.
    Connect("order=main,ext1,ext2,ext3", zormackie::MackieSettings::kDinBytesPerSecond);
    ASSERT_EQ(core.GetPace(3), zormackie::MackieSettings::kDinBytesPerSecond);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(0.f, 1.f);
    const auto startBytes = sink.total;
    // One simulated second of playback: meters and the time display change on every tick,
    // and a bank change redraws every display in the middle of it.
    for (int tick = 0; tick < 100; ++tick) {
        for (auto& channel : host.channels)
            channel.meter = level(random);
        core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:0" + std::to_string(tick / 25) + ":" +
                                                                 std::to_string(10 + tick % 25));
        if (tick == 50)
            Send(0, EmulatedUnit::Press(mcu::kChannelRight));
        Tick();
    }
    for (std::size_t u = 0; u < 4; ++u) {
        const std::uint64_t sent = sink.total[u] - startBytes.at(u);
        EXPECT_LE(sent, zormackie::MackieSettings::kDinBytesPerSecond + 400) << "unit " << u;
        EXPECT_GT(units[u].meterMessages, 100) << "unit " << u << " sent " << sent;
    }
    // What was deferred arrives: the displays show the banked names.
    for (auto& channel : host.channels)
        channel.meter = 0;
    Tick(10, 100);
    EXPECT_EQ(units[0].Cell(0, 0), "Track2");
    EXPECT_EQ(units[3].Cell(0, 6), "Trck32");
    EXPECT_EQ(units[3].Cell(0, 7), "      ");
}

struct PaceCase {
    const char* settings;
    std::uint32_t cable; // what the transport says its link carries
    std::uint32_t pace;
};

TEST_F(MackieCoreTest, PacingFollowsTheTransportUnlessTheSettingsSayOtherwise)
{
    constexpr std::uint32_t kDin = zormackie::MackieSettings::kDinBytesPerSecond;
    const PaceCase cases[] = {
        {"order=main", kDin, kDin},                      // a device's port
        {"order=main", 0, 0},                            // a program's port, UDP
        {"order=main;main.pace=none", kDin, 0},
        {"order=main;main.pace=din", 0, kDin},
        {"order=main;main.pace=500", 0, 500},
        {"order=main;rate=1000", kDin, 1000},            // every unit's, where it has none of its own
        {"order=main;rate=1000;main.pace=auto", 0, 1000},
        {"order=main;rate=none;main.pace=din", 0, kDin},
        {"order=main;main.pace=fast", kDin, kDin},       // unreadable: as the transport says
    };
    for (const PaceCase& c : cases) {
        Connect(c.settings, c.cable);
        EXPECT_EQ(core.GetPace(0), c.pace) << c.settings << " cable " << c.cable;
    }
    // Paced, a bank move's redraw is spread over the ticks; unpaced it is all there at once.
    Connect("order=main,ext1;main.pace=din;ext1.pace=none");
    Tick();
    Send(0, EmulatedUnit::Press(mcu::kBankRight));
    EXPECT_EQ(units[1].Cell(0, 7), "Trck32") << "the extender's redraw went out at once";
    const std::uint64_t before = sink.total[0];
    Tick(10);
    EXPECT_LE(sink.total[0] - before, 128u) << "a tick's share of DIN's rate";
    EXPECT_EQ(core.GetSettingsText().find("ext1.pace=none") != std::string::npos, true) << core.GetSettingsText();
}

TEST_F(MackieCoreTest, DeviceProfilesShapeWhatIsSentAndWhereExtendersSit)
{
    // Extenders to the left: listed after the main unit, their strips still come first.
    host.channels[8].name = "Nine";
    Connect("profile=mcu-extenders-left;order=main,ext1;rate=0");
    EXPECT_EQ(core.GetSettings().order, (std::vector<std::string>{"ext1", "main"}));
    Tick();
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    EXPECT_EQ(units[1].Cell(0, 0), "Nine  ");
    EXPECT_NE(core.GetSettingsText().find("profile=mcu-extenders-left"), std::string::npos);

    // One display row: the top row only; no displays: no text, no digits, keys still light.
    Connect("profile=one-row;order=main;rate=0");
    Tick();
    EXPECT_EQ(units[0].Cell(0, 0), "Track1");
    EXPECT_EQ(units[0].Cell(1, 0), std::string(6, '\0')) << "the second row is never sent";
    Connect("profile=no-display;order=main;rate=0");
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "01:02:03:04");
    Tick();
    EXPECT_EQ(units[0].lcd, std::string(mcu::kLcdSize, '\0'));
    EXPECT_EQ(units[0].digits[0], 0x20) << "nothing on the digits";
    EXPECT_EQ(units[0].assign[0], 0x20);
    EXPECT_EQ(units[0].lamps[mcu::kAssignPan], 0x7F);

    // Overrides of a row's fields live in the settings text; a bad value keeps the row's.
    Connect("profile=mcu;profile.rows=1;profile.colours=0x72;profile.meters=maybe;order=main;rate=0");
    EXPECT_EQ(core.GetSettings().device.rows, 1);
    EXPECT_TRUE(core.GetSettings().device.meters);
    const std::string text = core.GetSettingsText();
    EXPECT_NE(text.find("profile.rows=1\n"), std::string::npos) << text;
    EXPECT_EQ(zormackie::MackieSettings::Parse(text), core.GetSettings());

    // Colour displays: a strip with a channel lit, the selected one apart, empty strips dark.
    host.channels.resize(6);
    Connect("profile=colour-strips;order=main;rate=0");
    Send(0, EmulatedUnit::Press(mcu::kSelect + 1));
    Tick();
    EXPECT_EQ(units[0].colours, (std::vector<std::uint8_t>{7, 3, 7, 7, 7, 7, 0, 0}));
}

TEST_F(MackieCoreTest, KeyProfileBindsKeysWithModifiersToCommandsAndFunctions)
{
    Connect("order=main;rate=0;key.shift+f1=command:marker.add,here;key.play=function:marker;key.mute1=none;"
            "key.hyper+f2=command:x;key.f3=launch");
    EXPECT_EQ(core.GetSettings().keys.size(), 3u) << "an unknown modifier or binding is skipped";
    // Shift+F1 runs its command, F1 alone does not.
    Send(0, EmulatedUnit::Press(mcu::kF1));
    Send(0, EmulatedUnit::Release(mcu::kF1));
    EXPECT_TRUE(host.commands.empty());
    Send(0, EmulatedUnit::Press(0x46));
    Send(0, EmulatedUnit::Press(mcu::kF1));
    EXPECT_EQ(units[0].lamps[mcu::kF1], 0x7F) << "lit while held";
    Send(0, EmulatedUnit::Release(mcu::kF1));
    Send(0, EmulatedUnit::Release(0x46));
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], (std::pair<std::string, std::string>{"here", "marker.add"}));
    // Play does the marker key's job instead of playing; mute 1 does nothing.
    Send(0, EmulatedUnit::Press(mcu::kPlay));
    Send(0, EmulatedUnit::Release(mcu::kPlay));
    EXPECT_TRUE(host.actions.empty());
    EXPECT_EQ(units[0].lamps[mcu::kMarker], 0x7F);
    Send(0, EmulatedUnit::Press(mcu::kMute));
    EXPECT_FALSE(host.channels[0].mute);
    Send(0, EmulatedUnit::Press(mcu::kMute + 1));
    EXPECT_TRUE(host.channels[1].mute) << "other strips keep their job";
    // Kept in the settings text; without key entries the default is back.
    const std::string text = core.GetSettingsText();
    EXPECT_NE(text.find("key.shift+f1=command:marker.add,here\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key.play=function:marker\n"), std::string::npos) << text;
    Connect("order=main;rate=0");
    Send(0, EmulatedUnit::Press(mcu::kPlay));
    EXPECT_FALSE(host.actions.empty());
}

TEST_F(MackieCoreTest, HostileBytesLeaveTheHostSane)
{
    Connect(kFourUnits);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        Bytes noise(static_cast<std::size_t>(byte(random)) + 1);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(byte(random));
        core.HandleInput(static_cast<std::size_t>(round % 4), noise.data(), noise.size(), now);
        if (round % 10 == 0)
            Tick();
    }
    // A system exclusive that never ends, a huge one, a flood of pitch bends in running status.
    Bytes endless = {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00};
    endless.insert(endless.end(), 2000, 'A');
    core.HandleInput(0, endless.data(), endless.size(), now);
    Bytes flood = {0xE3};
    for (int i = 0; i < 5000; ++i) {
        flood.push_back(static_cast<std::uint8_t>(i & 0x7F));
        flood.push_back(static_cast<std::uint8_t>((i * 7) & 0x7F));
    }
    core.HandleInput(0, flood.data(), flood.size(), now);
    core.HandleInput(5, flood.data(), flood.size(), now); // no such unit
    Pump();
    for (const auto& channel : host.channels)
        EXPECT_TRUE(channel.fader >= 0.f && channel.fader <= 1.f);
    EXPECT_LT(core.GetBankOffset(), host.channels.size());

    // The surface still works: a sysex cut short by a note, then a whole Play press.
    host.actions.clear();
    Send(0, {0xF0, 0x00, 0x00, 0x66, 0x90, mcu::kPlay, 0x7F});
    EXPECT_EQ(host.actions.size(), 1u);
    Tick();
    EXPECT_EQ(units[0].lamps[mcu::kPlay], 0x7F);
}

} // namespace
} // namespace zormackietest
