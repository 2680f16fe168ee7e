#include "MackieProtocol.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zormackie::mcu {

std::array<std::uint8_t, 4> ChallengeResponse(const std::uint8_t* c)
{
    const int c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3];
    return {static_cast<std::uint8_t>(0x7F & (c1 + (c2 ^ 0x0A) - c4)),
            static_cast<std::uint8_t>(0x7F & ((c3 >> 4) ^ (c1 + c4))),
            static_cast<std::uint8_t>(0x7F & ((c4 - (c3 << 2)) ^ (c1 | c2))),
            static_cast<std::uint8_t>(0x7F & (c2 - c3 + (0xF0 ^ (c4 << 4))))};
}

void AppendNote(std::vector<std::uint8_t>& out, std::uint8_t note, std::uint8_t velocity)
{
    out.insert(out.end(), {0x90, static_cast<std::uint8_t>(note & 0x7F), static_cast<std::uint8_t>(velocity & 0x7F)});
}

void AppendControl(std::vector<std::uint8_t>& out, std::uint8_t control, std::uint8_t value)
{
    out.insert(out.end(), {0xB0, static_cast<std::uint8_t>(control & 0x7F), static_cast<std::uint8_t>(value & 0x7F)});
}

void AppendPitchBend(std::vector<std::uint8_t>& out, std::uint8_t channel, std::uint16_t value)
{
    value = std::min<std::uint16_t>(value, 0x3FFF);
    out.insert(out.end(), {static_cast<std::uint8_t>(0xE0 | (channel & 0x0F)), static_cast<std::uint8_t>(value & 0x7F),
                           static_cast<std::uint8_t>(value >> 7)});
}

void AppendSysex(std::vector<std::uint8_t>& out, std::uint8_t model, std::uint8_t command, const std::uint8_t* body,
                 std::size_t size)
{
    out.insert(out.end(), {0xF0, 0x00, 0x00, 0x66, model, command});
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(body[i] & 0x7F);
    out.push_back(0xF7);
}

void AppendLcd(std::vector<std::uint8_t>& out, std::uint8_t model, std::size_t offset, const std::string& text)
{
    if (offset >= kLcdSize)
        return;
    std::vector<std::uint8_t> body;
    body.push_back(static_cast<std::uint8_t>(offset));
    for (std::size_t i = 0; i < text.size() && offset + i < kLcdSize; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        body.push_back(c >= 0x20 && c < 0x7F ? c : ' ');
    }
    AppendSysex(out, model, kLcd, body.data(), body.size());
}

std::uint16_t FaderToWire(float value)
{
    if (!std::isfinite(value))
        value = 0.f;
    value = std::clamp(value, 0.f, 1.f);
    return static_cast<std::uint16_t>(std::lround(value * 16383.f));
}

float FaderFromWire(std::uint16_t value)
{
    return static_cast<float>(std::min<std::uint16_t>(value, 0x3FFF)) / 16383.f;
}

int RelativeTicks(std::uint8_t value)
{
    const int ticks = value & 0x3F;
    return (value & 0x40) ? -ticks : ticks;
}

std::uint8_t SevenSegment(char c, bool dot)
{
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        u = static_cast<unsigned char>(u - 'a' + 'A');
    std::uint8_t code = 0x20; // blank
    if (u >= 0x40 && u <= 0x5F)
        code = static_cast<std::uint8_t>(u - 0x40);
    else if (u >= 0x20 && u <= 0x3F)
        code = u;
    return static_cast<std::uint8_t>(code | (dot ? 0x40 : 0));
}

std::uint8_t RingValue(std::uint8_t mode, std::uint8_t position, bool centre)
{
    return static_cast<std::uint8_t>((centre ? 0x40 : 0) | ((mode & 0x03) << 4) | std::min<std::uint8_t>(position, 11));
}

std::string StripLabel(const std::string& utf8)
{
    constexpr std::size_t kWidth = kLcdCellWidth - 1;
    std::string ascii;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c >= 0x20 && c < 0x7F)
                ascii += static_cast<char>(c);
        } else if ((c & 0xC0) != 0x80) {
            ascii += '?'; // one per code point: continuation bytes are skipped
        }
    }
    if (ascii.size() > kWidth)
        ascii.erase(std::remove(ascii.begin(), ascii.end(), ' '), ascii.end());
    for (std::size_t i = ascii.size(); ascii.size() > kWidth && i-- > 1;) {
        if (std::string_view("aeiou").find(ascii[i]) != std::string_view::npos)
            ascii.erase(i, 1);
    }
    ascii.resize(kWidth, ' ');
    return ascii;
}

TimecodeDigits LayoutTimecode(const std::string& text)
{
    TimecodeDigits out;
    out.chars.fill(' ');
    std::vector<std::string> groups(1);
    for (char c : text) {
        if (c == ':' || c == '.' || c == '|' || c == ' ') {
            if (!groups.back().empty())
                groups.emplace_back();
        } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
            groups.back() += c;
        }
    }
    if (groups.back().empty())
        groups.pop_back();
    static constexpr std::size_t kWidths[4] = {3, 2, 2, 3};
    bool fits = groups.size() == 4;
    for (std::size_t g = 0; fits && g < 4; ++g)
        fits = groups[g].size() <= kWidths[g];
    if (fits) {
        std::size_t start = 0;
        for (std::size_t g = 0; g < 4; ++g) {
            const std::string& group = groups[g];
            const std::size_t pad = kWidths[g] - group.size();
            for (std::size_t i = 0; i < group.size(); ++i)
                out.chars[start + pad + i] = group[i];
            if (g < 3)
                out.dots[start + kWidths[g] - 1] = true;
            start += kWidths[g];
        }
        return out;
    }
    // Right-aligned: the digits of every group, a dot after each group but the last.
    std::vector<std::pair<char, bool>> cells;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t i = 0; i < groups[g].size(); ++i)
            cells.emplace_back(groups[g][i], i + 1 == groups[g].size() && g + 1 < groups.size());
    const std::size_t n = std::min<std::size_t>(cells.size(), kTimecodeDigits);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& cell = cells[cells.size() - n + i];
        out.chars[kTimecodeDigits - n + i] = cell.first;
        out.dots[kTimecodeDigits - n + i] = cell.second;
    }
    return out;
}

} // namespace zormackie::mcu
