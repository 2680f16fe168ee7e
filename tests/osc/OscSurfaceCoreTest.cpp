/*
 * Feeds OSC packets to an OscSurfaceCore and compares two records: the calls it makes on a
 * recording host, and the messages it hands to a recording sink. Packets go in through
 * HandlePacket with a sender and, where timing matters, a clock value; host state comes back
 * through ticks, queries and the echo of a write. Take and TakeFor empty what they return, so an
 * expectation covers what happened since the last drain, and many tests drain first for that
 * reason. Within a test, clients, banks, selection and lamps carry over from step to step. The
 * last two tests need no core: they check the settings text and the fader's gain curve.
 */
#include "OscFeedbackBits.h"
#include "OscGainLaw.h"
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

// The address is written with its first byte highest, so 0x7F000001 is IPv4 loopback. Send and
// SendBytes both use this peer, so their packets share one client record, with its bank and its
// feedback settings.
const OscPeer kClient = OscPeer::FromIPv4(0x7F000001u, 40000);

// GoogleTest builds a new fixture object for each TEST_F, so no client, lamp or recorded call
// leaks from one test into the next.
class OscSurfaceCoreTest : public ::testing::Test {
protected:
    // Returns HandlePacket's verdict: true means the message was understood, not that it did
    // something. A released key or an unknown marker name gives true with no host call.
    bool Send(const std::string& path, const std::vector<Arg>& args = {})
    {
        // The bytes die when this function returns, so the core must be done with them by the end
        // of HandlePacket.
        const std::vector<std::uint8_t> bytes = Packet(path, args);
        return core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }
    // Takes bytes as they are, for packets that the Packet helper alone would not produce, such as
    // truncated or nested ones.
    bool SendBytes(const std::vector<std::uint8_t>& bytes)
    {
        return core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }

    // Members are built in the order they are declared and destroyed in reverse, so host and sink
    // have to stay above core, whose initialiser is handed both.
    RecordingHost host;
    RecordingSink sink;
    OscSurfaceCore core{host, sink};
};

// One accepted message and its effect. An empty calls list is a check too: the message must be
// accepted and still leave the host alone.
struct AddressCase {
    const char* name;
    std::string path;
    std::vector<Arg> args;
    // Compared as a whole, so order counts: "/locate" with roll must jog first and start the
    // transport second.
    std::vector<std::string> calls;
};

// Transport actions are numbered as mirvasdk::kit::TransportAction declares them.
TEST_F(OscSurfaceCoreTest, AddressesDriveTheHost)
{
    // Jogs are recorded in frames, 25 to the second: a fifth of a second is 5 frames, so -2.5
    // units give -12.5, and 2 s back gives -50. The locate rows start at 10 s with 48000 samples a
    // second. Sample 12 * 48000 is 2 s ahead, 50 frames, plus 1 ms or 0.025 frame because the
    // target is a frame's start. 960 samples more are 0.02 s, half a frame, so 50.500 needs no
    // such push.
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
        {"jog: a fifth of a second a unit", "/jog", {Arg::F(-2.5f)}, {"jog -12.500"}},
        {"jog as double", "/jog", {Arg::D(3)}, {"jog 15.000"}},
        {"jog crawling: frames", "/jog", {Arg::F(2), Arg::I(1)}, {"jog 2.000"}},
        {"jump seconds", "/jump_seconds", {Arg::F(-2)}, {"jog -50.000"}},
        {"goto marker by name", "/goto_marker", {Arg::S("Verse")}, {"marker 1"}},
        {"encoder step on a strip", "/strip/db_delta", {Arg::I(2), Arg::F(0)}, {"fader 1001 0.500"}},
        {"encoder step on the master", "/master/db_delta", {Arg::F(0)}, {"fader 999 0.500"}},
        {"selected strip's fader", "/select/fader", {Arg::F(0.3f)}, {"fader 1001 0.300"}},
        {"selected strip's gain", "/select/gain", {Arg::F(0)}, {"fader 1001 0.750"}},
        {"selected strip's mute", "/select/mute", {Arg::I(1)}, {"state 1001 0 1"}},
        {"selected strip's solo", "/select/solo", {Arg::I(1)}, {"state 1001 1 1"}},
        {"selected strip's record arm", "/select/recenable", {Arg::I(0)}, {"state 1001 2 0"}},
        {"selected strip's encoder", "/select/db_delta", {Arg::F(0)}, {"fader 1001 0.500"}},
        {"selection forward", "/select/next", {}, {"move selection 1"}},
        {"selection back", "/select/prev", {Arg::I(1)}, {"move selection -1"}},
        {"selection back, long name", "/select/previous", {}, {"move selection -1"}},
        {"fader", "/strip/fader", {Arg::I(2), Arg::F(0.5f)}, {"fader 1001 0.500"}},
        {"fader with a whole number", "/strip/fader", {Arg::I(1), Arg::I(1)}, {"fader 1000 1.000"}},
        {"mute", "/strip/mute", {Arg::I(3), Arg::I(1)}, {"state 1002 0 1"}},
        {"solo off", "/strip/solo", {Arg::I(1), Arg::F(0)}, {"state 1000 1 0"}},
        {"record arm", "/strip/recenable", {Arg::I(8), Arg::I(1)}, {"state 1007 2 1"}},
        {"select", "/strip/select", {Arg::I(4), Arg::I(1)}, {"select 1003"}},
        {"deselect does nothing", "/strip/select", {Arg::I(4), Arg::I(0)}, {}},
        {"master fader", "/master/fader", {Arg::F(0.25f)}, {"fader 999 0.250"}},
        {"strip number in the path", "/strip/fader/2", {Arg::F(0.45f)}, {"fader 1001 0.450"}},
        {"mute with the number in the path", "/strip/mute/2", {Arg::I(1)}, {"state 1001 0 1"}},
        {"gain in dB, unity", "/strip/gain", {Arg::I(3), Arg::F(0)}, {"fader 1002 0.750"}},
        {"gain at the top", "/strip/gain/1", {Arg::F(6)}, {"fader 1000 1.000"}},
        {"gain far below silence", "/strip/gain", {Arg::I(1), Arg::F(-500)}, {"fader 1000 0.000"}},
        {"trim: no host control", "/strip/trimdB", {Arg::I(1), Arg::F(3)}, {}},
        {"pan: the component named Pan", "/strip/pan_stereo_position", {Arg::I(1), Arg::F(0.2f)},
         {"parameter 1000 5 0 0.200"}},
        {"pan, number in the path", "/strip/pan_stereo_position/3", {Arg::F(1)}, {"parameter 1002 5 0 1.000"}},
        {"send 1 by gain: the component named Send 1", "/strip/send/gain", {Arg::I(1), Arg::I(1), Arg::F(0)},
         {"parameter 1000 7 0 0.750"}},
        {"send 2 on, strip in the path", "/strip/send/enable/2", {Arg::I(2), Arg::I(1)}, {"parameter 1001 9 1 1.000"}},
        {"send by position", "/strip/send/fader", {Arg::I(2), Arg::I(1), Arg::F(0.4f)}, {"parameter 1001 7 0 0.400"}},
        {"a send the channel lacks", "/strip/send/fader", {Arg::I(3), Arg::I(1), Arg::F(0.4f)}, {}},
        {"a send past the channel's last", "/strip/send/enable", {Arg::I(1), Arg::I(3), Arg::I(1)}, {}},
        {"strip 2 selected for the cases below", "/strip/select", {Arg::I(2), Arg::I(1)}, {"select 1001"}},
        {"selected channel's pan", "/select/pan_stereo_position", {Arg::F(0.3f)}, {"parameter 1001 5 0 0.300"}},
        {"selected channel's send gain", "/select/send_gain", {Arg::I(2), Arg::F(-193)}, {"parameter 1001 9 0 0.000"}},
        {"selected channel's send position", "/select/send_fader", {Arg::I(1), Arg::F(1)}, {"parameter 1001 7 0 1.000"}},
        {"selected channel's send off", "/select/send_enable", {Arg::I(1), Arg::F(0)}, {"parameter 1001 7 1 0.000"}},
        {"master gain", "/master/gain", {Arg::F(0)}, {"fader 999 0.750"}},
        {"master mute", "/master/mute", {Arg::I(1)}, {"state 999 0 1"}},
        {"master balance", "/master/pan_stereo_position", {Arg::F(0.5f)}, {"parameter 999 2 0 0.500"}},
        {"roll from stop", "/toggle_roll", {}, {"transport 0"}},
        {"speed 0 stops", "/set_transport_speed", {Arg::F(0)}, {"transport 1"}},
        {"speed 1 plays", "/set_transport_speed", {Arg::F(1)}, {"transport 0"}},
        {"fast speed winds", "/set_transport_speed", {Arg::F(4)}, {"transport 3"}},
        {"negative speed rewinds", "/set_transport_speed", {Arg::F(-2)}, {"transport 5"}},
        {"locate 12 s from 10 s: a millisecond into the frame", "/locate", {Arg::I(12 * 48000), Arg::I(0)}, {"jog 50.025"}},
        {"locate inside a frame: to the sample", "/locate", {Arg::I(12 * 48000 + 960), Arg::I(0)}, {"jog 50.500"}},
        {"locate and roll", "/locate", {Arg::F(10 * 48000.f), Arg::I(1)}, {"jog 0.025", "transport 0"}},
        {"scrub", "/scrub", {Arg::F(-1)}, {"jog -1.000"}},
        {"goto end runs its command", "/goto_end", {}, {"exec |transport.gotoEnd"}},
        {"add marker with a name", "/add_marker", {Arg::S("Take 2")}, {"exec |marker.add"}},
        {"remove marker", "/remove_marker", {}, {"exec |marker.removeLast"}},
        {"save", "/save_state", {Arg::I(1)}, {"exec |file.save"}},
        {"save released", "/save_state", {Arg::I(0)}, {}},
        {"click: no command bound", "/toggle_click", {}, {}},
        {"bank delta", "/bank_delta", {Arg::I(0)}, {}},
    };
    // The rows share one core and one host, so their order matters. The early "/select/" rows act
    // on channel 1001, selected from the start; a later row selects 1003, and strip 2 has to be
    // selected again before the rows for the selected channel's pan and sends. With the bank at
    // its start, strip n is channel 999 + n.
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted even where no host call follows; this separates a valid message without effect
        // from a malformed one, which must return false.
        EXPECT_TRUE(Send(c.path, c.args));
        // Take empties the record, so a stray call shows up in the row that caused it and not in
        // the next one.
        EXPECT_EQ(host.Take(), c.calls);
    }
}

