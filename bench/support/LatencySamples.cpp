#include "LatencySamples.h"

#include <algorithm>

namespace zorbench {

LatencySamples LatencySamples::Run(benchmark::State& state, const std::string& why, const std::function<bool()>& step,
                         const std::function<void()>& prepare)
{
    LatencySamples samples;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const Clock::time_point start = Clock::now();
        const bool ok = step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        if (!ok) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    samples.Report(state);
    return samples;
}

double LatencySamples::At(double q) const
{
    if (samples_.empty())
        return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

void LatencySamples::Report(benchmark::State& state) const
{
    if (samples_.empty())
        return;
    state.counters["p50_us"] = At(0.50);
    state.counters["p99_us"] = At(0.99);
    state.counters["max_us"] = At(1.0);
}

} // namespace zorbench
