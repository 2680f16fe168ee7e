#pragma once

// The report in the format the standard flags ask for (--benchmark_format, and
// --benchmark_out with --benchmark_out_format for a file), followed by how each benchmark's
// time grows with its size: for every benchmark run at two or more sizes (its first argument),
// the exponent k in time ~ size^k between its last two sizes. 1 is linear; 2 quadratic.
// The growth table follows a console report on stdout; beside a JSON or CSV report it goes to
// stderr, so that stdout stays a document the usual tools read.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zorbench {

class GrowthReporter : public benchmark::BenchmarkReporter {
public:
    // display: the reporter the format flags chose; not owned.
    explicit GrowthReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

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
        display_.ReportRuns(runs);
    }

    void Finalize() override
    {
        display_.Finalize();
        const bool console = dynamic_cast<benchmark::ConsoleReporter*>(&display_) != nullptr;
        std::ostream& out = console ? display_.GetOutputStream() : display_.GetErrorStream();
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
                out << "\nGrowth between the last two sizes (time ~ size^k):\n";
                header = true;
            }
            char line[160];
            std::snprintf(line, sizeof line, "  %-44s %9.0f -> %-9.0f x%-8.2f k = %.2f\n", series.c_str(), n1, n2,
                          t2 / t1, std::log(t2 / t1) / std::log(n2 / n1));
            out << line;
        }
        out.flush();
    }

private:
    benchmark::BenchmarkReporter& display_;
    std::map<std::string, std::vector<std::pair<double, double>>> series_;
    std::vector<std::string> order_;
};

// main() for a benchmark program that reports growth.
inline int RunWithGrowthReport(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The library's own choice for the flags given (format, colour, tabular counters); it
    // keeps the object. With no file reporter passed, --benchmark_out gets its default one.
    GrowthReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace zorbench
