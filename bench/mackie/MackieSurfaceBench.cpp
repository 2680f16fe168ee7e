// The Mackie surface over its loopback UDP transport: key press to lamp and fader move to
// host value (the device and its transport threads in this process, a stub host), key press
// to lamp through zorrefapp, a strip key to its lamp and a reported host fader to its motor
// (both at once, no tick) beside a bare UDP echo of the same run, a re-plugged unit's
// refresh, and the feedback bytes per second of four units with 32 metering strips.

#include "FakeMackieHost.h"
#include "LatencySamples.h"
#include "RefAppProcess.h"
#include "UdpEcho.h"
#include "UdpTestSocket.h"
#include "UnitPeer.h"

#include "MackieDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <random>
#include <thread>

namespace zormackietest {
namespace {

namespace mcu = zormackie::mcu;
using zorbench::LatencySamples;
using namespace std::chrono_literals;

// The stub host, told when a fader arrives.
class SignallingHost : public FakeMackieHost {
public:
    void SetFader(std::uint32_t id, float value) override
    {
        std::lock_guard lock(mutex_);
        FakeMackieHost::SetFader(id, value);
        ++faderCalls_;
        changed_.notify_all();
    }
    bool WaitForFaderCalls(int count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return faderCalls_ >= count; });
    }
    bool GetFader(std::uint32_t id, float& value) override
    {
        std::lock_guard lock(mutex_);
        return FakeMackieHost::GetFader(id, value);
    }
    void SetHostFader(std::size_t index, float value)
    {
        std::lock_guard lock(mutex_);
        channels[index].fader = value;
    }
    // Keys on the transport's thread, the refresh on the feedback thread.
    void SetChannelState(std::uint32_t id, std::uint32_t state, bool value) override
    {
        std::lock_guard lock(mutex_);
        FakeMackieHost::SetChannelState(id, state, value);
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t state, bool& value) override
    {
        std::lock_guard lock(mutex_);
        return FakeMackieHost::GetChannelState(id, state, value);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int faderCalls_ = 0;
};

// A unit's socket on loopback UDP, talking to a surface on port.
struct UdpUnit {
    explicit UdpUnit(std::uint16_t surfacePort)
        : port(surfacePort), peer([this](const Bytes& bytes) { socket.SendTo(port, bytes); },
                                  [this](std::chrono::milliseconds timeout) { return socket.Receive(timeout); })
    {
    }
    UdpTestSocket socket;
    std::uint16_t port;
    UnitPeer peer;
};

// The plug-in's device on UDP in this process, with one emulated unit at the far end.
struct InProcessSurface {
    explicit InProcessSurface(const std::string& pace = "none") : device(host), far(FreeUdpPort())
    {
        host.core = &device.Core();
        device.Core().ApplySettings("order=main;main.pace=" + pace + ";main.transport=udp;main.local=127.0.0.1:" +
                                    std::to_string(far.port) + ";main.remote=127.0.0.1:" +
                                    std::to_string(far.socket.Port()));
        device.Start();
    }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        return far.peer.WaitFor(condition, timeout);
    }
    void Send(const Bytes& bytes) { far.peer.Send(bytes); }
    bool Connected() { return WaitFor([&] { return unit.handshakeOk; }, 5s); }

    SignallingHost host;
    zormackie::MackieDevice device;
    UdpUnit far;
    EmulatedUnit& unit = far.peer.unit;
};

