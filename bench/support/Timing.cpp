/*
 * Benchmark helpers: millisecondsOf times one call on the steady clock, and median picks one value
 * from the samples.
 */
#include "support/Timing.h"

#include <algorithm>
#include <chrono>

namespace kvq::bench {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Sorts its own copy: {4, 1, 3, 2} gives 3.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double millisecondsOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace kvq::bench
