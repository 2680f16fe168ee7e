// Loopback latencies through zorrefapp and its OSC surface, each as p50 / p99 / max over the
// iterations, alone (argument 0) and while four other clients flood the surface with fader
// moves, each one every millisecond (argument 4):
// - transport round trip: /transport_play until /transport_play 1 comes back;
// - own write echo: /strip/fader until the client hears its own value back;
// - change from elsewhere: one client moves a fader, another client sees it;
// - the floor: the same round trip against a bare UDP responder thread in this process, which
//   answers every datagram with /transport_play 1 (compare the transport's p99 with its p99).
// The application runs as a child process on a free port; clients are plain UDP sockets.

#include "LatencySamples.h"
#include "OscBenchClient.h"
#include "RefAppProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using zorbench::RefAppProcess;

// Feedback selections of /set_surface.
constexpr int kValues = 2;
constexpr int kMaster = 16;

// A client that answers with its transport lamps once the surface knows it.
bool Connect(OscBenchClient& client, int bank, int feedback)
{
    for (int i = 0; i < 100; ++i) {
        client.Send("/set_surface", "iiii", {double(bank), 0, double(feedback), 3});
        if (client.WaitFor([](const OscBenchClient::Message& m) { return !m.path.empty(); }, 100ms))
            return true;
    }
    return false;
}

// Four clients moving the faders of strips 5 to 8 every millisecond until destroyed.
class Flood {
public:
    Flood(int port, int clients)
    {
        for (int c = 0; c < clients; ++c) {
            threads_.emplace_back([this, port, c] {
                OscBenchClient client(port);
                client.Send("/set_surface", "iiii", {8, 0, double(kValues), 3});
                for (int n = 0; !stop_; ++n) {
                    client.Send("/strip/fader", "if", {double(5 + c), (n % 100) / 100.0});
                    client.Drain();
                    std::this_thread::sleep_for(1ms);
                }
            });
        }
    }
    ~Flood()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

bool Matches(const OscBenchClient::Message& m, const char* path, int ssid, float value)
{
    return m.path == path && m.numbers.size() == 2 && m.numbers[0] == ssid &&
           std::fabs(m.numbers[1] - value) < 1e-4;
}

void BM_TransportPlayRoundTrip(benchmark::State& state)
{
    // A second argument 1: the OSC surface in a process of its own. Not with the flood: each
    // incoming fader move is a host call across the bridge, and four clients at 1000 moves a
    // second each outrun the surface's one device thread there.
    RefAppProcess app(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR,
                      state.range(1) ? std::vector<std::string>{"--isolate", "zor.osc.surface"} : std::vector<std::string>{});
    OscBenchClient client(app.Port());
    if (!app.Running() || !Connect(client, 8, kMaster)) {
        state.SkipWithError("the OSC surface did not answer");
        return;
    }
    Flood flood(app.Port(), static_cast<int>(state.range(0)));
    zorbench::LatencySamples samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        client.Send("/transport_play");
        const bool lit = client.WaitFor("/transport_play", 1, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        client.Send("/transport_stop");
        if (!lit || !client.WaitFor("/transport_play", 0, 2s)) {
            state.SkipWithError("feedback lost");
            break;
        }
    }
    samples.Report(state);
}
// A thread that answers every datagram at once with /transport_play 1, from the socket it came to.
class BareResponder {
public:
    BareResponder()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        lo_message m = lo_message_new();
        lo_message_add_int32(m, 1);
        std::size_t size = 0;
        void* bytes = lo_message_serialise(m, "/transport_play", nullptr, &size);
        reply_.assign(static_cast<char*>(bytes), static_cast<char*>(bytes) + size);
        std::free(bytes);
        lo_message_free(m);
        thread_ = std::thread([this] {
            char buffer[2048];
            while (!stop_) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (n > 0 && !stop_)
                    ::sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        });
    }
    ~BareResponder()
    {
        stop_ = true;
        OscBenchClient(port_).Send("/stop"); // wakes the blocked receive
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1, port_ = 0;
    std::vector<char> reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_BareUdpResponderRoundTrip(benchmark::State& state)
{
    BareResponder responder;
    OscBenchClient client(responder.Port());
    zorbench::LatencySamples samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        client.Send("/transport_play");
        const bool heard = client.WaitFor("/transport_play", 1, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        if (!heard) {
            state.SkipWithError("no answer");
            break;
        }
    }
    samples.Report(state);
}
BENCHMARK(BM_BareUdpResponderRoundTrip)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_TransportPlayRoundTrip)->Args({0, 0})->Args({4, 0})->Args({0, 1})->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Moves strip 1's fader from writer until listener hears the new value, once per iteration.
void MeasureFaderFeedback(benchmark::State& state, OscBenchClient& writer, OscBenchClient& listener)
{
    zorbench::LatencySamples samples;
    int n = 0;
    for (auto _ : state) {
        const float value = 0.2f + 0.1f * static_cast<float>(n++ % 5);
        const Clock::time_point start = Clock::now();
        writer.Send("/strip/fader", "if", {1, value});
        const bool heard = listener.WaitFor([&](const auto& m) { return Matches(m, "/strip/fader", 1, value); }, 2s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        if (&writer != &listener)
            writer.Drain();
        if (!heard) {
            state.SkipWithError("feedback lost");
            break;
        }
    }
    samples.Report(state);
}

void BM_OwnFaderWriteEcho(benchmark::State& state)
{
    RefAppProcess app(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR);
    OscBenchClient client(app.Port());
    if (!app.Running() || !Connect(client, 8, kValues)) {
        state.SkipWithError("the OSC surface did not answer");
        return;
    }
    Flood flood(app.Port(), static_cast<int>(state.range(0)));
    MeasureFaderFeedback(state, client, client);
}
BENCHMARK(BM_OwnFaderWriteEcho)->Arg(0)->Arg(4)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The writer hears no strip feedback; the observer sees the move on the surface's next tick.
void BM_FaderChangeFromElsewhere(benchmark::State& state)
{
    RefAppProcess app(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR);
    OscBenchClient writer(app.Port()), observer(app.Port());
    if (!app.Running() || !Connect(observer, 8, kValues) || !Connect(writer, 8, kMaster)) {
        state.SkipWithError("the OSC surface did not answer");
        return;
    }
    Flood flood(app.Port(), static_cast<int>(state.range(0)));
    MeasureFaderFeedback(state, writer, observer);
}
BENCHMARK(BM_FaderChangeFromElsewhere)->Arg(0)->Arg(4)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