TEST_F(OscSurfaceCoreTest, WindKeysToggleWithTheHostsLamp)
{
    // The same address starts and ends the wind. With the Forward lamp dark the press gives action
    // 3; once the lamp is lit the second press gives 4.
    Send("/ffwd");
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Forward, true);
    Send("/ffwd");
    // The Rewind lamp is lit before its key is pressed at all, so the press goes straight to
    // action 6, not to the 5 that "/rewind" gives with a dark lamp.
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Rewind, true);
    Send("/rewind");
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"transport 3", "transport 4", "transport 6"}));
}

// Every one of these is ignored: no host call, no client recorded, nothing sent.
TEST_F(OscSurfaceCoreTest, HostilePacketsAreIgnored)
{
    // NaN needs its own rows: each ordered comparison with it is false, so a check written as
    // "below 0 or above 1" would let it through. Infinity is caught by such a range check but not
    // by a test for NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::uint8_t> truncated = Packet("/strip/fader", {Arg::I(1), Arg::F(0.5f)});
    // Four bytes are exactly the float argument. Its type tag stays, and the size is still a
    // multiple of four, so the missing value has to be noticed while the arguments are read.
    truncated.erase(truncated.end() - 4, truncated.end());
    std::vector<std::uint8_t> misaligned = Packet("/transport_play");
    // OSC pads everything to four bytes, so a single extra byte is enough to make the packet's
    // size invalid although the message before it is whole.
    misaligned.push_back(0);
    std::vector<std::uint8_t> wrongTags = Packet("/strip/fader", {Arg::I(1), Arg::F(0.5f)});
    // Claim a string where the bytes hold a float.
    *std::find(wrongTags.begin(), wrongTags.end(), 'f') = 's';
    // The string alone takes 9004 bytes: 9000 characters and the terminator make 9001, padded to
    // the next multiple of four.
    std::vector<std::uint8_t> oversized = Packet("/strip/name", {Arg::I(1), Arg::S(std::string(9000, 'x'))});
    // 64 bytes without a single zero. The size is aligned and the leading slash is there, so the
    // search for the path's end has to stop at the packet's size or it reads past the buffer.
    std::vector<std::uint8_t> noPathNul(64, 'a');
    noPathNul[0] = '/';

    // Bundles nested deeper than allowed, and one whose element claims more bytes than exist.
    std::vector<std::uint8_t> deep = Packet("/transport_play");
    // Each pass wraps the bytes so far in one more bundle, adding 16 bytes of header and time tag
    // and 4 bytes of element size. Six passes leave a valid play message at the centre, so a core
    // that unpacked them all would show a transport call.
    for (int i = 0; i < 6; ++i) {
        // "#bundle" with its terminator fills 8 bytes; the next 8 are the time tag, and the value
        // 1 there is OSC's "immediately".
        std::vector<std::uint8_t> bundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        const std::uint32_t n = static_cast<std::uint32_t>(deep.size());
        // Element sizes are big-endian, highest byte first: a 20-byte element is written 0, 0, 0,
        // 20.
        bundle.insert(bundle.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
        bundle.insert(bundle.end(), deep.begin(), deep.end());
        deep = bundle;
    }
    // The last four bytes claim 0x7FFFFFF0 bytes. That is a multiple of four and positive as a
    // signed number, so it must be compared with what is left of the packet. Adding it to an
    // offset of 20 in signed 32-bit arithmetic would overflow.
    std::vector<std::uint8_t> lyingBundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xF0};
    const std::vector<std::uint8_t> play = Packet("/transport_play");
    // A real play message follows the false size, so a core that carried on past the bad claim
    // would be caught pressing play.
    lyingBundle.insert(lyingBundle.end(), play.begin(), play.end());

    // The other side of the line drawn by the table of accepted messages. A trim of 3 dB is
    // accepted there without effect, 40 dB is refused here; marker 4 past the end is accepted,
    // marker 0 is not. The default bank has 8 strips, so strip 8 is the last valid one and 9 is
    // refused. Port 70000 does not fit in the 16 bits of a port number.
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
        {"pan above 1", Packet("/strip/pan_stereo_position", {Arg::I(1), Arg::F(1.5f)})},
        {"send without its number", Packet("/strip/send/fader", {Arg::I(1), Arg::F(0.5f)})},
        {"send zero", Packet("/strip/send/fader", {Arg::I(1), Arg::I(0), Arg::F(0.5f)})},
        {"send position above 1", Packet("/strip/send/fader", {Arg::I(1), Arg::I(1), Arg::F(2)})},
        {"send gain NaN", Packet("/strip/send/gain", {Arg::I(1), Arg::I(1), Arg::F(nan)})},
        {"unknown send control", Packet("/strip/send/explode", {Arg::I(1), Arg::I(1), Arg::F(0)})},
        {"send strip in the path zero", Packet("/strip/send/fader/0", {Arg::I(1), Arg::F(0.5f)})},
        {"select send without value", Packet("/select/send_fader", {Arg::I(1)})},
        {"select send unknown", Packet("/select/send_explode", {Arg::I(1), Arg::F(0)})},
        {"button zero", Packet("/button", {Arg::I(0)})},
        {"button nine", Packet("/button", {Arg::I(9)})},
        {"button as float fraction", Packet("/button", {Arg::F(2.5f)})},
        {"jog NaN", Packet("/jog", {Arg::F(nan)})},
        {"jog without value", Packet("/jog")},
        {"marker without argument", Packet("/marker")},
        {"marker zero", Packet("/marker", {Arg::I(0)})},
        {"set_surface bank negative", Packet("/set_surface", {Arg::I(-1)})},
        {"set_surface bank fractional", Packet("/set_surface", {Arg::F(8.5f)})},
        {"set_surface sub-address unknown", Packet("/set_surface/explode", {Arg::I(1)})},
        {"set_surface gain mode out of range", Packet("/set_surface/gainmode", {Arg::I(9)})},
        {"strip zero in the path", Packet("/strip/fader/0", {Arg::F(0.5f)})},
        {"strip with a leading zero", Packet("/strip/fader/01", {Arg::F(0.5f)})},
        {"strip not a number in the path", Packet("/strip/fader/x", {Arg::F(0.5f)})},
        {"strip beyond the bank in the path", Packet("/strip/mute/9", {Arg::I(1)})},
        {"path strip missing its value", Packet("/strip/mute/2")},
        {"trim out of range", Packet("/strip/trimdB", {Arg::I(1), Arg::F(40)})},
        {"gain infinite", Packet("/strip/gain", {Arg::I(1), Arg::F(inf)})},
        {"master solo", Packet("/master/solo", {Arg::I(1)})},
        {"master fader above 1", Packet("/master/fader", {Arg::F(2)})},
        {"locate before zero", Packet("/locate", {Arg::I(-5), Arg::I(0)})},
        {"locate without position", Packet("/locate")},
        {"speed NaN", Packet("/set_transport_speed", {Arg::F(nan)})},
        {"bank delta fractional", Packet("/bank_delta", {Arg::F(0.5f)})},
        {"set_surface port out of range",
         Packet("/set_surface", {Arg::I(8), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(70000)})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The return value is checked inside the loop, where the trace names the packet. The host
        // and client checks come after it, so a failure there does not say which packet was to
        // blame.
        EXPECT_FALSE(SendBytes(bytes));
    }
    EXPECT_TRUE(host.Take().empty());
    EXPECT_TRUE(core.GetClients().empty());
    // A lamp change is sent to clients that are known, so silence after it shows from the outside
    // what the empty client list says from the inside.
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    EXPECT_TRUE(sink.Take().empty()) << "no hostile packet may make its sender the client";
}

TEST_F(OscSurfaceCoreTest, RandomBytesNeverReachTheHost)
{
    // A fixed seed repeats the same packets on each run with a given standard library. The
    // generator's output is fixed by the C++ standard, but the distribution's is not, so another
    // library may produce other packets.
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
        // Rounds the size up to a multiple of four: 13 becomes 16 and 12 stays 12. Without it most
        // packets would be refused for their size alone. An empty packet stays empty, and its data
        // pointer may then be null.
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        core.HandlePacket(bytes.data(), bytes.size(), kClient);
    }
    // Random bytes can spell a valid press now and then; what must hold is that nothing
    // crashed and the core still works.
    host.Take();
    EXPECT_TRUE(Send("/transport_play"));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 0"});
}

