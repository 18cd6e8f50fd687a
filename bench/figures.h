#pragma once

// What every benchmark prints: medians of several runs, each run measured
// against a baseline within the same run, and the ratio of the two.
#include <algorithm>
#include <cstdio>
#include <vector>

namespace stampora::bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// One figure: the median of the program's runs, of the baseline's, their
// ratio and the goal it is held against.
inline void printFigure(const char* what, const char* unit, const std::vector<double>& measured,
                        const std::vector<double>& baseline, double goal)
{
    const double m = median(measured);
    const double b = median(baseline);
    const double ratio = b > 0.0 ? m / b : 0.0;
    std::printf("%-28s %10.1f %s   baseline %10.1f %s   ratio %.2fx   (goal <= %.2fx: %s)\n",
                what, m, unit, b, unit, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

} // namespace stampora::bench
