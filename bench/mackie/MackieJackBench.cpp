// The Mackie surface in zorrefapp on JACK MIDI, as a unit on a JACK system meets it: a private
// server with the dummy driver at 48 kHz and range(0) frames a period, the surface taking the
// unit's ports by their exact names, the unit emulated by one JACK client with an input and
// an output. Each path's p50 / p99 / max, also in periods, beside the floor of the same run:
// a bare JACK client that returns each message in the cycle it came.
// What the periods say: each step starts just after the last answer came, that is just after
// a cycle, so a message waits almost a whole period for the next one; the way back to the
// unit crosses the graph's loop (one of the two clients runs first in every cycle), one
// period more. So the echo costs two periods. An answer made off JACK's thread (the surface's
// feedback thread, zorrefapp's main thread) goes out in the cycle after it was asked for:
// one period more than the echo, the least such a path can cost.
// Skipped with the reason when jackd is not installed.

#include "JackMidiLink.h"
#include "LatencySamples.h"
#include "OscBenchClient.h"
#include "RefAppProcess.h"
#include "UnitPeer.h"
#include "../../tests/support/JackServer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zormackietest {
namespace {

namespace mcu = zormackie::mcu;
using zorbench::JackMidiLink;
using zorbench::LatencySamples;
using namespace std::chrono_literals;
using zortest::JackServer;

constexpr int kIterations = 300;

// Adds the figures in periods, so that the two period sizes compare.
void ReportPeriods(benchmark::State& state, const LatencySamples& samples, const JackServer& server)
{
    const double period = server.PeriodMicroseconds();
    state.counters["period_us"] = period;
    state.counters["realtime"] = server.Realtime() ? 1 : 0;
    state.counters["p50_periods"] = samples.At(0.50) / period;
    state.counters["p99_periods"] = samples.At(0.99) / period;
}

// The server, the unit's client and zorrefapp with the Mackie surface on the unit's ports,
// connected once the unit has answered the handshake and been shown the session. Members go
// in reverse order: the application first, the server last.
struct JackRig {
    explicit JackRig(std::uint32_t period)
    {
        if (!server.Start(error, period, JackServer::Scheduling::RealtimeFirst))
            return;
        link = std::make_unique<JackMidiLink>("zorbench unit", JackMidiLink::Mode::Peer);
        if (!link->Ok()) {
            error = "the unit's JACK client was refused";
            return;
        }
        JackMidiLink& to = *link;
        peer = std::make_unique<UnitPeer>([&to](const Bytes& bytes) { to.Send(bytes); },
                                          [&to](std::chrono::milliseconds timeout) { return to.Receive(timeout); });
        const std::string settings =
            "zor.mackie.surface=order=main;main.in=" + link->OutName() + ";main.out=" + link->InName();
        app = std::make_unique<zorbench::RefAppProcess>(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR,
                                                        std::vector<std::string>{"--activate", "zor.mackie.surface",
                                                                                 "--device-settings", settings});
        EmulatedUnit& shown = peer->unit;
        if (!app->Running() ||
            !peer->WaitFor([&] { return shown.handshakeOk && shown.lamps[mcu::kStop] == 0x7F && shown.faders[1] != 0; }, 15s))
            error = "the surface did not connect: " + app->Output();
    }
    // False (the benchmark skipped with the reason) when the rig is not up.
    bool Up(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }

