#pragma once

// One row of the table that "./run bench" prints at its end: what a
// benchmark measured, the yardstick measured beside it in the same run, the
// ratio of the two times and the ratio it must stay within. The row goes to
// standard output as one "@summary|" line; the run script gathers them and
// fails when a row does not hold: a ratio above its target, a ratio not
// measured, or a row without a target.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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

// A row whose two sides did not do the same work (a self-check of the row
// found them apart): their ratio would say nothing, so the row does not
// hold and says why; the why goes to standard output as well.
inline void benchSummaryMismatch(
    const char *name, const char *figure, const char *yardstick, double target, const char *why)
{
    std::printf("%s: %s\n", name, why);
    char targetText[32] = "-";
    if (target > 0)
        std::snprintf(targetText, sizeof targetText, "%.2f", target);
    std::printf("@summary|%s|%s|%s|-|%s|NO (sides differ)\n", name, figure, yardstick, targetText);
    std::fflush(stdout);
}

// One side's times of a row measured in rounds, a time a round.
class RoundTimes
{
public:
    void add(double seconds) { times.push_back(seconds); }
    int rounds() const { return int(times.size()); }
    // The quickest round; 0 without one.
    double best() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
    // The middle round (the mean of the two middle ones for an even count);
    // 0 without one.
    double median() const
    {
        if (times.empty())
            return 0;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

private:
    std::vector<double> times;
};

// A row of a benchmark and its yardstick measured in rounds, the two sides
// taking turns pass by pass within each round: each side's best round and
// its median round are set against the other's. A burst of load that falls
// on one round of one side moves neither the best nor the median alone, and
// a row holds only when both ratios hold. The ratio column shows both.
inline void benchSummaryRounds(const char *name, const char *figure, const char *yardstick, const RoundTimes &ours,
    const RoundTimes &yard, double target)
{
    const double best = yard.best() > 0 ? ours.best() / yard.best() : 0;
    const double median = yard.median() > 0 ? ours.median() / yard.median() : 0;
    char targetText[32] = "-";
    const char *holds = "no target";
    if (target > 0) {
        std::snprintf(targetText, sizeof targetText, "%.2f", target);
        holds = best <= 0 || median <= 0 ? "unmeasured" : best <= target && median <= target ? "yes" : "NO";
    }
    char ratioText[48] = "-";
    if (best > 0 && median > 0)
        std::snprintf(ratioText, sizeof ratioText, "%.2f (median %.2f)", best, median);
    std::printf("@summary|%s|%s|%s|%s|%s|%s\n", name, figure, yardstick, ratioText, targetText, holds);
    std::fflush(stdout);
}

// One pass of each side of a row measured in rounds, the side that goes
// first changing from pass to pass (ours, the yardstick's; the yardstick's,
// ours; ...), so that neither finds the server's caches warm more often and
// a burst of load falls on both. pass counts the passes so far.
template <typename Ours, typename Yardstick> void takeTurns(int pass, Ours &&ours, Yardstick &&yardstick)
{
    if (pass % 2 == 0) {
        ours();
        yardstick();
    } else {
        yardstick();
        ours();
    }
}

// The rounds of a row for each iteration the benchmark's state runs, the
// two sides taking turns pass by pass within each round, the passes counted
// across the iterations.
template <typename State, typename Ours, typename Yardstick>
void takeTurnsInRounds(State &state, int rounds, Ours &&ours, Yardstick &&yardstick)
{
    int pass = 0;
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round)
            takeTurns(pass++, ours, yardstick);
}

// A figure with its unit, as the rows show it.
struct BenchFigure
{
    char text[48];
    BenchFigure(const char *format, double value) { std::snprintf(text, sizeof text, format, value); }
};
