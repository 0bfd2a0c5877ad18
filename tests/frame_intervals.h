#pragma once
// The intervals between the frames a paced program showed, printed for bench/ to read: median,
// 99th percentile and largest in milliseconds, and the share of them over 20 ms. Shared by the
// whole game and the reference program, so that both are summed up alike.

#include <algorithm>
#include <cstdio>
#include <vector>

// shown: the monotonic clock in nanoseconds as each frame was shown, in order.
inline void printFrameIntervals(const long long* shown, int count) {
    std::vector<long long> intervals;
    int over = 0;
    for (int i = 1; i < count; ++i) {
        intervals.push_back(shown[i] - shown[i - 1]);
        over += intervals.back() > 20000000LL ? 1 : 0;
    }
    std::sort(intervals.begin(), intervals.end());
    const int n = static_cast<int>(intervals.size());
    auto at = [&](double fraction) {
        const int index = std::min(n - 1, static_cast<int>(fraction * n));
        return n > 0 ? static_cast<double>(intervals[index]) / 1e6 : 0.0;
    };
    std::printf("intervals %d\n", n);
    std::printf("interval_p50_ms %.2f\n", at(0.5));
    std::printf("interval_p99_ms %.2f\n", at(0.99));
    std::printf("interval_max_ms %.2f\n",
                n > 0 ? static_cast<double>(intervals.back()) / 1e6 : 0.0);
    std::printf("over_20ms_percent %.2f\n", n > 0 ? 100.0 * over / n : 0.0);
}
