#pragma once
// Division as the program relies on it: a division by zero yields 0 and the work goes on.
namespace kvq::errors {

inline double safeDivide(double numerator, double denominator) {
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

inline long long safeDivide(long long numerator, long long denominator) {
    return denominator == 0 ? 0 : numerator / denominator;
}

}  // namespace kvq::errors
