#pragma once

// What a Mackie Control unit shows, rebuilt from the bytes a host sends it, and the unit's
// side of the handshake. Shared by the core's tests (bytes handed over in memory) and the
// emulator that drives zorrefapp over UDP.

#include "MackieProtocol.h"
#include "MidiParser.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

namespace zormackietest {

using Bytes = std::vector<std::uint8_t>;

class EmulatedUnit {
public:
    static constexpr std::uint8_t kChallenge[4] = {0x11, 0x22, 0x33, 0x44};
    static constexpr std::uint8_t kSerial[7] = {'E', 'M', 'U', '0', '0', '0', '1'};

    explicit EmulatedUnit(std::uint8_t model = zormackie::mcu::kModelMain)
        : model_(model),
          parser_([this](const zormidi::MidiMessage& m) { OnMessage(m); },
                  [this](const std::uint8_t* body, std::size_t size) { OnSysex(body, size); })
    {
        lamps.fill(0);
        faders.fill(-1);
        rings.fill(-1);
        meters.fill(-1);
        digits.fill(0x20);
        assign.fill(0x20);
        lcd.assign(zormackie::mcu::kLcdSize, '\0'); // nothing shown yet
    }

    // The parser calls back into this object: it stays where it was made.
    EmulatedUnit(const EmulatedUnit&) = delete;
    EmulatedUnit& operator=(const EmulatedUnit&) = delete;

    // Bytes from the host; answers of the unit (the handshake) collect in outbox.
    void Feed(const Bytes& bytes) { parser_.Feed(bytes.data(), bytes.size()); }
    void Feed(const std::uint8_t* data, std::size_t size) { parser_.Feed(data, size); }

    // The six characters of a strip's cell on a display line (0 top, 1 bottom).
    std::string Cell(int line, int strip) const
    {
        return lcd.substr(static_cast<std::size_t>(line) * zormackie::mcu::kLcdColumns +
                              static_cast<std::size_t>(strip) * zormackie::mcu::kLcdCellWidth,
                          zormackie::mcu::kLcdCellWidth - 1);
    }
    // The time display as characters, leftmost first, dots as '.'.
    std::string TimeText() const
    {
        std::string text;
        for (int d = zormackie::mcu::kTimecodeDigits - 1; d >= 0; --d) {
            const std::uint8_t code = digits[static_cast<std::size_t>(d)];
            const std::uint8_t c = code & 0x3F;
            text += static_cast<char>(c < 0x20 ? c + 0x40 : c);
            if (code & 0x40)
                text += '.';
        }
        return text;
    }

    // Messages a unit sends.
    static Bytes Press(std::uint8_t note) { return {0x90, note, 0x7F}; }
    static Bytes Release(std::uint8_t note) { return {0x90, note, 0x00}; }
    static Bytes Fader(std::uint8_t channel, std::uint16_t value)
    {
        return {static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(value & 0x7F),
                static_cast<std::uint8_t>((value >> 7) & 0x7F)};
    }
    static Bytes Turn(std::uint8_t control, int ticks)
    {
        const std::uint8_t value =
            ticks < 0 ? static_cast<std::uint8_t>(0x40 | (-ticks & 0x3F)) : static_cast<std::uint8_t>(ticks & 0x3F);
        return {0xB0, control, value};
    }

    std::array<std::uint8_t, 128> lamps{};
    std::array<int, 9> faders{};
    std::array<int, 8> rings{};
    std::array<int, 8> meters{};
    std::array<std::uint8_t, zormackie::mcu::kTimecodeDigits> digits{};
    std::array<std::uint8_t, 2> assign{};
    std::string lcd;
    // The strip colours of the colour-strips profile's command, as last sent.
    static constexpr std::uint8_t kColourCommand = 0x72;
    std::vector<std::uint8_t> colours;
    int deviceQueries = 0;
    int faderMessages = 0;
    int meterMessages = 0;
    bool handshakeOk = false;
    bool handshakeFailed = false;
    bool answerQueries = true;
    std::vector<Bytes> outbox;

private:
    void OnMessage(const zormidi::MidiMessage& m)
    {
        switch (m.Kind()) {
        case 0x90: lamps[m.data1] = m.data2; break;
        case 0xE0:
            if (m.Channel() <= 8)
                faders[m.Channel()] = m.data1 | (m.data2 << 7);
            ++faderMessages;
            break;
        case 0xB0:
            if (m.data1 >= zormackie::mcu::kVPotRing && m.data1 < zormackie::mcu::kVPotRing + 8)
                rings[m.data1 - zormackie::mcu::kVPotRing] = m.data2;
            else if (m.data1 >= zormackie::mcu::kTimecode && m.data1 < zormackie::mcu::kTimecode + 10)
                digits[m.data1 - zormackie::mcu::kTimecode] = m.data2;
            else if (m.data1 == zormackie::mcu::kAssignLeft)
                assign[0] = m.data2;
            else if (m.data1 == zormackie::mcu::kAssignRight)
                assign[1] = m.data2;
            break;
        case 0xD0:
            meters[(m.data1 >> 4) & 7] = m.data1 & 0x0F;
            ++meterMessages;
            break;
        default: break;
        }
    }
    void OnSysex(const std::uint8_t* body, std::size_t size)
    {
        if (size < 5 || body[0] != 0 || body[1] != 0 || body[2] != 0x66 || body[3] != model_)
            return;
        const std::uint8_t command = body[4];
        if (command == zormackie::mcu::kDeviceQuery) {
            ++deviceQueries;
            if (!answerQueries)
                return;
            Bytes reply = {0xF0, 0x00, 0x00, 0x66, model_, zormackie::mcu::kHostConnectionQuery};
            reply.insert(reply.end(), std::begin(kSerial), std::end(kSerial));
            reply.insert(reply.end(), std::begin(kChallenge), std::end(kChallenge));
            reply.push_back(0xF7);
            outbox.push_back(reply);
        } else if (command == zormackie::mcu::kHostConnectionReply && size == 5 + 7 + 4) {
            const auto expected = zormackie::mcu::ChallengeResponse(kChallenge);
            const bool ok = std::equal(body + 5, body + 12, std::begin(kSerial)) &&
                            std::equal(expected.begin(), expected.end(), body + 12);
            Bytes answer = {0xF0, 0x00, 0x00, 0x66, model_,
                            ok ? zormackie::mcu::kHostConnectionConfirm : zormackie::mcu::kHostConnectionError};
            answer.insert(answer.end(), std::begin(kSerial), std::end(kSerial));
            answer.push_back(0xF7);
            outbox.push_back(answer);
            (ok ? handshakeOk : handshakeFailed) = true;
        } else if (command == kColourCommand && size == 5 + 8) {
            colours.assign(body + 5, body + 13);
        } else if (command == zormackie::mcu::kLcd && size >= 6) {
            std::size_t offset = body[5];
            for (std::size_t i = 6; i < size && offset < lcd.size(); ++i, ++offset)
                lcd[offset] = static_cast<char>(body[i]);
        }
    }

    std::uint8_t model_;
    zormidi::MidiParser parser_;
};

} // namespace zormackietest
