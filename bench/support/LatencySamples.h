#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zorbench {

// The latency benchmarks' loop: each iteration timed by hand (the benchmark uses manual time),
// kept as a sample, and p50 / p99 / max reported in microseconds as counters, since a mean
// hides the stalls a user feels.
class LatencySamples {
public:
    using Clock = std::chrono::steady_clock;

    // Runs the iterations: prepare (untimed, may be empty), then step timed; a step that
    // returns false ends the run with why as the error (read after the step, which may say
    // more in it). Reports the percentiles and returns the samples.
    static LatencySamples Run(benchmark::State& state, const std::string& why, const std::function<bool()>& step,
                                    const std::function<void()>& prepare = {});

    void Add(double microseconds) { samples_.push_back(microseconds); }
    // p50_us, p99_us and max_us (nothing without samples).
    void Report(benchmark::State& state) const;
    // The sample at quantile q (0 without samples).
    double At(double q) const;

private:
    std::vector<double> samples_;
};

} // namespace zorbench