// A bundle is one packet with one verdict, while its elements reach the host in the order in which
// they are packed.
TEST_F(OscSurfaceCoreTest, BundlesRunEveryMessage)
{
    std::vector<std::uint8_t> bundle = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const auto& element : {Packet("/transport_play"), Packet("/strip/mute", {Arg::I(1), Arg::I(1)})}) {
        // The size in front of an element counts the element's bytes, not the four bytes of the
        // size itself.
        const std::uint32_t n = static_cast<std::uint32_t>(element.size());
        bundle.insert(bundle.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
        bundle.insert(bundle.end(), element.begin(), element.end());
    }
    EXPECT_TRUE(SendBytes(bundle));
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"transport 0", "state 1000 0 1"}));
}


// Builds a loopback peer. Different ports stand for different senders on one machine; last = 2
// gives a second loopback address for the tests in which the address itself decides.
OscPeer Local(std::uint16_t port, std::uint8_t last = 1)
{
    return OscPeer::FromIPv4(0x7F000000u | last, port);
}

// A client set up with /set_surface: bank size, feedback selection, gain mode (3: positions only).
void SetUpSurface(OscSurfaceCore& core, const OscPeer& from, int bank, std::uint32_t feedbackBits, int gainMode = 3)
{
    // A second "/set_surface" from the same peer replaces its bank size, feedback selection and
    // gain mode; some tests use that to turn an existing client into another kind. Acceptance can
    // also make the core send its current state, so callers drain the sink before they measure.
    const std::vector<std::uint8_t> bytes =
        Packet("/set_surface", {Arg::I(bank), Arg::I(0), Arg::I(static_cast<std::int32_t>(feedbackBits)), Arg::I(gainMode)});
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    // On failure the calling test is marked failed but runs on.
    ASSERT_TRUE(core.HandlePacket(bytes.data(), bytes.size(), from));
}

// Like Send, but for a chosen sender and time. The time is in milliseconds on the same scale as
// Tick's; the default of 0 suits tests in which neither a client's age nor a timed display
// matters, and those that depend on either pass it.
bool SendFrom(OscSurfaceCore& core, const OscPeer& from, const std::string& path, const std::vector<Arg>& args = {},
              std::uint64_t now = 0)
{
    const std::vector<std::uint8_t> bytes = Packet(path, args);
    return core.HandlePacket(bytes.data(), bytes.size(), from, now);
}

TEST_F(OscSurfaceCoreTest, BanksOfAnySizeMoveOverTheChannelsAndStopAtTheEnds)
{
    // Looks the client up anew on each call, since the offset changes between steps. The client
    // has to exist before the first call, which is why a message is sent ahead of it.
    const auto offset = [&] { return core.GetClient(kClient)->bankOffset; };
    // The bank is already at the bottom, so going down must hold at 0. The offset is unsigned and
    // would otherwise wrap to a huge value.
    Send("/bank_down");
    EXPECT_EQ(offset(), 0u);
    Send("/bank_up");
    EXPECT_EQ(offset(), 8u);
    Send("/bank_up", {Arg::I(0)}); // release
    EXPECT_EQ(offset(), 8u);
    // From 8 a full step would give 16, but 20 channels less 8 strips leave 12 as the highest
    // offset, so the last bank is full rather than half empty.
    Send("/bank_up");
    EXPECT_EQ(offset(), 12u) << "the last bank ends with the last of 20 channels";
    Send("/bank_up");
    EXPECT_EQ(offset(), 12u);
    host.Take();
    // At offset 12 strip 8 is index 12 + 8 - 1 = 19, channel 1019, the last of the 20.
    Send("/strip/fader", {Arg::I(8), Arg::F(1)});
    EXPECT_EQ(host.Take(), std::vector<std::string>{"fader 1019 1.000"});

    // A smaller surface: strips past its size are refused, and banks step by its size.
    Send("/set_surface", {Arg::I(4)});
    // The new size also puts the bank back at the start; the offset was 12 a moment ago.
    EXPECT_EQ(offset(), 0u);
    // Channel 1004 exists, but strip 5 is outside a bank of 4, so the size of the surface decides
    // and not the number of channels.
    EXPECT_FALSE(Send("/strip/mute", {Arg::I(5), Arg::I(1)}));
    Send("/bank_up");
    EXPECT_EQ(offset(), 4u);
    // The argument counts banks, not channels: 4 + 2 * 4 = 12, and the -1 that follows takes one
    // bank of 4 off again, back to 8.
    Send("/bank_delta", {Arg::I(2)});
    EXPECT_EQ(offset(), 12u);
    Send("/bank_delta", {Arg::I(-1)});
    EXPECT_EQ(offset(), 8u);
    host.Take();
    // Offset 8 makes strip 1 channel 1008, which shows that writes follow the offset after a
    // change of size.
    Send("/strip/mute", {Arg::I(1), Arg::I(1)});
    EXPECT_EQ(host.Take(), std::vector<std::string>{"state 1008 0 1"});

    // 24 strips over 20 channels: the last four are empty, valid and without effect.
    Send("/set_surface/bank_size", {Arg::I(24)});
    EXPECT_EQ(core.GetClient(kClient)->bankSize, 24u);
    // Strip 21 lies inside the bank of 24 but past the 20 channels, so it is accepted and the host
    // hears nothing. Strip 25 lies outside the bank and is refused.
    EXPECT_TRUE(Send("/strip/mute", {Arg::I(21), Arg::I(1)}));
    EXPECT_FALSE(Send("/strip/mute", {Arg::I(25), Arg::I(1)}));
    EXPECT_TRUE(host.Take().empty());
    // 0: every channel.
    Send("/set_surface", {Arg::I(0)});
    // With size 0 the bank is as long as the channel list: 20 is valid and 21 is refused, unlike
    // the fixed size of 24 above, where 21 was an empty strip.
    EXPECT_TRUE(Send("/strip/mute/20", {Arg::I(1)}));
    EXPECT_FALSE(Send("/strip/mute/21", {Arg::I(1)}));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"state 1019 0 1"});
}

TEST_F(OscSurfaceCoreTest, UserButtonsRunTheirCommands)
{
    OscSettings::Button button{"data", "transport.gotoStart"};
    // SetButton counts from 0 and "/button" from 1, so index 2 answers to button 3.
    core.SetButton(2, button);
    Send("/button", {Arg::I(3)});
    Send("/button", {Arg::I(3), Arg::I(0)}); // release
    Send("/button", {Arg::I(1)});            // nothing bound
    // One entry for three presses: neither the release nor the button without a command reaches
    // the host. The record shows the button's data, then a bar, then its command.
    EXPECT_EQ(host.Take(), std::vector<std::string>{"exec data|transport.gotoStart"});
}

// A feedback selection and the messages it must bring on a new client's first tick. What the next
// tick brings needs no field, as it must be nothing in each row.
struct SelectionCase {
    const char* name;
    // feedback is a set of bits joined with |, so a row can ask for several groups. gainMode runs
    // from 0 to 3 and picks how faders and meters are reported: in dB, as positions, or as both.
    int feedback, gainMode;
    // The exact messages in the order sent. Each shows the address, the type tags and the
    // arguments, so "/strip/fader if 1 0.250" is strip 1 as an int and its value as a float.
    std::vector<std::string> firstTick;
};

