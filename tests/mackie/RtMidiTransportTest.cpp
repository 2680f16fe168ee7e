// Port choice by name, and what happens on a machine without MIDI.

#include "RtMidiTransport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zormackietest {
namespace {

using zormidi::RtMidiTransport;

TEST(RtMidiTransportTest, PortsAreFoundByExactNameFirstThenByPartIgnoringCase)
{
    const std::vector<std::string> names = {"Midi Through:Midi Through Port-0 14:0", "X-Touch:X-Touch MIDI 1 20:0",
                                            "", "X-Touch", "X-Touch-Ext:X-Touch-Ext MIDI 1 24:0"};
    EXPECT_EQ(RtMidiTransport::MatchPort(names, "X-Touch"), 3);
    EXPECT_EQ(RtMidiTransport::MatchPort(names, "x-touch midi"), 1);
    EXPECT_EQ(RtMidiTransport::MatchPort(names, "X-TOUCH-EXT"), 4);
    EXPECT_EQ(RtMidiTransport::MatchPort(names, "Mackie"), -1);
    EXPECT_EQ(RtMidiTransport::MatchPort(names, ""), -1) << "an empty name (our own ports) never matches";
}

TEST(RtMidiTransportTest, WithoutTheSequencerTheUnitWaitsAndSaysWhy)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    RtMidiTransport transport("Mackie", "Mackie");
    std::string reason;
    EXPECT_FALSE(transport.Open(nullptr, reason));
    EXPECT_EQ(reason.find("no ALSA sequencer, /dev/snd/seq"), 0u) << reason;
    const std::uint8_t lamp[] = {0x90, 0x5E, 0x7F};
    transport.Send(lamp, sizeof lamp); // not open: nothing, no crash
    EXPECT_EQ(transport.Describe(), "MIDI port \"Mackie\"");
}

} // namespace
} // namespace zormackietest
