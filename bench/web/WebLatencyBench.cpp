// Loopback latencies through zorrefapp and its browser surface, each as p50 / p99 / max over
// the iterations (milliseconds, in the counters):
// - ping: a message to the surface and its answer, the WebSocket path alone;
// - click to the host and back: a page mutes a strip until it hears the host's new state;
// - host change to the page: one page mutes, another page sees it.
// The application runs as a child process; the pages are WebSocket clients.

#include "RefAppProcess.h"
#include "WebTestClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using zorwebtest::Json;
using zorwebtest::WebTestClient;
using zorbench::RefAppProcess;

int FreeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

struct Session {
    Session()
        : port(FreeTcpPort()),
          app(ZOR_REFAPP_EXE, ZOR_PLUGIN_DIR,
              {"--activate", "zor.web.surface", "--device-settings", "zor.web.surface=port=" + std::to_string(port)})
    {
    }
    std::unique_ptr<WebTestClient> Page()
    {
        for (int i = 0; i < 200; ++i) {
            auto client = std::make_unique<WebTestClient>();
            if (client->Connect(port) &&
                client->WaitFor([](const Json& v) { return v.contains("strips"); }, 2000ms))
                return client;
            std::this_thread::sleep_for(50ms);
        }
        return nullptr;
    }
    int port;
    RefAppProcess app;
};

void Report(benchmark::State& state, std::vector<double>& samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, std::size_t(q * samples.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = samples.back();
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_Ping(benchmark::State& state)
{
    Session session;
    auto page = session.Page();
    if (!page)
        return state.SkipWithError("no page");
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        page->Send(Json{{"type", "ping"}, {"id", ++n}});
        if (!page->WaitForType("pong", 2000ms))
            return state.SkipWithError("no pong");
        samples.push_back(Ms(Clock::now() - start));
    }
    Report(state, samples);
}

// Mutes and unmutes strip 0 in turn; done when watcher shows the new value.
void MuteLoop(benchmark::State& state, WebTestClient& clicker, WebTestClient& watcher)
{
    std::vector<double> samples;
    bool value = clicker.Strip(0, "mute") == true;
    for (auto _ : state) {
        value = !value;
        const auto start = Clock::now();
        clicker.Send(Json{{"type", "mute"}, {"strip", 0}, {"value", value}});
        if (!watcher.WaitFor([&](const Json&) { return watcher.Strip(0, "mute") == value; }, 2000ms))
            return state.SkipWithError("the change never came");
        samples.push_back(Ms(Clock::now() - start));
    }
    Report(state, samples);
}

void BM_ClickToHostAndBack(benchmark::State& state)
{
    Session session;
    auto page = session.Page();
    if (!page)
        return state.SkipWithError("no page");
    MuteLoop(state, *page, *page);
}

void BM_HostChangeToOtherPage(benchmark::State& state)
{
    Session session;
    auto clicker = session.Page(), watcher = session.Page();
    if (!clicker || !watcher)
        return state.SkipWithError("no page");
    // The clicker's own echoes are read in the background of its next sends.
    MuteLoop(state, *clicker, *watcher);
}

} // namespace

BENCHMARK(BM_Ping)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickToHostAndBack)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostChangeToOtherPage)->Iterations(1000)->Unit(benchmark::kMicrosecond);