void BM_KeyToLamp_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    bool play = false;
    LatencySamples::Run(
        state, "lamp lost",
        [&] {
            surface.Send(EmulatedUnit::Press(play ? mcu::kPlay : mcu::kStop));
            return surface.WaitFor([&] { return surface.unit.lamps[mcu::kPlay] == (play ? 0x7F : 0); }, 2s);
        },
        [&] { play = !play; });
}
BENCHMARK(BM_KeyToLamp_InProcess)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FaderToHost_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    int calls = 0;
    LatencySamples::Run(state, "fader lost", [&] {
        surface.Send(EmulatedUnit::Fader(2, static_cast<std::uint16_t>(calls * 37 % 16384)));
        return surface.host.WaitForFaderCalls(++calls, 2s);
    });
}
BENCHMARK(BM_FaderToHost_InProcess)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Host fader change, then update ticks until the motor has it: the counter "ticks" says how
// many it took (the tick itself is the host's, every 5 to 10 ms).
void BM_HostFaderToMotor_Ticks(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    surface.device.Tick();
    double maxTicks = 0;
    int n = 0;
    int wire = 0;
    LatencySamples::Run(
        state, "motor feedback lost",
        [&] {
            int ticks = 0;
            bool moved = false;
            while (!moved && ticks < 5) {
                surface.device.Tick();
                ++ticks;
                moved = surface.WaitFor([&] { return surface.unit.faders[4] == wire; }, 200ms);
            }
            maxTicks = std::max<double>(maxTicks, ticks);
            return moved;
        },
        [&] {
            const float value = static_cast<float>(++n % 100) / 100.f;
            wire = mcu::FaderToWire(value);
            surface.host.SetHostFader(4, value);
        });
    state.counters["max_ticks"] = maxTicks;
}
BENCHMARK(BM_HostFaderToMotor_Ticks)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Back-to-back bank moves by one channel over UDP, each timed until the unit's whole top row
// shows the new channels: unpaced (UDP's default) and paced at DIN's rate as on a cable. The
// host's 10 ms update tick runs beside, as in the application.
void BM_BankMoves_BackToBack(benchmark::State& state)
{
    const bool din = state.range(0) != 0;
    InProcessSurface surface(din ? "din" : "none");
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    std::atomic<bool> ticking{true};
    std::thread ticker([&] {
        while (ticking) {
            std::this_thread::sleep_for(10ms);
            surface.device.Tick();
        }
    });
    bool right = false;
    const auto shows = [&](std::uint32_t first) {
        for (int s = 0; s < 8; ++s)
            if (surface.unit.Cell(0, s) != mcu::StripLabel("Track " + std::to_string(first + 1 + s)))
                return false;
        return true;
    };
    surface.WaitFor([&] { return shows(0); }, 5s);
    LatencySamples::Run(
        state, "display never caught up",
        [&] {
            surface.Send(EmulatedUnit::Press(right ? mcu::kChannelRight : mcu::kChannelLeft));
            return surface.WaitFor([&] { return shows(right ? 1 : 0); }, 5s);
        },
        [&] { right = !right; });
    ticking = false;
    ticker.join();
}
BENCHMARK(BM_BankMoves_BackToBack)->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A strip key to its lamp: the host's state read back and sent at once, no tick.
void BM_StripKeyToLamp_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    bool on = false;
    LatencySamples::Run(
        state, "lamp lost",
        [&] {
            surface.Send(EmulatedUnit::Press(mcu::kMute + 3));
            return surface.WaitFor([&] { return surface.unit.lamps[mcu::kMute + 3] == (on ? 0x7F : 0); }, 2s);
        },
        [&] { on = !on; });
}
BENCHMARK(BM_StripKeyToLamp_InProcess)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A host fader change reported (as the plug-in does on ChannelConfigChanged) to the motor, no tick.
void BM_HostFaderToMotor_AtOnce(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    int n = 0;
    LatencySamples::Run(state, "motor feedback lost", [&] {
        const float value = static_cast<float>(++n % 100) / 100.f;
        const int wire = mcu::FaderToWire(value);
        surface.host.SetHostFader(4, value);
        surface.device.Core().InvalidateStrips();
        return surface.WaitFor([&] { return surface.unit.faders[4] == wire; }, 2s);
    });
}
BENCHMARK(BM_HostFaderToMotor_AtOnce)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor for the two above: three bytes to a thread that sends them straight back over
// loopback UDP, in the same process and run. No other Mackie implementation is measured.
void BM_BareUdpEcho(benchmark::State& state)
{
    UdpTestSocket near;
    zorbench::UdpEcho echo(near.Port());
    LatencySamples::Run(state, "echo lost", [&] {
        near.SendTo(echo.Port(), EmulatedUnit::Press(mcu::kMute));
        return !near.Receive(2s).empty();
    });
}
BENCHMARK(BM_BareUdpEcho)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A unit re-plugged: it forgets everything and starts its handshake; the time until its
// display, lamps, motors and rings show the session again.
void BM_ReplugRefresh(benchmark::State& state)
{
    InProcessSurface surface;
    surface.host.channels[2].mute = true;
    if (!surface.Connected() || !surface.WaitFor([&] { return surface.unit.Cell(0, 7) == "Track8"; }, 5s)) {
        state.SkipWithError("no handshake");
        return;
    }
    Bytes hello;
    const EmulatedUnit& unit = surface.unit;
    LatencySamples::Run(
        state, "not refreshed",
        [&] {
            surface.Send(hello);
            return surface.WaitFor(
                [&] {
                    return unit.Cell(0, 7) == "Track8" && unit.Cell(1, 7) != "      " && unit.lamps[mcu::kMute + 2] == 0x7F &&
                           unit.faders[7] != -1 && unit.faders[8] != -1 && unit.rings[7] != -1 && unit.assign[1] != 0x20;
                },
                2s);
        },
        [&] { hello = surface.far.peer.Forget(); });
}
BENCHMARK(BM_ReplugRefresh)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

