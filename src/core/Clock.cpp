/*
 * Reads the system clock once and splits the reading into the local date and the milliseconds
 * since local midnight.
 */
#include "core/Clock.h"

#include <ctime>

namespace kvq {

LocalTime SystemClock::now() const {
    const auto tp = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // This uses the same time point as secs. At 13:05:07.250 the result is
    // (13·3600+5·60+7)·1000+250 = 47107250.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000;
    LocalTime t;
    // tm counts years from 1900 and months from 0.
    t.date = dbf::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    t.millisecondsOfDay = (tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec) * 1000L + ms;
    return t;
}

}  // namespace kvq