    JackServer server;
    std::string error;
    std::unique_ptr<JackMidiLink> link;
    std::unique_ptr<UnitPeer> peer;
    std::unique_ptr<zorbench::RefAppProcess> app;
};

void BM_Jack_BareEcho(benchmark::State& state)
{
    JackServer server;
    std::string why;
    if (!server.Start(why, static_cast<std::uint32_t>(state.range(0)), JackServer::Scheduling::RealtimeFirst)) {
        state.SkipWithError(why.c_str());
        return;
    }
    JackMidiLink unit("zorbench unit", JackMidiLink::Mode::Peer);
    JackMidiLink echo("zorbench echo", JackMidiLink::Mode::Echo);
    if (!unit.ConnectTo(echo)) {
        state.SkipWithError("the JACK clients did not connect");
        return;
    }
    std::string lost = "echo lost";
    const LatencySamples samples = LatencySamples::Run(state, lost, [&] {
        unit.Send(EmulatedUnit::Press(mcu::kMute));
        if (!unit.Receive(2s).empty())
            return true;
        if (!unit.Ok() || !echo.Ok())
            lost = "the server dropped a client (late beyond its timeout)";
        return false;
    });
    ReportPeriods(state, samples, server);
}

void BM_Jack_TransportKeyToLamp(benchmark::State& state)
{
    JackRig rig(static_cast<std::uint32_t>(state.range(0)));
    if (!rig.Up(state))
        return;
    EmulatedUnit& unit = rig.peer->unit;
    bool play = false;
    const LatencySamples samples = LatencySamples::Run(
        state, "lamp lost",
        [&] {
            rig.peer->Send(EmulatedUnit::Press(play ? mcu::kPlay : mcu::kStop));
            return rig.peer->WaitFor([&] { return unit.lamps[mcu::kPlay] == (play ? 0x7F : 0); }, 2s);
        },
        [&] { play = !play; });
    ReportPeriods(state, samples, rig.server);
}

void BM_Jack_StripKeyToLamp(benchmark::State& state)
{
    JackRig rig(static_cast<std::uint32_t>(state.range(0)));
    if (!rig.Up(state))
        return;
    EmulatedUnit& unit = rig.peer->unit;
    constexpr std::uint8_t kKey = mcu::kMute + 3;
    std::uint8_t want = 0;
    const LatencySamples samples = LatencySamples::Run(
        state, "lamp lost",
        [&] {
            rig.peer->Send(EmulatedUnit::Press(kKey));
            return rig.peer->WaitFor([&] { return unit.lamps[kKey] == want; }, 2s);
        },
        [&] { want = unit.lamps[kKey] ? 0 : 0x7F; });
    ReportPeriods(state, samples, rig.server);
}

// The host's fader moved from elsewhere (an OSC client of zorrefapp's OSC surface) to the
// unit's motor; the OSC message's own way in is part of it.
void BM_Jack_HostFaderToMotor(benchmark::State& state)
{
    JackRig rig(static_cast<std::uint32_t>(state.range(0)));
    if (!rig.Up(state))
        return;
    EmulatedUnit& unit = rig.peer->unit;
    OscBenchClient osc(rig.app->Port());
    int n = 0;
    const LatencySamples samples = LatencySamples::Run(state, "motor feedback lost", [&] {
        const float value = 0.2f + 0.1f * static_cast<float>(n++ % 5);
        osc.Send("/strip/fader", "if", {2, value});
        return rig.peer->WaitFor([&] { return unit.faders[1] == mcu::FaderToWire(value); }, 2s);
    });
    ReportPeriods(state, samples, rig.server);
}

// The unit's fader touched, moved and let go, until its motor is sent the value the host then
// holds (the surface reads it back at the release): the way in and back out, since zorrefapp
// shows a host change to no observer faster than on a tick.
void BM_Jack_UnitFaderToHostAndBack(benchmark::State& state)
{
    JackRig rig(static_cast<std::uint32_t>(state.range(0)));
    if (!rig.Up(state))
        return;
    EmulatedUnit& unit = rig.peer->unit;
    int n = 0;
    std::uint16_t wire = 0;
    const LatencySamples samples = LatencySamples::Run(
        state, "the motor was not sent the host's value",
        [&] {
            rig.peer->Send(EmulatedUnit::Press(mcu::kFaderTouch + 2));
            rig.peer->Send(EmulatedUnit::Fader(2, wire));
            rig.peer->Send(EmulatedUnit::Release(mcu::kFaderTouch + 2));
            const int expected = mcu::FaderToWire(mcu::FaderFromWire(wire));
            return rig.peer->WaitFor([&] { return unit.faders[2] == expected; }, 2s);
        },
        [&] {
            wire = static_cast<std::uint16_t>(4000 + 2000 * (n++ % 5));
            unit.faders[2] = -1;
        });
    ReportPeriods(state, samples, rig.server);
}

// A re-plugged unit: it forgets everything and starts its handshake; the time until its
// display, lamps, motors, rings and assignment display show the session again.
void BM_Jack_ReplugRefresh(benchmark::State& state)
{
    JackRig rig(static_cast<std::uint32_t>(state.range(0)));
    if (!rig.Up(state))
        return;
    const EmulatedUnit& unit = rig.peer->unit;
    Bytes hello;
    const LatencySamples samples = LatencySamples::Run(
        state, "not refreshed",
        [&] {
            rig.peer->Send(hello);
            return rig.peer->WaitFor(
                [&] {
                    return unit.Cell(0, 0) == "Dialg1" && unit.Cell(0, 7) == "RoomTn" && unit.lamps[mcu::kStop] == 0x7F &&
                           unit.faders[7] != -1 && unit.faders[8] != -1 && unit.rings[7] != -1 && unit.assign[1] != 0x20;
                },
                2s);
        },
        [&] {
            // The last refresh may still be on its way (a period's MIDI buffer holds a few
            // hundred bytes): it must not pass for the next one.
            rig.peer->Drain(50ms);
            hello = rig.peer->Forget();
        });
    ReportPeriods(state, samples, rig.server);
}

#define ZOR_JACK_BENCHMARK(name, iterations)                                                                           \
    BENCHMARK(name)->Arg(64)->Arg(256)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond)
ZOR_JACK_BENCHMARK(BM_Jack_BareEcho, kIterations);
ZOR_JACK_BENCHMARK(BM_Jack_TransportKeyToLamp, kIterations);
ZOR_JACK_BENCHMARK(BM_Jack_StripKeyToLamp, kIterations);
ZOR_JACK_BENCHMARK(BM_Jack_HostFaderToMotor, kIterations);
ZOR_JACK_BENCHMARK(BM_Jack_UnitFaderToHostAndBack, kIterations);
ZOR_JACK_BENCHMARK(BM_Jack_ReplugRefresh, 100);

} // namespace
} // namespace zormackietest
