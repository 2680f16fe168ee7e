// The generic MIDI surface over its loopback UDP transport, in this process with a stub host:
// a controller's message to the host call it makes, and a host change to the LED it lights
// (from the update tick that follows the change; the host ticks every few milliseconds).
// Beside them, bare loopback UDP on the same machine in the same run, with the same thread
// hops and no MIDI: the floor each path stands on.

#include "FakeMidiHost.h"
#include "LatencySamples.h"
#include "UdpEcho.h"
#include "UdpTestSocket.h"

#include "MidiDevice.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace zormiditest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using zormackietest::FreeUdpPort;
using zormackietest::UdpTestSocket;
using zorbench::LatencySamples;

// The stub host, told when a fader arrives.
class SignallingHost : public FakeMidiHost {
public:
    void SetFader(std::uint32_t id, float value) override
    {
        FakeMidiHost::SetFader(id, value);
        std::lock_guard lock(signal_);
        ++calls_;
        changed_.notify_all();
    }
    bool WaitForCalls(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(signal_);
        return changed_.wait_for(lock, timeout, [&] { return calls_ >= count; });
    }

private:
    std::mutex signal_;
    std::condition_variable changed_;
    int calls_ = 0;
};

// The device on UDP with the controller's socket at the far end.
struct Surface {
    Surface() : device(host, zormidisurface::MidiMapLibrary("", ""), nullptr, [](const std::string&) {})
    {
        port = FreeUdpPort();
        device.Core().ApplySettings("transport=udp;rate=0;local=127.0.0.1:" + std::to_string(port) +
                                    ";remote=127.0.0.1:" + std::to_string(controller.Port()) +
                                    ";add=cc:1:7 strip.3.fader;add=note:1:16 strip.1.mute");
        device.Start();
    }
    // Connected once the first feedback (every LED once) arrives.
    bool Connected()
    {
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            device.Tick();
            if (!controller.Receive(20ms).empty())
                return true;
        }
        return false;
    }

    SignallingHost host;
    zormidisurface::MidiDevice device;
    UdpTestSocket controller;
    std::uint16_t port = 0;
};

void BM_MessageToHost(benchmark::State& state)
{
    Surface surface;
    if (!surface.Connected()) {
        state.SkipWithError("not connected");
        return;
    }
    int calls = 0;
    LatencySamples::Run(state, "message lost", [&] {
        surface.controller.SendTo(surface.port, {0xB0, 7, static_cast<std::uint8_t>(calls % 128)});
        return surface.host.WaitForCalls(++calls, 2s);
    });
}
BENCHMARK(BM_MessageToHost)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HostChangeToLed(benchmark::State& state)
{
    Surface surface;
    if (!surface.Connected()) {
        state.SkipWithError("not connected");
        return;
    }
    bool on = false;
    LatencySamples::Run(
        state, "LED lost",
        [&] {
            surface.device.Tick();
            return surface.controller.Receive(2000ms) == Bytes{0x90, 16, static_cast<std::uint8_t>(on ? 127 : 0)};
        },
        [&] {
            on = !on;
            surface.host.SetChannelState(101, ZORREFAPP_CHANNEL_STATE_MUTE, on);
        });
}
BENCHMARK(BM_HostChangeToLed)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The message path's floor: a datagram to a thread asleep in poll(), which wakes this one.
void BM_BareUdp_ToAThread(benchmark::State& state)
{
    UdpTestSocket receiver, sender;
    std::mutex mutex;
    std::condition_variable cv;
    int received = 0;
    std::atomic<bool> stop{false};
    std::thread thread([&] {
        while (!stop) {
            const Bytes got = receiver.Receive(50ms);
            if (got.empty())
                continue;
            std::lock_guard lock(mutex);
            ++received;
            cv.notify_all();
        }
    });
    int sent = 0;
    LatencySamples::Run(state, "datagram lost", [&] {
        sender.SendTo(receiver.Port(), {0xB0, 7, 1});
        std::unique_lock lock(mutex);
        const bool arrived = cv.wait_for(lock, 2s, [&] { return received > sent; });
        ++sent;
        return arrived;
    });
    stop = true;
    thread.join();
}
BENCHMARK(BM_BareUdp_ToAThread)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The LED path's floor: a datagram sent and received on this thread.
void BM_BareUdp_SameThread(benchmark::State& state)
{
    UdpTestSocket receiver, sender;
    LatencySamples::Run(state, "datagram lost", [&] {
        sender.SendTo(receiver.Port(), {0x90, 16, 127});
        return !receiver.Receive(2000ms).empty();
    });
}
BENCHMARK(BM_BareUdp_SameThread)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole echo: there and back through an echoing thread.
void BM_BareUdp_Echo(benchmark::State& state)
{
    UdpTestSocket client;
    zorbench::UdpEcho echo(client.Port());
    LatencySamples::Run(state, "echo lost", [&] {
        client.SendTo(echo.Port(), {0xB0, 7, 1});
        return !client.Receive(2000ms).empty();
    });
}
BENCHMARK(BM_BareUdp_Echo)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zormiditest
