#pragma once

// One row of the table that "./run bench" prints at its end: what a
// benchmark measured, the yardstick measured beside it in the same run, the
// ratio of the two times and the ratio it must stay within. The row goes to
// standard output as one "@summary|" line; the run script gathers them and
// fails when a row does not hold: a ratio above its target, a ratio not
// measured, or a row without a target.

#include <chrono>
#include <cstdio>

// The seconds between two readings of the steady clock the benchmarks time
// with.
inline double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// figure and yardstick are texts with their units ("4.1 ms", "1.2M lines/s");
// ratio is the benchmark's time over the yardstick's (<= 0: not measured);
// every row states its target (<= 0: none, which does not hold).
inline void benchSummary(const char *name, const char *figure, const char *yardstick, double ratio, double target)
{
    char targetText[32] = "-";
    const char *holds = "no target";
    if (target > 0) {
        std::snprintf(targetText, sizeof targetText, "%.2f", target);
        holds = ratio <= 0 ? "unmeasured" : ratio <= target ? "yes" : "NO";
    }
    char ratioText[32] = "-";
    if (ratio > 0)
        std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    std::printf("@summary|%s|%s|%s|%s|%s|%s\n", name, figure, yardstick, ratioText, targetText, holds);
    std::fflush(stdout);
}

// A figure with its unit, as the rows show it.
struct BenchFigure
{
    char text[48];
    BenchFigure(const char *format, double value) { std::snprintf(text, sizeof text, format, value); }
};
