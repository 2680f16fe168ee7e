#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zormidi {

// One complete channel message: status byte (0x80..0xEF) and its data bytes.
struct MidiMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t Kind() const { return status & 0xF0; }
    std::uint8_t Channel() const { return status & 0x0F; }
};

// Turns an untrusted byte stream into MIDI messages. Bytes may arrive in any split: running
// status is followed, a system-exclusive message may span many reads, real-time bytes may
// sit anywhere (they are skipped without breaking what they interrupt). Data bytes with no
// status, system-common messages, a sysex cut short by another status byte and a sysex
// longer than kMaxSysex are dropped. One parser serves one byte stream on one thread.
class MidiParser {
public:
    static constexpr std::size_t kMaxSysex = 512;

    using MessageHandler = std::function<void(const MidiMessage&)>;
    // The sysex body between F0 and F7, both excluded.
    using SysexHandler = std::function<void(const std::uint8_t* body, std::size_t size)>;

    MidiParser(MessageHandler onMessage, SysexHandler onSysex);

    void Feed(const std::uint8_t* data, std::size_t size);
    // Forgets a partial message (the stream was reconnected).
    void Reset();

private:
    void FeedByte(std::uint8_t byte);

    MessageHandler onMessage_;
    SysexHandler onSysex_;
    std::uint8_t runningStatus_ = 0;
    std::uint8_t pending_[2] = {};
    std::size_t pendingCount_ = 0;
    // Bytes of a system-common message still to skip.
    std::size_t skip_ = 0;
    bool inSysex_ = false;
    bool sysexOverflow_ = false;
    std::vector<std::uint8_t> sysex_;
};

} // namespace zormidi
