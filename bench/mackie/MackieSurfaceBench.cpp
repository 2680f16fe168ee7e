// The Mackie surface over its loopback UDP transport: key press to lamp and fader move to
// host value (the device and its transport threads in this process, a stub host), key press
// to lamp through zorrefapp, a strip key to its lamp and a reported host fader to its motor
// (both at once, no tick) beside a bare UDP echo of the same run, a re-plugged unit's
// refresh, and the feedback bytes per second of four units with 32 metering strips.

#include "../../tests/support/ScratchFolder.h"
#include "EmulatedUnit.h"
#include "FakeMackieHost.h"
#include "UdpTestSocket.h"

#include "MackieDevice.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <filesystem>
#include <random>

extern char** environ;

namespace zormackietest {
namespace {

namespace mcu = zormackie::mcu;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void Percentiles(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = samples.back();
}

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

// The plug-in's device on UDP in this process, with one emulated unit at the far end.
struct InProcessSurface {
    explicit InProcessSurface(const std::string& pace = "none") : device(host)
    {
        host.core = &device.Core();
        const std::uint16_t surfacePort = FreeUdpPort();
        peer = std::make_unique<UdpTestSocket>();
        port = surfacePort;
        device.Core().ApplySettings("order=main;main.pace=" + pace + ";main.transport=udp;main.local=127.0.0.1:" +
                                    std::to_string(surfacePort) + ";main.remote=127.0.0.1:" +
                                    std::to_string(peer->Port()));
        device.Start();
    }
    // Feeds the unit what arrives until the condition holds.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            const Bytes bytes = peer->Receive(left);
            if (!bytes.empty())
                unit.Feed(bytes);
            for (const Bytes& answer : unit.outbox)
                peer->SendTo(port, answer);
            unit.outbox.clear();
        }
        return true;
    }
    bool Connected()
    {
        return WaitFor([&] { return unit.handshakeOk; }, 5s);
    }

    SignallingHost host;
    zormackie::MackieDevice device;
    std::unique_ptr<UdpTestSocket> peer;
    std::uint16_t port = 0;
    EmulatedUnit unit;
};