// One strip over channel 1000 (fader 0.25, meter 0.5); the master is 999 (fader 0.5).
TEST_F(OscSurfaceCoreTest, TicksSendOnlyWhatTheFeedbackSelectionAsksFor)
{
    // The meter is a linear level: 0.5 is 20 * log10(0.5), about -6.02 dB. The meter rows expect
    // that figure as it is, or moved onto the fader's scale.
    host.meter = 0.5f;
    // The format must hold exactly one conversion for a double. The result is cut at 63
    // characters, well above the length of these messages.
    const auto text = [](const char* format, float value) {
        char out[64];
        std::snprintf(out, sizeof out, format, static_cast<double>(value));
        return std::string(out);
    };
    // The expected text comes from OscGainLaw itself, so these rows check which value is sent and
    // how it is written. The curve has its own test at the end.
    const float dB = OscGainLaw::PositionToDB(0.25f);
    const std::string gain = text("/strip/gain if 1 %.3f", dB);
    const std::string meterDB = text("/strip/meter if 1 %.3f", 20.f * std::log10(0.5f));
    const std::string meterPosition =
        text("/strip/meter if 1 %.3f", OscGainLaw::DBToPosition(20.f * std::log10(0.5f)));
    // Trim and pan come with the strip values whatever the gain mode is, so the rows for modes 0
    // to 3 share them and differ in what stands in front.
    const std::vector<std::string> rest = {"/strip/trimdB if 1 0.000", "/strip/pan_stereo_position if 1 0.500"};
    // Takes the list by value and appends to that copy, so rest stays as it is for the next row.
    const auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // The banks here hold one strip over 20 channels and start at the bottom. That is why the
    // strip buttons row ends with "/bank_up i 1" and "/bank_down i 0": there is room above and
    // none below.
    const std::vector<SelectionCase> cases = {
        {"nothing", 0, 3, {}},
        {"strip buttons", feedback::kStripButtons, 3,
         {"/strip/name is 1 ch1000", "/strip/mute if 1 0.000", "/strip/solo if 1 0.000",
          "/strip/recenable if 1 0.000", "/strip/select if 1 0.000", "/bank_up i 1", "/bank_down i 0"}},
        {"gain mode 0: dB", feedback::kStripValues, 0, with({gain})},
        {"gain mode 1: positions, the gain in the name's place", feedback::kStripValues, 1,
         with({"/strip/fader if 1 0.250", text("/strip/name is 1 %.1f dB", dB)})},
        {"gain mode 2: both", feedback::kStripValues, 2, with({gain, "/strip/fader if 1 0.250"})},
        {"gain mode 3: positions", feedback::kStripValues, 3, with({"/strip/fader if 1 0.250"})},
        {"strip number in the path", feedback::kStripValues | feedback::kSsidInPath, 3,
         {"/strip/fader/1 f 0.250", "/strip/trimdB/1 f 0.000", "/strip/pan_stereo_position/1 f 0.500"}},
        {"meter in dB (mode 0)", feedback::kMeter, 0, {meterDB}},
        {"meter on the fader's scale (mode 2)", feedback::kMeter, 2, {meterPosition}},
        {"meter on the fader's scale (mode 3)", feedback::kMeter, 3, {meterPosition}},
        {"meter as LEDs", feedback::kMeterLeds, 0, {"/strip/meter ii 1 255"}},
        {"signal", feedback::kSignal, 0, {"/strip/signal if 1 1.000"}},
        {"master", feedback::kMaster, 3,
         {"/master/name s ch999", "/master/mute f 0.000", "/master/fader f 0.500", "/master/trimdB f 0.000",
          "/master/pan_stereo_position f 0.500"}},
        {"master in dB", feedback::kMaster, 0,
         {"/master/name s ch999", "/master/mute f 0.000", text("/master/gain f %.3f", OscGainLaw::PositionToDB(0.5f)), "/master/trimdB f 0.000",
          "/master/pan_stereo_position f 0.500"}},
        {"heartbeat alone: nothing at first", feedback::kHeartbeat, 0, {}},
        {"timecode alone", feedback::kTimecode, 0, {}},
    };
    // A new port for each row makes a new client that has been told nothing yet. Clients of
    // earlier rows can still get messages on a tick, and TakeFor keeps those out of the
    // comparison.
    std::uint16_t port = 41000;
    std::uint64_t now = 1000;
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OscPeer client = Local(port++);
        SetUpSurface(core, client, 1, c.feedback, c.gainMode);
        // Drops what the core sent in answer to the set-up, so that what is read next comes from
        // the tick alone.
        sink.Take();
        core.Tick(now += 1000);
        EXPECT_EQ(sink.TakeFor(client), c.firstTick);
        // One interval later nothing on the host has changed, and a heartbeat is not due either,
        // so the heartbeat row stays quiet as well.
        core.Tick(now += OscSurfaceCore::kTickMs);
        EXPECT_TRUE(sink.TakeFor(client).empty()) << "unchanged strips stay quiet";
    }
}

// Gain mode 1: the gain stands in for the name for a moment, after a write as after a tick.
TEST_F(OscSurfaceCoreTest, GainModeOneShowsTheGainAsTheNameForAMoment)
{
    const OscPeer client = Local(41100);
    // Both groups are needed: the values bring the fader and the gain text, the buttons bring the
    // real name that has to return afterwards.
    SetUpSurface(core, client, 1, feedback::kStripButtons | feedback::kStripValues, 1);
    core.Tick(1000);
    sink.Take();
    // 0 dB is position 0.75. The write comes at 1100, and the time for which the gain is shown is
    // counted from there, not from the tick at 1000.
    ASSERT_TRUE(SendFrom(core, client, "/strip/gain", {Arg::I(1), Arg::F(0)}, 1100));
    EXPECT_EQ(sink.TakeFor(client), (std::vector<std::string>{"/strip/fader if 1 0.750", "/strip/name is 1 0.0 dB"}));
    core.Tick(1100 + OscSurfaceCore::kGainNameMs - 10);
    EXPECT_TRUE(sink.TakeFor(client).empty()) << "still showing the gain";
    // The end is inclusive: exactly kGainNameMs after the write the name returns, while 10 ms
    // earlier it must not.
    core.Tick(1100 + OscSurfaceCore::kGainNameMs);
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/strip/name is 1 ch1000"});
    // Moved on the host and not by the client, so the tick has to find the change. Position 0 is
    // silence and is shown as "-inf" instead of the curve's lowest number.
    host.fader = 0.f;
    core.Tick(3000);
    EXPECT_EQ(sink.TakeFor(client), (std::vector<std::string>{"/strip/fader if 1 0.000", "/strip/name is 1 -inf dB"}));
}

TEST_F(OscSurfaceCoreTest, HeartbeatOnlyWhenSelected)
{
    const OscPeer quiet = Local(41001), beating = Local(41002);
    SetUpSurface(core, quiet, 8, feedback::kDefault);
    SetUpSurface(core, beating, 1, feedback::kHeartbeat);
    // The first tick starts the rhythm and brings no beat; the first one is due a second later.
    core.Tick(1000);
    sink.Take();
    core.Tick(2000);
    EXPECT_EQ(sink.TakeFor(beating), std::vector<std::string>{"/heartbeat f 1.000"});
    // Nothing may come at 2500, half a second after the last beat. TakeFor is called after both
    // ticks, so an extra beat would show as a second entry. The value swaps between 1 and 0 from
    // beat to beat.
    core.Tick(2500);
    core.Tick(3000);
    EXPECT_EQ(sink.TakeFor(beating), std::vector<std::string>{"/heartbeat f 0.000"});
    // Covers the ticks at 2000, 2500 and 3000 together: no beat for a client that did not select
    // it, and no repeat of strips that did not change.
    EXPECT_TRUE(sink.TakeFor(quiet).empty());
}

// Four clients with their own banks and selections: each hears about its own strips only.
TEST_F(OscSurfaceCoreTest, FourClientsEachGetOnlyTheirOwnFeedback)
{
    // Three clients share an address and differ by port; the fourth has another loopback address.
    const OscPeer a = Local(42001), b = Local(42002), c = Local(42003), d = Local(42004, 2);
    SetUpSurface(core, a, 4, feedback::kStripButtons | feedback::kStripValues);
    SetUpSurface(core, b, 4, feedback::kStripValues);
    // Moves b's bank before the first tick, so its strips 1 to 4 are channels 1004 to 1007 and do
    // not overlap a's 1000 to 1003.
    ASSERT_TRUE(SendFrom(core, b, "/bank_up"));
    SetUpSurface(core, c, 8, feedback::kMaster);
    // A selection of 0 still makes a client: it is counted below, but a tick has nothing to send
    // it.
    SetUpSurface(core, d, 16, 0);
    EXPECT_EQ(core.GetClients().size(), 4u);
    sink.Take();

    core.Tick(1000);
    const std::vector<std::string> first = sink.TakeFor(b);
    EXPECT_EQ(first.front(), "/strip/fader if 1 0.500") << "b's first strip is channel 1004";
    // Three values for a strip, namely fader, trim and pan, times four strips.
    EXPECT_EQ(first.size(), 12u) << "values only, four strips";
    // Five button messages and three values for each of four strips are 32, and one "/bank_up" and
    // one "/bank_down" make 34.
    EXPECT_EQ(sink.TakeFor(a).size(), 4u * 8 + 2);
    EXPECT_EQ(sink.TakeFor(c).size(), 5u);
    EXPECT_TRUE(sink.TakeFor(d).empty());

    // Client c's bank of 8 also spans channel 1000, but c selected the master section alone, so a
    // is the one client to hear of this move.
    host.fader = 0.75f; // channel 1000: a's first strip
    core.Tick(1000 + OscSurfaceCore::kTickMs);
    EXPECT_EQ(sink.TakeFor(a), std::vector<std::string>{"/strip/fader if 1 0.750"});
    EXPECT_TRUE(sink.Take().empty());

    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    EXPECT_EQ(sink.TakeFor(c), (std::vector<std::string>{"/transport_play i 1", "/transport_speed f 1.000"}));
    EXPECT_TRUE(sink.Take().empty()) << "transport lamps go to master-section clients only";
}

// A transport press is answered at once with the state read back from the host; the host's
// own notification that follows changes nothing.
TEST_F(OscSurfaceCoreTest, TransportPressesAreAnsweredAtOnce)
{
    // The host has to start stopped, or the play press would change nothing and there would be no
    // state to read back.
    host.playing = false;
    const OscPeer a = Local(43101), b = Local(43102);
    SetUpSurface(core, a, 8, feedback::kMaster);
    SetUpSurface(core, b, 8, feedback::kMaster);
    // Lights Stop first so that the press has something to turn off; the "/transport_stop i 0"
    // expected below depends on it.
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Stop, true);
    sink.Take();
    ASSERT_TRUE(SendFrom(core, a, "/transport_play"));
    const std::vector<std::string> both = {"/transport_play i 1", "/transport_speed f 1.000", "/transport_stop i 0"};
    EXPECT_EQ(sink.TakeFor(a), both);
    EXPECT_EQ(sink.TakeFor(b), both) << "everyone hears it";
    // The host's own reports repeat what the press has already told both clients, and a lamp set
    // to the state it is in sends nothing.
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Stop, false);
    EXPECT_TRUE(sink.Take().empty());
    // A report that went stale on its way (the host has moved on to playing) undoes nothing.
    core.HostTransportLamp(mirvasdk::kit::TransportLamp::Play, false);
    // Both reports contradict the host, which is playing. Taken at their word they would show the
    // surfaces a stopped transport.
    core.HostTransportLamp(mirvasdk::kit::TransportLamp::Stop, true);
    EXPECT_TRUE(sink.Take().empty());
    // The host is playing by now, so the toggle stops it, and the three messages come back with
    // their values reversed.
    ASSERT_TRUE(SendFrom(core, a, "/toggle_roll"));
    EXPECT_EQ(sink.TakeFor(a), (std::vector<std::string>{"/transport_play i 0", "/transport_speed f 0.000",
                                                         "/transport_stop i 1"}));
}