class CountingSink : public zormackie::MackieFeedbackSink {
public:
    void Send(std::size_t unit, const std::uint8_t*, std::size_t size) override { bytes[unit] += size; }
    std::uint64_t bytes[4] = {};
};

// Ten simulated seconds of playback on a main unit and three extenders, every strip metering
// a changing level and the time display running; the most bytes one unit was sent per second.
// range(0): the budget per unit (3125 = DIN MIDI; 0 = none, as on the UDP transport).
void BM_FeedbackBytesPerSecond_32Strips(benchmark::State& state)
{
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        FakeMackieHost host(32);
        CountingSink sink;
        zormackie::MackieSurfaceCore core(host, sink);
        core.ApplySettings("order=main,ext1,ext2,ext3;rate=" + std::to_string(rate));
        std::uint64_t now = 1000;
        for (std::size_t u = 0; u < 4; ++u)
            core.UnitConnected(u, now);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> level(0.f, 1.f);
        constexpr int kSeconds = 10;
        for (int tick = 0; tick < kSeconds * 100; ++tick) {
            for (auto& channel : host.channels)
                channel.meter = level(random);
            const int frames = tick / 4;
            char text[32];
            std::snprintf(text, sizeof text, "00:00:%02d:%02d", frames / 25, frames % 25);
            core.SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, text);
            now += 10;
            core.Tick(now);
        }
        for (std::uint64_t b : sink.bytes)
            worst = std::max(worst, static_cast<double>(b) / kSeconds);
    }
    state.counters["max_unit_bytes_per_s"] = worst;
    state.counters["din_bytes_per_s"] = zormackie::MackieSettings::kDinBytesPerSecond;
}
BENCHMARK(BM_FeedbackBytesPerSecond_32Strips)->Arg(3125)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef ZOR_REFAPP_EXE
// Through zorrefapp: the key reaches the project, whose change goes back to the surface on
// the application's main thread.
void BM_KeyToLamp_ThroughZorrefapp(benchmark::State& state)
{
    UdpUnit far(FreeUdpPort());
    const std::string settings = "zor.mackie.surface=order=main;rate=0;main.transport=udp;main.local=127.0.0.1:" +
                                 std::to_string(far.port) + ";main.remote=127.0.0.1:" + std::to_string(far.socket.Port());
    const zorbench::RefAppProcess app(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR,
                                      {"--activate", "zor.mackie.surface", "--device-settings", settings});
    EmulatedUnit& unit = far.peer.unit;
    if (!app.Running() || !far.peer.WaitFor([&] { return unit.handshakeOk && unit.lamps[mcu::kStop] == 0x7F; }, 10s)) {
        state.SkipWithError("the surface did not connect");
        return;
    }
    bool play = false;
    LatencySamples::Run(
        state, "lamp lost",
        [&] {
            far.peer.Send(EmulatedUnit::Press(play ? mcu::kPlay : mcu::kStop));
            return far.peer.WaitFor([&] { return unit.lamps[mcu::kPlay] == (play ? 0x7F : 0); }, 2s);
        },
        [&] { play = !play; });
}
BENCHMARK(BM_KeyToLamp_ThroughZorrefapp)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

} // namespace
} // namespace zormackietest
