#pragma once

// The console report, followed by how each benchmark's time grows with its size: for every
// benchmark run at two or more sizes (its first argument), the exponent k in time ~ size^k
// between its last two sizes. 1 is linear; 2 quadratic.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorbench {

class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.run_name.args.empty())
                continue;
            const std::string& args = run.run_name.args;
            const double size = std::strtod(args.c_str(), nullptr);
            if (!(size > 0.0))
                continue;
            // One series per benchmark and thread count; repetitions of a size keep the last.
            const std::string series = run.run_name.function_name +
                                       (run.run_name.threads.empty() ? "" : "/" + run.run_name.threads);
            auto& points = series_[series];
            if (!points.empty() && points.back().first == size)
                points.back().second = run.GetAdjustedRealTime();
            else
                points.emplace_back(size, run.GetAdjustedRealTime());
            if (order_.empty() || order_.back() != series)
                order_.push_back(series);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const std::string& series : order_) {
            const auto& points = series_[series];
            if (points.size() < 2)
                continue;
            const auto& [n1, t1] = points[points.size() - 2];
            const auto& [n2, t2] = points.back();
            if (!(t1 > 0.0) || !(t2 > 0.0) || n1 == n2)
                continue;
            if (!header) {
                std::printf("\nGrowth between the last two sizes (time ~ size^k):\n");
                header = true;
            }
            std::printf("  %-44s %9.0f -> %-9.0f x%-8.2f k = %.2f\n", series.c_str(), n1, n2, t2 / t1,
                        std::log(t2 / t1) / std::log(n2 / n1));
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::vector<std::pair<double, double>>> series_;
    std::vector<std::string> order_;
};

// main() for a benchmark program that reports growth.
inline int RunWithGrowthReport(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace zorbench