TEST_F(OscSurfaceCoreTest, OwnWritesAreEchoedAtOnceOthersSeeThemOnTheNextTick)
{
    const OscPeer writer = Local(43001), other = Local(43002);
    SetUpSurface(core, writer, 2, feedback::kStripButtons | feedback::kStripValues);
    SetUpSurface(core, other, 2, feedback::kStripButtons | feedback::kStripValues);
    // The first tick tells both clients everything. Drained, it leaves just the changes made by
    // the writes below.
    core.Tick(1000);
    sink.Take();

    // The echo is sent from inside HandlePacket and goes to the writer alone; the other client has
    // to wait for a tick.
    ASSERT_TRUE(SendFrom(core, writer, "/strip/fader", {Arg::I(1), Arg::F(0.6f)}));
    EXPECT_EQ(sink.TakeFor(writer), std::vector<std::string>{"/strip/fader if 1 0.600"}) << "before any tick";
    EXPECT_TRUE(sink.Take().empty());
    ASSERT_TRUE(SendFrom(core, writer, "/strip/mute/1", {Arg::I(1)}));
    EXPECT_EQ(sink.TakeFor(writer), std::vector<std::string>{"/strip/mute if 1 1.000"});
    // The write is in dB and the answer is a position: 0 dB reads back as 0.75, because this
    // client was set up with gain mode 3.
    ASSERT_TRUE(SendFrom(core, writer, "/strip/gain", {Arg::I(1), Arg::F(0)}));
    EXPECT_EQ(sink.TakeFor(writer), std::vector<std::string>{"/strip/fader if 1 0.750"})
        << "read back, in the client's gain mode (positions)";

    core.Tick(1000 + OscSurfaceCore::kTickMs);
    // The other client gets the end state: the 0.600 set on the way was replaced before the tick
    // and is not sent.
    EXPECT_EQ(sink.TakeFor(other), (std::vector<std::string>{"/strip/mute if 1 1.000", "/strip/fader if 1 0.750"}));
    EXPECT_TRUE(sink.TakeFor(writer).empty()) << "the writer was told already";

    // A write that lands while a tick reads the host: that tick does not undo the writer's echo.
    host.duringRead = [&] { SendFrom(core, writer, "/strip/fader", {Arg::I(1), Arg::F(0.9f)}); };
    // The tick may have read the old 0.750 before the write of 0.900 landed. Sending that old
    // value after the echo would make the writer's fader jump back, so exactly one message, the
    // echo, is expected.
    core.Tick(1000 + 2 * OscSurfaceCore::kTickMs);
    EXPECT_EQ(sink.TakeFor(writer), std::vector<std::string>{"/strip/fader if 1 0.900"});
    core.Tick(1000 + 3 * OscSurfaceCore::kTickMs);
    EXPECT_TRUE(sink.TakeFor(writer).empty());
    // Nothing has been taken for this client since 0.750, so the single entry also shows that the
    // new value was sent once over the two ticks.
    EXPECT_EQ(sink.TakeFor(other), std::vector<std::string>{"/strip/fader if 1 0.900"});

    // The master's echo, in the client's master section.
    SetUpSurface(core, writer, 2, feedback::kMaster);
    sink.Take();
    ASSERT_TRUE(SendFrom(core, writer, "/master/fader", {Arg::F(0.5f)}));
    EXPECT_EQ(sink.TakeFor(writer), std::vector<std::string>{"/master/fader f 0.500"});
}

TEST_F(OscSurfaceCoreTest, AllowListDropsAndCountsEveryoneElse)
{
    const OscPeer allowed = Local(44001, 2), other = Local(44002, 1);
    // ApplySettings returns its complaints about the text; an empty result means that the line was
    // accepted as written.
    EXPECT_TRUE(core.ApplySettings("allow=127.0.0.2\n").empty());
    EXPECT_FALSE(SendFrom(core, other, "/transport_play"));
    EXPECT_FALSE(SendFrom(core, other, "/set_surface", {Arg::I(8)}));
    // The refused "/set_surface" counts like the refused play press: the sender is judged,
    // whatever the message is.
    EXPECT_EQ(core.DroppedPackets(), 2u);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_FALSE(core.GetClient(other));
    EXPECT_TRUE(SendFrom(core, allowed, "/transport_play"));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 0"});

    sink.Take();
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    {
        // Reads the sink's peers in place, so its mutex is held for the whole loop. The lock_guard
        // also releases it if the ASSERT below leaves the test early.
        std::lock_guard lock(sink.mutex);
        // Without this the loop would pass on an empty list and prove nothing.
        ASSERT_FALSE(sink.peers.empty());
        for (const OscPeer& to : sink.peers)
            EXPECT_EQ(to, allowed);
    }

    // A new list that leaves the client out ends it: nothing more goes there.
    OscPeer v6;
    // ParseAddress fills in the address alone; the port is set separately on the next line.
    ASSERT_TRUE(OscPeer::ParseAddress("::1", v6.address));
    v6.port = 44003;
    EXPECT_TRUE(core.ApplySettings("allow=::1\n").empty());
    // The client goes as soon as the list is applied, not with its next packet.
    EXPECT_TRUE(core.GetClients().empty());
    EXPECT_FALSE(SendFrom(core, allowed, "/transport_stop"));
    EXPECT_TRUE(SendFrom(core, v6, "/transport_stop"));
    // The empty list is loopback only, IPv4 and IPv6. The outside peers are only data handed to
    // the core: nothing is sent to them.
    core.ApplySettings("allow=\n");
    EXPECT_TRUE(SendFrom(core, allowed, "/transport_stop"));
    EXPECT_TRUE(SendFrom(core, v6, "/transport_stop"));
    // Packets were dropped earlier in this test, so the count is compared with this starting
    // point.
    const std::uint64_t dropped = core.DroppedPackets();
    host.Take();
    // Two plain outside addresses and an IPv4 one written in its IPv6-mapped form. The mapped form
    // must not pass for a local sender just because it arrives as IPv6.
    for (const char* outside : {"192.0.2.7", "2001:db8::7", "::ffff:198.51.100.1"}) {
        SCOPED_TRACE(outside);
        OscPeer peer;
        ASSERT_TRUE(OscPeer::ParseAddress(outside, peer.address));
        peer.port = 44004;
        EXPECT_FALSE(SendFrom(core, peer, "/transport_play"));
        EXPECT_FALSE(core.GetClient(peer));
    }
    EXPECT_EQ(core.DroppedPackets(), dropped + 3);
    EXPECT_TRUE(host.Take().empty());
}

// A phone outside the list is said, once a minute at most for each address, and counted. The
// other network's peers are data here only: nothing is ever sent to them.
TEST_F(OscSurfaceCoreTest, RefusedClientsAreSaidOnceAMinuteAndCounted)
{
    std::vector<std::string> said;
    core.SetNoticeHandler([&](const std::string& line) { said.push_back(line); });
    ASSERT_TRUE(core.ApplySettings("listen=0.0.0.0\nallow=192.168.1.0/24\n").empty());
    // Both of these lie outside the allowed /24 network. They are two addresses, so each has its
    // own minute between notices.
    const OscPeer phone = OscPeer::FromIPv4(0x0A000007u, 5000), other = OscPeer::FromIPv4(0x0A000008u, 5001);
    // Lies inside the allowed network, so its packet must run and bring no notice.
    const OscPeer tablet = OscPeer::FromIPv4(0xC0A80105u, 6000);
    const std::vector<std::uint8_t> play = Packet("/transport_play");
    // The first packet from an address is reported at once, and the minute starts from here. The
    // one at 30000 falls inside that minute and is counted in silence.
    EXPECT_FALSE(core.HandlePacket(play.data(), play.size(), phone, 1000));
    EXPECT_FALSE(core.HandlePacket(play.data(), play.size(), phone, 30000));
    // The same moment as the silent packet before it, yet reported, since this address has not
    // been mentioned so far.
    EXPECT_FALSE(core.HandlePacket(play.data(), play.size(), other, 30000));
    // Exactly one interval after the first notice, so the limit is inclusive and the next notice
    // is due.
    EXPECT_FALSE(core.HandlePacket(play.data(), play.size(), phone, 1000 + OscSurfaceCore::kRefusedNoticeMs));
    EXPECT_TRUE(core.HandlePacket(play.data(), play.size(), tablet, 70000)) << "allowed, and not said";
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "refused 10.0.0.7 port 5000: not an allowed client (allow=192.168.1.0/24), 1 packet from it so far");
    EXPECT_NE(said[1].find("refused 10.0.0.8 port 5001"), std::string::npos) << said[1];
    // The number includes the packet that was not reported: 1000, 30000 and this one make 3.
    EXPECT_NE(said[2].find("10.0.0.7 port 5000: not an allowed client (allow=192.168.1.0/24), 3 packets"),
              std::string::npos) << said[2];
    // Three packets from the phone and one from the other address; the allowed tablet is not among
    // them.
    EXPECT_EQ(core.GetRefused().packets, 4u);
    EXPECT_EQ(core.GetRefused().addresses, 2u);
    EXPECT_EQ(core.RefusedText(), "4 packets from 2 clients outside the allowed ones");
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 0"});
    {
        std::lock_guard lock(sink.mutex);
        for (const OscPeer& to : sink.peers)
            EXPECT_EQ(to, tablet) << "nothing goes outside the list";
    }

    // Spoofed sources without end: counted, kept and said only up to a bound.
    said.clear();
    // Each turn uses a new address, 100 more than the bound, so that memory and notices are both
    // seen to stop growing.
    for (std::uint32_t i = 0; i < OscSurfaceCore::kMaxRefusedAddresses + 100; ++i) {
        const OscPeer spoofed = OscPeer::FromIPv4(0x0B000000u + i, 7000);
        core.HandlePacket(play.data(), play.size(), spoofed, 80000);
    }
    EXPECT_EQ(core.GetRefused().addresses, OscSurfaceCore::kMaxRefusedAddresses);
    // Two places are already taken by the phone and the other address, so the flood fills, and
    // reports, two fewer than the bound.
    EXPECT_EQ(said.size(), OscSurfaceCore::kMaxRefusedAddresses - 2);
    // The packet count is not bounded by the address list: it goes on for senders that found no
    // place in it.
    EXPECT_EQ(core.GetRefused().packets, 4u + OscSurfaceCore::kMaxRefusedAddresses + 100);
}

