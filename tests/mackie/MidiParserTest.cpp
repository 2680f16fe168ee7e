// The parser is fed every case in every split (byte by byte, halves, whole) and must give
// the same messages each time.

#include "MidiParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zormackietest {
namespace {

using zormidi::MidiMessage;
using zormidi::MidiParser;

// Messages as text: "90 5E 7F" for channel messages, "SX 00 00 66" for a sysex body.
std::vector<std::string> Parse(const std::vector<std::uint8_t>& bytes, std::size_t split)
{
    std::vector<std::string> out;
    auto hex = [](std::uint8_t b) {
        static const char* digits = "0123456789ABCDEF";
        return std::string{digits[b >> 4], digits[b & 15]};
    };
    MidiParser parser(
        [&](const MidiMessage& m) {
            std::string text = hex(m.status) + " " + hex(m.data1);
            if ((m.status & 0xE0) != 0xC0)
                text += " " + hex(m.data2);
            out.push_back(text);
        },
        [&](const std::uint8_t* body, std::size_t size) {
            std::string text = "SX";
            for (std::size_t i = 0; i < size; ++i)
                text += " " + hex(body[i]);
            out.push_back(text);
        });
    for (std::size_t pos = 0; pos < bytes.size(); pos += split)
        parser.Feed(bytes.data() + pos, std::min(split, bytes.size() - pos));
    return out;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> expected;
};

class MidiParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(MidiParserCases, SameMessagesInEverySplit)
{
    const Case& c = GetParam();
    for (std::size_t split : {std::size_t(1), std::size_t(2), std::size_t(3), c.bytes.size()})
        EXPECT_EQ(Parse(c.bytes, split), c.expected) << "split " << split;
}

INSTANTIATE_TEST_SUITE_P(
    All, MidiParserCases,
    ::testing::Values(
        Case{"RunningStatus", {0x90, 0x5E, 0x7F, 0x5E, 0x00, 0xE2, 0x10, 0x20, 0x11, 0x21},
             {"90 5E 7F", "90 5E 00", "E2 10 20", "E2 11 21"}},
        Case{"OneDataByteMessages", {0xD0, 0x15, 0x27, 0xC1, 0x05}, {"D0 15", "D0 27", "C1 05"}},
        Case{"Sysex", {0xF0, 0x00, 0x00, 0x66, 0x14, 0x01, 0xF7, 0x90, 0x01, 0x7F},
             {"SX 00 00 66 14 01", "90 01 7F"}},
        Case{"RealTimeInsideMessages", {0x90, 0xF8, 0x5E, 0xFE, 0x7F, 0xF0, 0x00, 0xF8, 0x66, 0xF7},
             {"90 5E 7F", "SX 00 66"}},
        Case{"SysexCutShortByAStatusIsDropped", {0xF0, 0x00, 0x00, 0x66, 0xB0, 0x3C, 0x01}, {"B0 3C 01"}},
        Case{"DataWithoutStatusIsDropped", {0x12, 0x34, 0xF7, 0x90, 0x01, 0x7F}, {"90 01 7F"}},
        Case{"SystemCommonCancelsRunningStatus", {0x90, 0x01, 0x7F, 0xF2, 0x10, 0x20, 0x02, 0x7F, 0xF3, 0x05, 0x06},
             {"90 01 7F"}},
        Case{"StatusInTheMiddleOfAMessage", {0xE0, 0x10, 0x90, 0x05, 0x7F}, {"90 05 7F"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiParserTest, OversizedSysexIsDroppedAndTheStreamGoesOn)
{
    std::vector<std::uint8_t> bytes = {0xF0};
    bytes.insert(bytes.end(), MidiParser::kMaxSysex + 1, 0x41);
    bytes.insert(bytes.end(), {0xF7, 0xF0, 0x01, 0xF7, 0x90, 0x02, 0x03});
    EXPECT_EQ(Parse(bytes, 7), (std::vector<std::string>{"SX 01", "90 02 03"}));
    EXPECT_EQ(Parse(bytes, bytes.size()), (std::vector<std::string>{"SX 01", "90 02 03"}));
}

} // namespace
} // namespace zormackietest
