#pragma once

#include "MidiTransport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zormidi {

// Keeps one transport connected for a device thread that polls it: each Poll opens the
// transport while it is closed and closes it once its port went away, and says what changed
// in a status line, each reason for waiting once (not on every poll).
class MidiPortWatch {
public:
    enum class Change { None, Connected, Lost, Waiting };
    using Reporter = std::function<void(const std::string&)>;

    // title names the device in the lines ("MIDI surface"). Connected: the line says on what,
    // for the caller to add to; Lost and Waiting: the line is whole. From the device thread only.
    Change Poll(const std::string& title, MidiTransport& transport, const MidiTransport::ReceiveHandler& handler,
                std::string& line);

    // The steady clock in milliseconds, the devices' time.
    static std::uint64_t NowMs();
    // The reporter, or one that writes the lines to stderr.
    static Reporter OrStderr(Reporter reporter);

private:
    bool open_ = false;
    std::string waitingFor_;
};

} // namespace zormidi
