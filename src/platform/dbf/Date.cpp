/*
 * Converts a Date to and from the text form "dd.mm.yyyy" and the dBase form "yyyymmdd", checking
 * days with the Gregorian leap rules. Blank input gives the empty date, year 0. Input with the
 * wrong shape, non-digits or an impossible day gives nullopt.
 */
#include "platform/dbf/Date.h"

#include <cstdio>

#include "platform/text/TextUtil.h"

namespace kvq::dbf {
namespace {

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12. valid tests the month before calling this, and && short-circuits.
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool digits(std::string_view s) {
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // An empty string does not count as digits.
    return !s.empty();
}

// Assumes digits() has already passed, since it does no checking of its own.
int number(std::string_view s) {
    int v = 0;
    for (const char c : s) {
        v = v * 10 + (c - '0');
    }
    return v;
}

// The digits of 0 <= v < 10^width, zero-padded, at out; a register writes a date a row.
void putDigits(char* out, int v, int width) {
    // Fills the digits from right to left, and any digits beyond width are dropped. For example, 7
    // with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

}  // namespace

bool Date::valid(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m);
}

// For example, 1 March of a leap year gives 31 + 29 + 1 = 61.
int Date::dayOfYear() const {
    int n = day;
    for (int m = 1; m < month; ++m) {
        n += daysIn(year, m);
    }
    return n;
}

std::string Date::toText() const {
    if (empty()) {
        return "  .  .    ";
    }
    // Values that do not fit two or four digits go through snprintf, which widens the field. For
    // example, day 123 gives "123.01.2000".
    if (day < 0 || day > 99 || month < 0 || month > 99 || year < 0 || year > 9999) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
        return buf;
    }
    std::string s = "00.00.0000";
    putDigits(s.data(), day, 2);
    putDigits(s.data() + 3, month, 2);
    putDigits(s.data() + 6, year, 4);
    return s;
}

std::string Date::toDbf() const {
    if (empty()) {
        return std::string(8, ' ');
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

std::optional<Date> Date::fromText(std::string_view text) {
    const std::string t = text::trim(text);
    // After trimming, any text made only of blanks and dots is the empty date.
    if (t.empty() || t == ".  ." || t == "  .  ." || t.find_first_not_of(" .") == std::string::npos) {
        return Date{};
    }
    // The shape must be exact, as in "05.03.2024", with no single-digit day or month.
    if (t.size() != 10 || t[2] != '.' || t[5] != '.') {
        return std::nullopt;
    }
    const std::string_view v(t);
    if (!digits(v.substr(0, 2)) || !digits(v.substr(3, 2)) || !digits(v.substr(6, 4))) {
        return std::nullopt;
    }
    const Date d{number(v.substr(6, 4)), number(v.substr(3, 2)), number(v.substr(0, 2))};
    if (!valid(d.year, d.month, d.day)) {
        return std::nullopt;
    }
    return d;
}

std::optional<Date> Date::fromDbf(std::string_view s) {
    if (s.find_first_not_of(' ') == std::string_view::npos) {
        return Date{};
    }
    // For example, "20240229" passes, while "20230229" fails in valid.
    if (s.size() != 8 || !digits(s)) {
        return std::nullopt;
    }
    const Date d{number(s.substr(0, 4)), number(s.substr(4, 2)), number(s.substr(6, 2))};
    if (!valid(d.year, d.month, d.day)) {
        return std::nullopt;
    }
    return d;
}

}  // namespace kvq::dbf