TEST_F(OscSurfaceCoreTest, TheSurfacesOwnPortIsNeverAFeedbackDestination)
{
    core.SetBoundPort(3819);
    // The last argument names the feedback port, here the core's own. The message is still
    // accepted, and feedback goes back to the port it was sent from.
    ASSERT_TRUE(Send("/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(3819)}));
    EXPECT_EQ(core.GetClient(kClient)->destination, kClient) << "the own port is refused, the rest applies";
    EXPECT_EQ(core.GetClient(kClient)->feedback, 83u);
    ASSERT_TRUE(Send("/set_surface/port", {Arg::I(9000)}));
    EXPECT_EQ(core.GetClient(kClient)->destination.port, 9000);

    // What arrives from the own port on a local address is the surface's own feedback.
    host.Take();
    // Feedback uses the same addresses as commands, "/transport_play i 1" for one. Taken as input
    // it would press keys and bring more feedback, a loop without end.
    EXPECT_FALSE(SendFrom(core, Local(3819), "/rec_enable_toggle"));
    // The other loopback address is the same machine, so the rule cannot rest on one address.
    EXPECT_FALSE(SendFrom(core, Local(3819, 2), "/rec_enable_toggle"));
    EXPECT_TRUE(host.Take().empty());

    // The clash is found in the settings as well: one complaint that names the key, and the
    // feedback port stays at 0.
    std::vector<std::string> messages = core.ApplySettings("port=4000\nfeedback_port=4000\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("feedback_port"), std::string::npos) << messages[0];
    EXPECT_EQ(core.GetSettings().feedbackPort, 0);
}

TEST_F(OscSurfaceCoreTest, ClientsAreBoundedTheOldestIdleGoesFirst)
{
    core.ApplySettings("max_clients=2\n");
    const OscPeer a = Local(45001), b = Local(45002), c = Local(45003);
    // Idle time counts from the last packet. Client a came first but speaks again at 300, so b,
    // last heard at 200, is the one to go.
    SendFrom(core, a, "/refresh", {}, 100);
    SendFrom(core, b, "/refresh", {}, 200);
    SendFrom(core, a, "/refresh", {}, 300);
    // The places are full here, so this also shows that a bad message does not push anyone out.
    EXPECT_FALSE(SendFrom(core, c, "/explode", {}, 400)) << "a bad message makes no client";
    EXPECT_EQ(core.GetClients().size(), 2u);
    SendFrom(core, c, "/refresh", {}, 500);
    EXPECT_TRUE(core.GetClient(a));
    EXPECT_FALSE(core.GetClient(b));
    EXPECT_TRUE(core.GetClient(c));
}

// Each oscsend is a new sender: a hundred of them never push out the surfaces that asked
// for feedback, whether they name a port or reply to the one they send from.
TEST_F(OscSurfaceCoreTest, OneShotSendersNeverPushOutSurfacesThatAskedForFeedback)
{
    core.ApplySettings("max_clients=3\n");
    const OscPeer named = Local(45101), replied = Local(45102);
    // Asks for feedback by naming a port. The next sender names none and sends "/refresh", which
    // counts as asking too.
    SendFrom(core, named, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83), Arg::I(3), Arg::I(0), Arg::I(0), Arg::I(9000)}, 10);
    SendFrom(core, replied, "/refresh", {}, 20);
    // A hundred senders on ports 50000 to 50099, each with a plain command and a later time than
    // either surface. By idle time alone both surfaces would be the first to go.
    for (std::uint16_t i = 0; i < 100; ++i)
        ASSERT_TRUE(SendFrom(core, Local(50000 + i), "/strip/mute", {Arg::I(1), Arg::I(i % 2)}, 100 + i));
    EXPECT_EQ(host.Take().size(), 100u) << "every command ran";
    // Two surfaces that asked and one place that the one-shot senders hand on to each other; the
    // last of them holds it at the end.
    ASSERT_EQ(core.GetClients().size(), 3u);
    EXPECT_TRUE(core.GetClient(named));
    EXPECT_TRUE(core.GetClient(replied));
    EXPECT_TRUE(core.GetClient(Local(50099))) << "the one-shot sender's place goes round";

    // Every place taken by surfaces that asked: a one-shot sender is served, not kept.
    const OscPeer third = Local(45103);
    // A sender that asks outranks the one-shot sender although that one was heard more recently,
    // at 199 against 10 and 20 for the surfaces.
    SendFrom(core, third, "/set_surface", {Arg::I(8)}, 300);
    EXPECT_FALSE(core.GetClient(Local(50099)));
    // With no place left to hand on, the command still runs; the sender just gets no feedback
    // afterwards.
    ASSERT_TRUE(SendFrom(core, Local(50200), "/transport_play", {}, 400));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 0"});
    EXPECT_FALSE(core.GetClient(Local(50200)));
    EXPECT_EQ(core.GetClients().size(), 3u);
    // Another surface that asks takes the place of the longest idle one.
    SendFrom(core, Local(45104), "/set_surface", {Arg::I(8)}, 500);
    // Last heard at 10, against 20 and 300 for the others, so among the surfaces that asked it is
    // the longest idle.
    EXPECT_FALSE(core.GetClient(named));
    EXPECT_TRUE(core.GetClient(replied) && core.GetClient(third) && core.GetClient(Local(45104)));
}

TEST_F(OscSurfaceCoreTest, OneDestinationIsOneSurface)
{
    // Two one-shot senders naming the same feedback port are one client.
    SendFrom(core, Local(46001), "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(9000)});
    // The same address and the same named port give the same destination, so this replaces the
    // first sender's entry. Kept apart, they would each bring the surface a copy of the same
    // feedback.
    SendFrom(core, Local(46002), "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(9000)});
    ASSERT_EQ(core.GetClients().size(), 1u);
    EXPECT_EQ(core.GetClients()[0].destination, Local(9000));

    // A fixed feedback port in the settings: every sender on an address feeds one surface.
    core.ApplySettings("feedback_port=9100\n");
    // Neither sender names a port, so the one from the settings applies, and both lead to port
    // 9100 on the second loopback address.
    SendFrom(core, Local(46003, 2), "/transport_play");
    SendFrom(core, Local(46004, 2), "/strip/mute", {Arg::I(1), Arg::I(1)});
    std::size_t onSecond = 0;
    // Counts entries with that destination and not the whole list, which may still hold the client
    // from the first half.
    for (const auto& info : core.GetClients())
        onSecond += info.destination == Local(9100, 2);
    EXPECT_EQ(onSecond, 1u);
    sink.Take();
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Cycle, true);
    // One message and not two, although two senders led to this destination.
    EXPECT_EQ(sink.TakeFor(Local(9100, 2)), std::vector<std::string>{"/loop_toggle i 1"});
}

TEST_F(OscSurfaceCoreTest, NewClientsHearTheStateQueriesAreAnswered)
{
    // Set while no client exists: the core has to keep the state for whoever comes later. The two
    // displays agree, since 2 frames at 25 a second are 0.08 s.
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:01:02");
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_SECONDS, "1.080");
    EXPECT_TRUE(sink.Take().empty()) << "nobody to tell yet";

    // A release presses nothing, but it is a valid message, and that is enough to make its sender
    // a client and bring it the current state.
    Send("/transport_stop", {Arg::I(0)});
    const std::vector<std::string> hello = sink.Take();
    // The greeting may hold more than these four, so they are searched for and their order is left
    // open.
    for (const char* expected : {"/transport_play i 1", "/transport_stop i 0", "/transport_speed f 1.000",
                                 "/position/smpte s 00:00:01:02"})
        EXPECT_NE(std::find(hello.begin(), hello.end(), expected), hello.end()) << expected;
    core.SetTransportLamp(mirvasdk::kit::TransportLamp::Play, true);
    EXPECT_TRUE(sink.Take().empty()) << "no change, no message";

    // An address without arguments works as a query here and is answered even though the value has
    // not changed.
    Send("/transport_speed");
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"/transport_speed f 1.000"});
    host.Take();
    // Play is lit, so the toggle gives action 1; with a dark lamp the same address gives action 0.
    Send("/toggle_roll");
    EXPECT_EQ(host.Take(), std::vector<std::string>{"transport 1"}) << "rolling: stop";
    Send("/marker", {Arg::I(2)});
    EXPECT_EQ(sink.Take(), std::vector<std::string>{"/marker_name s Verse"});
    host.Take();
    // Two of the channels are soloed, and each gets its own solo-off call; the others are left
    // alone.
    host.soloed = {1001, 1005};
    Send("/cancel_all_solos");
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"state 1001 1 0", "state 1005 1 0"}));
}

