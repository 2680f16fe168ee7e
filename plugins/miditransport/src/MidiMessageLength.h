#pragma once

#include <cstddef>
#include <cstdint>

namespace zormidi {

// The length of one whole MIDI message at data[0]; 0 when it is cut short or not a message.
// For the ports that take one message at a time.
inline std::size_t MidiMessageLength(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t status = data[0];
    if (status == 0xF0) {
        for (std::size_t i = 1; i < size; ++i)
            if (data[i] == 0xF7)
                return i + 1;
        return 0;
    }
    if (status < 0x80)
        return 0;
    std::size_t length = 3;
    if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0)
        length = 2;
    else if (status >= 0xF0)
        length = 1;
    return length <= size ? length : 0;
}

} // namespace zormidi