void BM_KeyToLamp_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    std::vector<double> samples;
    bool play = true;
    for (auto _ : state) {
        const std::uint8_t key = play ? mcu::kPlay : mcu::kStop;
        const Clock::time_point start = Clock::now();
        surface.peer->SendTo(surface.port, EmulatedUnit::Press(key));
        const bool lit = surface.WaitFor([&] { return surface.unit.lamps[mcu::kPlay] == (play ? 0x7F : 0); }, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!lit) {
            state.SkipWithError("lamp lost");
            break;
        }
        play = !play;
    }
    Percentiles(state, samples);
}
BENCHMARK(BM_KeyToLamp_InProcess)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FaderToHost_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    std::vector<double> samples;
    int calls = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        surface.peer->SendTo(surface.port, EmulatedUnit::Fader(2, static_cast<std::uint16_t>(calls * 37 % 16384)));
        const bool arrived = surface.host.WaitForFaderCalls(++calls, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!arrived) {
            state.SkipWithError("fader lost");
            break;
        }
    }
    Percentiles(state, samples);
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
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const float value = static_cast<float>(++n % 100) / 100.f;
        const int wire = mcu::FaderToWire(value);
        surface.host.SetHostFader(4, value);
        const Clock::time_point start = Clock::now();
        int ticks = 0;
        bool moved = false;
        while (!moved && ticks < 5) {
            surface.device.Tick();
            ++ticks;
            moved = surface.WaitFor([&] { return surface.unit.faders[4] == wire; }, 200ms);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        maxTicks = std::max<double>(maxTicks, ticks);
        if (!moved) {
            state.SkipWithError("motor feedback lost");
            break;
        }
    }
    state.counters["max_ticks"] = maxTicks;
    Percentiles(state, samples);
}
BENCHMARK(BM_HostFaderToMotor_Ticks)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A strip key to its lamp: the host's state read back and sent at once, no tick.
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
    std::vector<double> samples;
    bool right = true;
    const auto shows = [&](std::uint32_t first) {
        for (int s = 0; s < 8; ++s)
            if (surface.unit.Cell(0, s) != mcu::StripLabel("Track " + std::to_string(first + 1 + s)))
                return false;
        return true;
    };
    surface.WaitFor([&] { return shows(0); }, 5s);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        surface.peer->SendTo(surface.port, EmulatedUnit::Press(right ? mcu::kChannelRight : mcu::kChannelLeft));
        const bool shown = surface.WaitFor([&] { return shows(right ? 1 : 0); }, 5s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!shown) {
            state.SkipWithError("display never caught up");
            break;
        }
        right = !right;
    }
    ticking = false;
    ticker.join();
    Percentiles(state, samples);
}
BENCHMARK(BM_BankMoves_BackToBack)->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StripKeyToLamp_InProcess(benchmark::State& state)
{
    InProcessSurface surface;
    if (!surface.Connected()) {
        state.SkipWithError("no handshake");
        return;
    }
    std::vector<double> samples;
    bool on = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        surface.peer->SendTo(surface.port, EmulatedUnit::Press(mcu::kMute + 3));
        const bool lit = surface.WaitFor([&] { return surface.unit.lamps[mcu::kMute + 3] == (on ? 0x7F : 0); }, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!lit) {
            state.SkipWithError("lamp lost");
            break;
        }
        on = !on;
    }
    Percentiles(state, samples);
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
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const float value = static_cast<float>(++n % 100) / 100.f;
        const int wire = mcu::FaderToWire(value);
        const Clock::time_point start = Clock::now();
        surface.host.SetHostFader(4, value);
        surface.device.Core().InvalidateStrips();
        const bool moved = surface.WaitFor([&] { return surface.unit.faders[4] == wire; }, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!moved) {
            state.SkipWithError("motor feedback lost");
            break;
        }
    }
    Percentiles(state, samples);
}
BENCHMARK(BM_HostFaderToMotor_AtOnce)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor for the two above: three bytes to a thread that sends them straight back over
// loopback UDP, in the same process and run. No other Mackie implementation is measured.
void BM_BareUdpEcho(benchmark::State& state)
{
    UdpTestSocket near, far;
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        while (!stop) {
            const Bytes bytes = far.Receive(20ms);
            if (!bytes.empty())
                far.SendTo(near.Port(), bytes);
        }
    });
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        near.SendTo(far.Port(), EmulatedUnit::Press(mcu::kMute));
        const bool back = !near.Receive(2s).empty();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!back) {
            state.SkipWithError("echo lost");
            break;
        }
    }
    stop = true;
    echo.join();
    Percentiles(state, samples);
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
    Bytes hello = {0xF0, 0x00, 0x00, 0x66, mcu::kModelMain, mcu::kHostConnectionQuery};
    hello.insert(hello.end(), std::begin(EmulatedUnit::kSerial), std::end(EmulatedUnit::kSerial));
    hello.insert(hello.end(), std::begin(EmulatedUnit::kChallenge), std::end(EmulatedUnit::kChallenge));
    hello.push_back(0xF7);
    std::vector<double> samples;
    for (auto _ : state) {
        EmulatedUnit& unit = surface.unit;
        unit.lcd.assign(mcu::kLcdSize, '\0');
        unit.lamps.fill(0);
        unit.faders.fill(-1);
        unit.rings.fill(-1);
        unit.assign.fill(0x20);
        const Clock::time_point start = Clock::now();
        surface.peer->SendTo(surface.port, hello);
        const bool shown = surface.WaitFor(
            [&] {
                return unit.Cell(0, 7) == "Track8" && unit.Cell(1, 7) != "      " && unit.lamps[mcu::kMute + 2] == 0x7F &&
                       unit.faders[7] != -1 && unit.faders[8] != -1 && unit.rings[7] != -1 && unit.assign[1] != 0x20;
            },
            2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!shown) {
            state.SkipWithError("not refreshed");
            break;
        }
    }
    Percentiles(state, samples);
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
    const zortest::ScratchFolder scratch("zormackie-bench");
    if (!scratch.Made()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = scratch.Path().string();
    UdpTestSocket peer;
    const std::uint16_t surfacePort = FreeUdpPort();
    const std::string settings = "zor.mackie.surface=order=main;rate=0;main.transport=udp;main.local=127.0.0.1:" +
                                 std::to_string(surfacePort) + ";main.remote=127.0.0.1:" + std::to_string(peer.Port());
    const std::vector<std::string> args = {ZOR_REFAPP_EXE, "--prefs", dir + "/prefs", "--plugins", ZOR_PLUGIN_DIR,
                                           "--osc-port", std::to_string(FreeUdpPort()), "--activate",
                                           "zor.mackie.surface", "--device-settings", settings, "--seconds", "600"};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        state.SkipWithError("cannot start zorrefapp");
        return;
    }
    EmulatedUnit unit;
    auto waitFor = [&](const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!condition()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            const Bytes bytes = peer.Receive(left);
            if (!bytes.empty())
                unit.Feed(bytes);
            for (const Bytes& answer : unit.outbox)
                peer.SendTo(surfacePort, answer);
            unit.outbox.clear();
        }
        return true;
    };
    const bool connected = waitFor([&] { return unit.handshakeOk && unit.lamps[mcu::kStop] == 0x7F; }, 10s);
    std::vector<double> samples;
    bool play = true;
    for (auto _ : state) {
        if (!connected) {
            state.SkipWithError("the surface did not connect");
            break;
        }
        const Clock::time_point start = Clock::now();
        peer.SendTo(surfacePort, EmulatedUnit::Press(play ? mcu::kPlay : mcu::kStop));
        const bool lit = waitFor([&] { return unit.lamps[mcu::kPlay] == (play ? 0x7F : 0); }, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        if (!lit) {
            state.SkipWithError("lamp lost");
            break;
        }
        play = !play;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(10000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    Percentiles(state, samples);
}
BENCHMARK(BM_KeyToLamp_ThroughZorrefapp)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

} // namespace
} // namespace zormackietest