// The host's selected channel under /select/... (selection bit 8192), as one more strip that
// follows the selection; the writer hears its own change at once.
TEST_F(OscSurfaceCoreTest, TheSelectedStripFollowsTheSelection)
{
    const OscPeer client = Local(47001);
    SetUpSurface(core, client, 8, feedback::kSelect | feedback::kStripButtons | feedback::kStripValues);
    // Takes the client's messages and keeps those that begin with "/select/". The strip messages
    // are thrown away with them, so a later check cannot see them.
    const auto selectOnly = [&] {
        std::vector<std::string> out;
        for (const std::string& m : sink.TakeFor(client))
            if (m.rfind("/select/", 0) == 0)
                out.push_back(m);
        return out;
    };
    sink.Take();
    core.Tick(1000);
    // Channel 1001 is selected from the start, with its fader at 0.5 and two sends. Each send
    // brings a name, a position and a switch.
    EXPECT_EQ(selectOnly(), (std::vector<std::string>{"/select/name s ch1001", "/select/mute f 0.000",
                                                      "/select/solo f 0.000", "/select/recenable f 0.000",
                                                      "/select/fader f 0.500", "/select/trimdB f 0.000",
                                                      "/select/pan_stereo_position f 0.500",
                                                      "/select/send_name is 1 Send 1", "/select/send_fader if 1 0.000",
                                                      "/select/send_enable if 1 0.000",
                                                      "/select/send_name is 2 Send 2", "/select/send_fader if 2 0.000",
                                                      "/select/send_enable if 2 0.000"}));
    core.Tick(1010);
    EXPECT_TRUE(selectOnly().empty()) << "unchanged";

    // Strip 1 is channel 1000, and the write moves the host's selection there. The next tick
    // repeats values equal to the old ones as well, because they now belong to another channel.
    ASSERT_TRUE(SendFrom(core, client, "/strip/select", {Arg::I(1), Arg::I(1)}));
    core.Tick(1020);
    EXPECT_EQ(selectOnly(), (std::vector<std::string>{"/select/name s ch1000", "/select/mute f 0.000",
                                                      "/select/solo f 0.000", "/select/recenable f 0.000",
                                                      "/select/fader f 0.250", "/select/trimdB f 0.000",
                                                      "/select/pan_stereo_position f 0.500",
                                                      "/select/send_name is 1 Send 1", "/select/send_fader if 1 0.000",
                                                      "/select/send_enable if 1 0.000",
                                                      "/select/send_name is 2 Send 2", "/select/send_fader if 2 0.000",
                                                      "/select/send_enable if 2 0.000"}))
        << "another channel selected: all of it, its sends too";
    ASSERT_TRUE(SendFrom(core, client, "/select/mute", {Arg::I(1)}));
    EXPECT_EQ(selectOnly(), std::vector<std::string>{"/select/mute f 1.000"}) << "before any tick";
    // Written in dB, answered as a position, as this client's gain mode 3 asks.
    ASSERT_TRUE(SendFrom(core, client, "/select/gain", {Arg::F(0)}));
    EXPECT_EQ(selectOnly(), std::vector<std::string>{"/select/fader f 0.750"});
    core.Tick(1030);
    EXPECT_TRUE(selectOnly().empty()) << "the writer was told already";

    const OscPeer other = Local(47002);
    SetUpSurface(core, other, 8, feedback::kStripValues);
    core.Tick(1040);
    for (const std::string& m : sink.TakeFor(other))
        EXPECT_NE(m.rfind("/select/", 0), 0u) << "without bit 8192 no /select/ feedback: " << m;
}

// Pan and sends are the channel's components, found by their names: what another surface or
// the application changes reaches the strips and the selected strip on the next tick, a
// writer hears its own value at once, and a selection without sends blanks the ones shown.
TEST_F(OscSurfaceCoreTest, PanAndSendsThroughTheChannelsComponents)
{
    const OscPeer client = Local(47201);
    // Gain mode 0, so levels come back in dB, including sends that were written as positions. The
    // bank of 3 takes in the third channel, which has no sends.
    SetUpSurface(core, client, 3, feedback::kSelect | feedback::kStripButtons | feedback::kStripValues, 0);
    core.Tick(1000);
    sink.Take();

    {
        // The lock covers the three changes and ends with the block. It has to be released before
        // Tick, in which the core reads this same host.
        std::lock_guard lock(host.mutex);
        // The key is channel, component and parameter. On channel 1001 component 5 is the pan and
        // component 9 is Send 2.
        host.parameters[{1001, 5, ZORREFAPP_PAN_PARAMETER_POSITION}] = 0.9f;
        host.parameters[{1001, 9, ZORREFAPP_SEND_PARAMETER_ON}] = 1.f;
        host.parameters[{1001, 9, ZORREFAPP_SEND_PARAMETER_LEVEL}] = 0.75f;
    }
    core.Tick(1010);
    // Channel 1001 is both strip 2 and the selected channel, so its pan is sent twice. The changed
    // send is sent under "/select/" alone, and its level of 0.75 reads 0 dB.
    EXPECT_EQ(sink.TakeFor(client), (std::vector<std::string>{"/strip/pan_stereo_position if 2 0.900",
                                                               "/select/pan_stereo_position f 0.900",
                                                               "/select/send_gain if 2 0.000",
                                                               "/select/send_enable if 2 1.000"}));

    ASSERT_TRUE(SendFrom(core, client, "/strip/pan_stereo_position", {Arg::I(1), Arg::F(0.1f)}));
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/strip/pan_stereo_position if 1 0.100"});
    ASSERT_TRUE(SendFrom(core, client, "/strip/send/fader", {Arg::I(1), Arg::I(2), Arg::F(0.75f)}));
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/strip/send/gain iif 1 2 0.000"})
        << "in the client's gain mode (dB)";
    ASSERT_TRUE(SendFrom(core, client, "/strip/send/enable/1", {Arg::I(1), Arg::I(1)}));
    // The answer keeps the form of the request: the strip number stays in the path, and the send
    // number is the first argument.
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/strip/send/enable/1 if 1 1.000"});
    ASSERT_TRUE(SendFrom(core, client, "/select/send_enable", {Arg::I(1), Arg::I(1)}));
    // Switching one send brings both back with gain and switch, changed or not. A level at
    // position 0 reads as -193 dB.
    EXPECT_EQ(sink.TakeFor(client), (std::vector<std::string>{"/select/send_gain if 1 -193.000",
                                                               "/select/send_enable if 1 1.000",
                                                               "/select/send_gain if 2 0.000",
                                                               "/select/send_enable if 2 1.000"}))
        << "the selected channel's sends at once";
    core.Tick(1020);
    EXPECT_TRUE(sink.TakeFor(client).empty()) << "told already";

    // The third channel has a pan but no sends: the two shown go blank and at rest, once.
    host.selected = 1002;
    core.Tick(1030);
    // Kept in a variable because TakeFor empties the record and the loop below searches it four
    // times. Fields of a send that no longer exists must be cleared, or the surface would go on
    // showing the previous channel's.
    const std::vector<std::string> moved = sink.TakeFor(client);
    for (const char* expected : {"/select/send_name is 1  ", "/select/send_gain if 1 -193.000",
                                 "/select/send_enable if 1 0.000", "/select/send_name is 2  "})
        EXPECT_NE(std::find(moved.begin(), moved.end(), expected), moved.end()) << expected;
    core.Tick(1040);
    EXPECT_TRUE(sink.TakeFor(client).empty());

    // Components are looked up once per channel, again only after a layout change.
    const auto queries = [&] {
        std::lock_guard lock(host.mutex);
        return host.componentQueries;
    };
    // Ten ticks follow, from 1050 to 1140, and must not raise this count: a lookup on each tick
    // would put steady load on the host.
    const std::uint64_t before = queries();
    for (std::uint64_t t = 1050; t < 1150; t += 10)
        core.Tick(t);
    EXPECT_EQ(queries(), before);
    // A report that is not about the fader may mean that the channel's components changed, so what
    // was looked up before can no longer be relied on.
    core.ChannelChanged(1000, 0);
    core.Tick(1150);
    EXPECT_GT(queries(), before);
}

