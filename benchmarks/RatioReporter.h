#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace tarnwell::bench
{
/** Prints the usual console report and keeps each benchmark's CPU time per iteration
    (with --benchmark_repetitions, the median), so that a program can print the ratios
    its goals are set in, measured in the same run. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                cpuNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }

    /** a's time over b's, or 0 when either did not run (a filtered run). */
    double ratio (const std::string& a, const std::string& b) const
    {
        const auto ia = cpuNs.find (a), ib = cpuNs.find (b);
        return (ia != cpuNs.end() && ib != cpuNs.end() && ib->second > 0.0) ? ia->second / ib->second : 0.0;
    }

private:
    std::map<std::string, double> cpuNs;
};
} // namespace tarnwell::bench
