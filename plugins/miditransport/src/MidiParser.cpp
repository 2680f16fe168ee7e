#include "MidiParser.h"

namespace zormidi {

namespace {

std::size_t DataBytesFor(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

} // namespace

MidiParser::MidiParser(MessageHandler onMessage, SysexHandler onSysex)
    : onMessage_(std::move(onMessage)), onSysex_(std::move(onSysex))
{
    sysex_.reserve(kMaxSysex);
}

void MidiParser::Reset()
{
    runningStatus_ = 0;
    pendingCount_ = 0;
    skip_ = 0;
    inSysex_ = false;
    sysexOverflow_ = false;
    sysex_.clear();
}

void MidiParser::Feed(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return;
    for (std::size_t i = 0; i < size; ++i)
        FeedByte(data[i]);
}

void MidiParser::FeedByte(std::uint8_t byte)
{
    if (byte >= 0xF8)
        return; // real-time: clock, start, stop, active sensing, reset; nothing here uses them

    if (byte & 0x80) {
        if (byte == 0xF7) {
            if (inSysex_ && !sysexOverflow_ && onSysex_)
                onSysex_(sysex_.data(), sysex_.size());
            inSysex_ = false;
            sysex_.clear();
            return;
        }
        // Any other status ends an unterminated sysex, which is dropped.
        inSysex_ = false;
        sysex_.clear();
        pendingCount_ = 0;
        skip_ = 0;
        if (byte == 0xF0) {
            inSysex_ = true;
            sysexOverflow_ = false;
            runningStatus_ = 0;
            return;
        }
        if (byte >= 0xF1) {
            // System common: cancels running status; its data bytes are skipped.
            runningStatus_ = 0;
            skip_ = byte == 0xF2 ? 2 : (byte == 0xF1 || byte == 0xF3) ? 1 : 0;
            return;
        }
        runningStatus_ = byte;
        return;
    }

    if (inSysex_) {
        if (sysex_.size() >= kMaxSysex)
            sysexOverflow_ = true;
        else
            sysex_.push_back(byte);
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    if (runningStatus_ == 0)
        return; // data with no status
    pending_[pendingCount_++] = byte;
    if (pendingCount_ < DataBytesFor(runningStatus_))
        return;
    MidiMessage message;
    message.status = runningStatus_;
    message.data1 = pending_[0];
    message.data2 = pendingCount_ > 1 ? pending_[1] : 0;
    pendingCount_ = 0;
    if (onMessage_)
        onMessage_(message);
}

} // namespace zormidi