// zorrefapp reports every fader move with ChannelConfigChanged: a stream of reports for a
// fader that did not move sends nothing, one that moved sends that fader only, and another
// report is a layout change that tells every strip again.
TEST_F(OscSurfaceCoreTest, FaderReportsSendOnlyWhatMoved)
{
    const OscPeer client = Local(47301);
    // Strips, the selected channel and the meter together, so that a needless repeat of any of
    // them would show up in the counts below.
    SetUpSurface(core, client, 8, feedback::kDefault | feedback::kSelect | feedback::kMeter, 0);
    core.Tick(1000);
    const std::size_t everything = sink.Take().size();
    // Proves that the first tick told a lot. It also keeps the unsigned "everything - 10" at the
    // end from wrapping below zero.
    ASSERT_GT(everything, 50u);

    std::uint64_t now = 1000;
    std::size_t datagrams = 0;
    for (int i = 0; i < 500; ++i) {
        core.ChannelChanged(1000, ZORREFAPP_CHANNEL_CHANGED_FADER);
        core.HostTick(now += 10);
        // Adds up over the whole run, so a single message anywhere in the 500 reports fails the
        // check below.
        datagrams += sink.Take().size();
    }
    EXPECT_EQ(datagrams, 0u) << "reports of a fader at rest";

    // Steps of 0.001 from 0.501 to 0.600, so each report comes with a real move and must bring one
    // message.
    for (int i = 1; i <= 100; ++i) {
        {
            std::lock_guard lock(host.mutex);
            host.fader = 0.5f + 0.001f * static_cast<float>(i);
        }
        core.ChannelChanged(1000, ZORREFAPP_CHANNEL_CHANGED_FADER);
        core.HostTick(now += 10);
        const std::vector<std::string> sent = sink.Take();
        // Stops the test on a wrong count, because the next line reads the first entry.
        ASSERT_EQ(sent.size(), 1u) << "move " << i << ": only the strip's gain";
        EXPECT_EQ(sent[0].rfind("/strip/gain if 1 ", 0), 0u) << sent[0];
    }

    // Any value other than the plain fader report will do here; it must count as a layout change.
    core.ChannelChanged(1000, ZORREFAPP_CHANNEL_CHANGED_FADER + 1);
    core.HostTick(now += 10);
    // Leaves room for up to ten messages of the first tick that need not be repeated.
    EXPECT_GE(sink.Take().size(), everything - 10) << "a layout change tells every strip again";
}

// The marker at the playhead after every move; the playhead in samples; the project's name.
TEST_F(OscSurfaceCoreTest, MarkerAtThePlayheadFrameAndSessionName)
{
    const OscPeer client = Local(47101);
    SetUpSurface(core, client, 8, feedback::kMaster);
    core.Tick(1000);
    sink.Take();
    host.markerAtPlayhead = "Verse";
    // The time display is how the core learns that the playhead moved; the marker is looked up on
    // the tick after it. The timecode is not sent here, as this client did not select it.
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:12:00");
    core.Tick(1010);
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/marker_name s Verse"});
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:13:00");
    core.Tick(1020);
    EXPECT_TRUE(sink.TakeFor(client).empty()) << "still at Verse";
    // Changed without a move, so the next tick must not notice it. The lookup is tied to moves and
    // does not run on each tick.
    host.markerAtPlayhead = "Chorus";
    core.Tick(1030);
    EXPECT_TRUE(sink.TakeFor(client).empty()) << "looked up after a move only";
    core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:28:00");
    core.Tick(1040);
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/marker_name s Chorus"});
    SetUpSurface(core, Local(47102), 8, feedback::kMaster);
    // The new client gets the marker name from what the core already knows, without a move or a
    // tick in between.
    const std::vector<std::string> hello = sink.TakeFor(Local(47102));
    EXPECT_NE(std::find(hello.begin(), hello.end(), "/marker_name s Chorus"), hello.end()) << "a new surface hears it";

    // 12.5 s at 48000 samples a second are 600000. The answer has type h, a 64-bit integer.
    host.position = 12.5;
    ASSERT_TRUE(SendFrom(core, client, "/transport_frame"));
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/transport_frame h 600000"});
    ASSERT_TRUE(SendFrom(core, client, "/session_name"));
    // An unknown project name is answered with an empty string rather than with silence, so the
    // surface can tell that its query arrived.
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/session_name s "}) << "the host gives none";
    host.projectName = "Demo";
    ASSERT_TRUE(SendFrom(core, client, "/session_name"));
    EXPECT_EQ(sink.TakeFor(client), std::vector<std::string>{"/session_name s Demo"});
}

TEST(OscSettingsTest, RoundTripAndBadValuesKeepThePreviousOne)
{
    OscSettings settings;
    settings.port = 9100;
    settings.feedbackPort = 9101;
    settings.listen = "::1";
    ASSERT_TRUE(settings.allow.Parse("127.0.0.0/8, ::1"));
    settings.maxClients = 3;
    settings.defaultFeedback = 7;
    settings.clickCommand = "metronome.toggle";
    settings.buttons[0] = {"", "transport.play"};
    // A line break, a backslash, '=' and ';' all have a meaning in the settings text. Unless
    // Format escapes them, the "port=1" in this value would be read as an entry of its own.
    settings.buttons[7] = {"line\nbreak\\x=y;port=1", "edit.undo"};
    // Relies on comparing whole settings, so a field that Format leaves out shows up here if its
    // value is not the default.
    EXPECT_EQ(OscSettings::Parse(settings.Format()), settings);
    // The space after the comma in the parsed list is gone: the list is written in one fixed form.
    EXPECT_NE(settings.Format().find("allow=127.0.0.0/8,::1\n"), std::string::npos);

    // Holds values that differ from the defaults, so the table can tell a value kept from here
    // from a default. The fallback is for entries with a bad value; an entry that is missing gets
    // its default.
    OscSettings base;
    base.port = 4000;
    base.listen = "127.0.0.2";
    ASSERT_TRUE(base.allow.Parse("127.0.0.1"));
    struct Case {
        const char* name;
        std::string text;
        std::uint16_t port, feedbackPort;
        std::string listen, allow;
        // The number of complaints. A bad value brings one, while unknown keys and lines without
        // '=' bring none.
        std::size_t messages;
    };
    // "port=0" shows both rules: the port falls back to 4000 from base, while listen, not
    // mentioned, becomes the default and not base's value. A ';' parts entries when the text is a
    // single line; with line breaks it belongs to the value, so "button1.data=a;port=9" leaves the
    // port at 4003. The binary row gives its length of 6 because the text begins with a zero byte,
    // at which it would otherwise end.
    const std::vector<Case> cases = {
        {"empty: the defaults", "", 3819, 0, "127.0.0.1", "", 0},
        {"port zero", "port=0\n", 4000, 0, "127.0.0.1", "", 1},
        {"port auto: any free port", "port=auto\nfeedback_port=9000", 0, 9000, "127.0.0.1", "", 0},
        {"port too large", "port=70000\nfeedback_port=9000", 4000, 9000, "127.0.0.1", "", 1},
        {"port with junk", "port=12ab\n", 4000, 0, "127.0.0.1", "", 1},
        {"feedback port on the own port", "port=5000\nfeedback_port=5000\n", 5000, 0, "127.0.0.1", "", 1},
        {"listen on a name", "listen=localhost\n", 3819, 0, "127.0.0.2", "", 1},
        {"listen IPv6", "listen=0:0::1\n", 3819, 0, "::1", "", 0},
        {"allow with a bad network", "allow=127.0.0.1/33\n", 3819, 0, "127.0.0.1", "127.0.0.1", 1},
        {"allow with a bad address", "allow=127.0.0.256\n", 3819, 0, "127.0.0.1", "127.0.0.1", 1},
        {"windows line ends", "port=4001\r\nlisten=127.0.0.2\r\n", 4001, 0, "127.0.0.2", "", 0},
        {"one line, ';' between entries", "port=4002;listen=127.0.0.2;allow=127.0.0.1", 4002, 0, "127.0.0.2",
         "127.0.0.1", 0},
        {"lines keep a ';' inside a value (stored before it was escaped)", "port=4003\nbutton1.data=a;port=9\n", 4003,
         0, "127.0.0.1", "", 0},
        {"unknown keys and lines without '='", "hello\nbutton9.command=x\n", 3819, 0, "127.0.0.1", "", 0},
        {"binary noise", std::string("\0\xff=\n=\n", 6), 3819, 0, "127.0.0.1", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        // The previous settings go in as the fallback, and the complaints come out through the
        // pointer.
        const OscSettings parsed = OscSettings::Parse(c.text, base, &messages);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.feedbackPort, c.feedbackPort);
        EXPECT_EQ(parsed.listen, c.listen);
        EXPECT_EQ(parsed.allow.Format(), c.allow);
        EXPECT_EQ(messages.size(), c.messages);
    }
}

TEST(OscGainLawTest, PositionsAndDecibels)
{
    // Unity gain sits at three quarters of the travel, which is why writes of 0 dB come back as
    // 0.750 throughout these tests.
    EXPECT_FLOAT_EQ(OscGainLaw::PositionToDB(0.75f), 0.0f);
    EXPECT_NEAR(OscGainLaw::PositionToDB(1.0f), 6.0f, 1e-4);
    EXPECT_EQ(OscGainLaw::PositionToDB(0.0f), OscGainLaw::kMinimumDB);
    // Values beyond either end are held at it: far below silence gives exactly 0, and 12 dB, above
    // the top of 6, gives exactly 1.
    EXPECT_EQ(OscGainLaw::DBToPosition(-1000.f), 0.0f);
    EXPECT_EQ(OscGainLaw::DBToPosition(12.f), 1.0f);
    // NaN fits no range, and it must end as silence and not as a loud or undefined position.
    EXPECT_EQ(OscGainLaw::DBToPosition(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Goes there and back for positions spread over the travel. It starts at 0.05 because 0 has
    // its own check above. The steps add up rounding errors, so the last one may land just past
    // 1.0 and be skipped; the top is checked separately as well.
    for (float p = 0.05f; p <= 1.0f; p += 0.05f)
        EXPECT_NEAR(OscGainLaw::DBToPosition(OscGainLaw::PositionToDB(p)), p, 1e-5) << p;
}

} // namespace
} // namespace zorosc
