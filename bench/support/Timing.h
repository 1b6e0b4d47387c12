#pragma once
// Timing helpers for benchmarks that compare two kinds of work measured in the same run.
#include <functional>
#include <vector>

namespace kvq::bench {

// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> v);
// Wall-clock milliseconds of one run of work.
double millisecondsOf(const std::function<void()>& work);

}  // namespace kvq::bench
