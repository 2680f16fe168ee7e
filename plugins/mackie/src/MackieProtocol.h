#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zormackie {

// The Mackie Control protocol's numbers and message layouts, as the units and the many
// "MCU mode" controllers speak it. Keys are note numbers on channel 1 (velocity 0x7F press,
// 0 release); the same note sent back lights the key's lamp (0 off, 1 flash, 0x7F on).
namespace mcu {

constexpr std::uint8_t kStrips = 8;

// Strip keys: base + strip (0..7).
constexpr std::uint8_t kRecArm = 0x00;
constexpr std::uint8_t kSolo = 0x08;
constexpr std::uint8_t kMute = 0x10;
constexpr std::uint8_t kSelect = 0x18;
constexpr std::uint8_t kVPotPush = 0x20;
// Assignment keys.
constexpr std::uint8_t kAssignTrack = 0x28;
constexpr std::uint8_t kAssignSend = 0x29;
constexpr std::uint8_t kAssignPan = 0x2A;
constexpr std::uint8_t kAssignPlugin = 0x2B;
constexpr std::uint8_t kAssignEq = 0x2C;
constexpr std::uint8_t kAssignInstrument = 0x2D;
// Banking.
constexpr std::uint8_t kBankLeft = 0x2E;
constexpr std::uint8_t kBankRight = 0x2F;
constexpr std::uint8_t kChannelLeft = 0x30;
constexpr std::uint8_t kChannelRight = 0x31;
constexpr std::uint8_t kFlip = 0x32;
constexpr std::uint8_t kGlobalView = 0x33;
constexpr std::uint8_t kNameValue = 0x34;
constexpr std::uint8_t kSmpteBeats = 0x35;
// Function keys F1..F8.
constexpr std::uint8_t kF1 = 0x36;
// 0x3E..0x45: the global-view row; 0x46..0x49: Shift, Option, Control, Alt;
// 0x4A..0x4F: Read, Write, Trim, Touch, Latch, Group; 0x50..0x53: Save, Undo, Cancel, Enter.
constexpr std::uint8_t kMarker = 0x54;
constexpr std::uint8_t kNudge = 0x55;
constexpr std::uint8_t kCycle = 0x56;
constexpr std::uint8_t kDrop = 0x57;
constexpr std::uint8_t kReplace = 0x58;
constexpr std::uint8_t kClick = 0x59;
constexpr std::uint8_t kSoloKey = 0x5A;
constexpr std::uint8_t kRewind = 0x5B;
constexpr std::uint8_t kForward = 0x5C;
constexpr std::uint8_t kStop = 0x5D;
constexpr std::uint8_t kPlay = 0x5E;
constexpr std::uint8_t kRecord = 0x5F;
constexpr std::uint8_t kUp = 0x60;
constexpr std::uint8_t kDown = 0x61;
constexpr std::uint8_t kLeft = 0x62;
constexpr std::uint8_t kRight = 0x63;
constexpr std::uint8_t kZoom = 0x64;
constexpr std::uint8_t kScrub = 0x65;
constexpr std::uint8_t kUserA = 0x66;
constexpr std::uint8_t kUserB = 0x67;
// Fader touch: base + strip; the master's touch.
constexpr std::uint8_t kFaderTouch = 0x68;
constexpr std::uint8_t kMasterTouch = 0x70;
// Lamps without keys.
constexpr std::uint8_t kSmpteLed = 0x71;
constexpr std::uint8_t kBeatsLed = 0x72;
constexpr std::uint8_t kRudeSoloLed = 0x73;

// Control changes.
constexpr std::uint8_t kVPotTurn = 0x10;  // + strip, from the unit: relative
constexpr std::uint8_t kVPotRing = 0x30;  // + strip, to the unit
constexpr std::uint8_t kJog = 0x3C;       // from the unit: relative
constexpr std::uint8_t kTimecode = 0x40;  // 0x40 rightmost digit .. 0x49 leftmost
constexpr std::uint8_t kTimecodeDigits = 10;
constexpr std::uint8_t kAssignRight = 0x4A;
constexpr std::uint8_t kAssignLeft = 0x4B;

// Pitch bend channel of the master fader (strips use 0..7).
constexpr std::uint8_t kMasterFader = 8;

// System exclusive: F0 00 00 66 <model> <command> ... F7.
constexpr std::uint8_t kModelMain = 0x14;
constexpr std::uint8_t kModelExtender = 0x15;
constexpr std::uint8_t kDeviceQuery = 0x00;
constexpr std::uint8_t kHostConnectionQuery = 0x01;
constexpr std::uint8_t kHostConnectionReply = 0x02;
constexpr std::uint8_t kHostConnectionConfirm = 0x03;
constexpr std::uint8_t kHostConnectionError = 0x04;
constexpr std::uint8_t kLcd = 0x12;
constexpr std::uint8_t kMeterMode = 0x20;
constexpr std::uint8_t kSerialLength = 7;
constexpr std::uint8_t kChallengeLength = 4;

constexpr std::size_t kLcdColumns = 56;
constexpr std::size_t kLcdSize = 2 * kLcdColumns;
constexpr std::size_t kLcdCellWidth = 7;
// Meter levels 0..12 of channel pressure; the unit lets them fall on its own.
constexpr std::uint8_t kMeterTop = 12;

// The four response bytes a unit expects for its challenge.
std::array<std::uint8_t, 4> ChallengeResponse(const std::uint8_t* challenge);

// Message builders (bytes appended to out).
void AppendNote(std::vector<std::uint8_t>& out, std::uint8_t note, std::uint8_t velocity);
void AppendControl(std::vector<std::uint8_t>& out, std::uint8_t control, std::uint8_t value);
// value 0..16383
void AppendPitchBend(std::vector<std::uint8_t>& out, std::uint8_t channel, std::uint16_t value);
void AppendSysex(std::vector<std::uint8_t>& out, std::uint8_t model, std::uint8_t command,
                 const std::uint8_t* body, std::size_t size);
// Display text at an offset (0..111), characters outside printable ASCII shown as spaces.
void AppendLcd(std::vector<std::uint8_t>& out, std::uint8_t model, std::size_t offset, const std::string& text);

// A fader value 0..1 as the unit's 14-bit position and back.
std::uint16_t FaderToWire(float value);
float FaderFromWire(std::uint16_t value);
// Signed ticks of a relative encoder value (V-Pot or jog): bit 6 is the direction.
int RelativeTicks(std::uint8_t value);
// The 7-segment code of one character (digits, letters, a few signs); bit 6 adds the dot.
std::uint8_t SevenSegment(char c, bool dot);
// LED ring value: position 0..11 in a mode (0 dot, 1 boost/cut, 2 wrap, 3 spread).
std::uint8_t RingValue(std::uint8_t mode, std::uint8_t position, bool centre);

// A name fitted into six characters of a strip: spaces go, then lower-case vowels from the
// right, then it is cut. Non-ASCII characters become '?'.
std::string StripLabel(const std::string& utf8);
// Ten display digits (leftmost first) with dots for a time text such as "01:02:03:04" or
// "001|02|03|000": four groups fill the unit's 3-2-2-3 digit groups, anything else is set
// right-aligned.
struct TimecodeDigits {
    std::array<char, kTimecodeDigits> chars{};
    std::array<bool, kTimecodeDigits> dots{};
};
TimecodeDigits LayoutTimecode(const std::string& text);

} // namespace mcu
} // namespace zormackie
