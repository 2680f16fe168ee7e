#pragma once

// An emulated unit at the far end of a surface's transport, whichever carries the bytes
// (loopback UDP, JACK MIDI): what arrives is fed to it, and its answers (the handshake) go
// straight back, so waiting for a lamp also keeps the unit connected.

#include "EmulatedUnit.h"

#include <chrono>
#include <functional>

namespace zormackietest {

class UnitPeer {
public:
    using Clock = std::chrono::steady_clock;
    using SendBytes = std::function<void(const Bytes&)>;
    // The bytes that came within the timeout (empty: none).
    using ReceiveBytes = std::function<Bytes(std::chrono::milliseconds)>;

    UnitPeer(SendBytes send, ReceiveBytes receive) : send_(std::move(send)), receive_(std::move(receive)) {}

    void Send(const Bytes& bytes) { send_(bytes); }
    // Feeds the unit what arrives until the condition holds; false at the timeout.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            const Bytes bytes = receive_(left);
            if (!bytes.empty())
                unit.Feed(bytes);
            for (const Bytes& answer : unit.outbox)
                send_(answer);
            unit.outbox.clear();
        }
        return true;
    }
    // Takes in whatever comes for the duration: the tail of a refresh spread over cycles.
    void Drain(std::chrono::milliseconds duration) { WaitFor([] { return false; }, duration); }
    // The unit forgets what it was shown, as when switched off; the handshake that brings
    // it back (a main unit's, with its serial and challenge).
    Bytes Forget()
    {
        unit.lcd.assign(zormackie::mcu::kLcdSize, '\0');
        unit.lamps.fill(0);
        unit.faders.fill(-1);
        unit.rings.fill(-1);
        unit.assign.fill(0x20);
        Bytes hello = {0xF0, 0x00, 0x00, 0x66, zormackie::mcu::kModelMain, zormackie::mcu::kHostConnectionQuery};
        hello.insert(hello.end(), std::begin(EmulatedUnit::kSerial), std::end(EmulatedUnit::kSerial));
        hello.insert(hello.end(), std::begin(EmulatedUnit::kChallenge), std::end(EmulatedUnit::kChallenge));
        hello.push_back(0xF7);
        return hello;
    }

    EmulatedUnit unit;

private:
    SendBytes send_;
    ReceiveBytes receive_;
};

} // namespace zormackietest
