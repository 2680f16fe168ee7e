// Protocol helpers and the settings text.

#include "MackieProtocol.h"
#include "MackieSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace zormackietest {
namespace {

namespace mcu = zormackie::mcu;
using zormackie::MackieSettings;

// A label is six cells wide. The expected results follow one pattern: spaces go first, then
// lower-case vowels from the end until the rest fits. "Voice Over" becomes VoiceOver, VoiceOvr,
// VoicOvr, then VocOvr. With no vowel to drop, the tail is cut.
TEST(MackieProtocolTest, StripLabelsFitSixCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Foley", "Foley "},     {"Dialog 1", "Dialg1"}, {"Voice Over", "VocOvr"}, {"Music L/R", "MscL/R"},
        {"", "      "},          {"Ambience", "Ambinc"}, {"Caf\xC3\xA9 Noise", "Caf?Ns"},
        {"XXXXXXXXXX", "XXXXXX"}};
    // The table may leave out trailing blanks, since the expected label is padded to six here. An
    // entry longer than six would make the pad count wrap around.
    for (const auto& [name, label] : cases)
        EXPECT_EQ(mcu::StripLabel(name), std::string(label).append(6 - std::string(label).size(), ' ')) << name;
    // The accented letter is two bytes in UTF-8 but takes one cell, so padding has to count
    // characters: "Caf?" and two blanks.
    EXPECT_EQ(mcu::StripLabel("Caf\xC3\xA9").size(), 6u);
}

TEST(MackieProtocolTest, WireValuesAndEncodings)
{
    EXPECT_EQ(mcu::FaderToWire(0.f), 0);
    EXPECT_EQ(mcu::FaderToWire(1.f), 16383);
    EXPECT_EQ(mcu::FaderToWire(2.f), 16383);
    EXPECT_EQ(mcu::FaderToWire(-1.f), 0);
    // NaN fails every comparison, so a plain clamp could let it through to the integer conversion.
    EXPECT_EQ(mcu::FaderToWire(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(mcu::FaderFromWire(0xFFFF), 1.f);
    // Bit 0x40 is the direction and the low six bits the count, so 0x41 is one step back.
    EXPECT_EQ(mcu::RelativeTicks(0x01), 1);
    EXPECT_EQ(mcu::RelativeTicks(0x3F), 63);
    EXPECT_EQ(mcu::RelativeTicks(0x41), -1);
    // Letters fold to 0x01 upwards and the dot adds 0x40, hence 0x41 for 'a' with a dot. A
    // character without a segment pattern shows as a blank.
    EXPECT_EQ(mcu::SevenSegment('0', false), 0x30);
    EXPECT_EQ(mcu::SevenSegment('a', true), 0x41);
    EXPECT_EQ(mcu::SevenSegment('~', false), 0x20);
    std::vector<std::uint8_t> bytes;
    // Only two cells are left from offset 110, so the text is cut there and cannot run past the
    // display.
    mcu::AppendLcd(bytes, mcu::kModelExtender, 110, "ab\x01zz");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xF0, 0x00, 0x00, 0x66, 0x15, 0x12, 110, 'a', 'b', 0xF7}));
    bytes.clear();
    // The channel sits in the low nibble of the status byte; the value follows as two seven-bit
    // halves, low half first.
    mcu::AppendPitchBend(bytes, 8, 0x3FFF);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xE8, 0x7F, 0x7F}));
    // Seven-bit responses whatever the challenge.
    const std::uint8_t challenge[4] = {0x7F, 0x00, 0x7F, 0x7F};
    // Inside a SysEx message a byte of 0x80 or more would be read as a status byte and end it
    // early.
    for (std::uint8_t b : mcu::ChallengeResponse(challenge))
        EXPECT_LT(b, 0x80);
}

TEST(MackieSettingsTest, RoundTripAndSeparators)
{
    // Semicolons and line ends both separate entries, so values carry them escaped, as \s and \n.
    // The closing CRLF must leave no carriage return in the last value.
    const MackieSettings s = MackieSettings::Parse(
        "order=ext1,main;rate=0;main.transport=udp;main.local=127.0.0.1:9100;main.remote=127.0.0.2:9101\n"
        "ext1.port=X-Touch Ext;button.f1.command=a\\sb;button.zoom.data=x\\ny\r\n");
    EXPECT_EQ(s.order, (std::vector<std::string>{"ext1", "main"}));
    EXPECT_EQ(s.bytesPerSecond, 0u);
    const MackieSettings::Unit main = s.UnitFor("main");
    EXPECT_EQ(main.transport, MackieSettings::TransportKind::Udp);
    EXPECT_EQ(main.local.port, 9100);
    EXPECT_EQ(main.remote.address, 0x7F000002u);
    EXPECT_EQ(s.UnitFor("ext1").inPort, "X-Touch Ext");
    EXPECT_EQ(s.buttons.at("f1").commandID, "a;b");
    EXPECT_EQ(s.buttons.at("zoom").commandData, "x\ny");
    // Holds only if Format escapes the semicolon and the newline now inside the button values.
    EXPECT_EQ(MackieSettings::Parse(s.Format()), s);
}

TEST(MackieSettingsTest, BadEntriesKeepTheirDefaults)
{
    // Some entries are well formed but out of bounds: a non-loopback address, a fifth unit, a
    // repeated unit, an upper-case button id.
    const char* const bad[] = {
        "order=main,main",           "order=main,ext1,ext2,ext3,ext4", "order=",       "order=main,ext9",
        "rate=-1",                   "rate=9999999999",                "main.local=10.0.0.1:9000",
        "main.local=127.0.0.1:0",    "main.remote=127.0.0.1:70000",    "main.remote=127.0.0.1",
        "main.local=127.0.0.300:5",  "button.F1.command=x",            "button..command=x",
        "ext5.port=x",               "no equals sign",                 "main.transport=carrier-pigeon",
    };
    const MackieSettings defaults;
    for (const char* text : bad) {
        const MackieSettings s = MackieSettings::Parse(text);
        EXPECT_EQ(s.order, defaults.order) << text;
        EXPECT_EQ(s.bytesPerSecond, defaults.bytesPerSecond) << text;
        EXPECT_EQ(s.UnitFor("main"), defaults.UnitFor("main")) << text;
        EXPECT_TRUE(s.buttons.empty()) << text;
    }
}

// A value ending in the escape character ends at its line: the next entry stays its own.
TEST(MackieSettingsTest, AnEscapeAtALineEndDoesNotSwallowTheNextLine)
{
    // The text holds a single backslash directly before a real newline.
    const MackieSettings s = MackieSettings::Parse("main.port=foo\\\nrate=0\n");
    EXPECT_EQ(s.bytesPerSecond, 0u);
    EXPECT_EQ(s.UnitFor("main").inPort.find('\n'), std::string::npos);
}

} // namespace
} // namespace zormackietest
