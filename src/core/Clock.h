#pragma once
// "Now" for identifiers and "today": injected so that tests fix it.
#include <chrono>

#include "platform/dbf/Date.h"

namespace kvq {

struct LocalTime {
    dbf::Date date;
    long millisecondsOfDay = 0;  // since local midnight
};

class Clock {
public:
    virtual ~Clock() = default;
    // One reading of the local date and time of day.
    virtual LocalTime now() const = 0;
};

class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalTime t) : t_(t) {}
    LocalTime now() const override { return t_; }
    void set(LocalTime t) { t_ = t; }

private:
    LocalTime t_;
};

}  // namespace kvq
