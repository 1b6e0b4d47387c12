/*
 * Builds keys for new records. CREATEID reads the clock once and joins a kind prefix with a year
 * digit, the day of the year and tenths of a second. IDONLAST scans every physical record for the
 * largest numeric ID_ and returns the next number zero-padded.
 */
#include "common/Ident.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/dbf/Table.h"

namespace kvq::common {

namespace {

std::string zeroPadded(std::uint64_t v, int width) {
    std::string s = std::to_string(v);
    // A number wider than width is kept whole, not cut.
    if (static_cast<int>(s.size()) < width) {
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    }
    return s;
}

// Leading blanks skipped, digits up to the first other character; none gives 0. Saturates
// instead of wrapping, so a field of many nines still counts as too large.
std::uint64_t codeValue(std::string_view s, std::uint64_t cap) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    std::uint64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = std::min(cap, v * 10 + static_cast<std::uint64_t>(s[i] - '0'));
    }
    return v;
}

}  // namespace

std::string CREATEID(const Clock& clock, std::string_view kind) {
    const LocalTime now = clock.now();
    // The double modulo keeps the digit in 0..9 even for a negative year.
    const int yearDigit = ((now.date.year % 10) + 10) % 10;
    // 10:30:15.47 is 37,815,470 ms, which gives 378154. A negative reading counts as midnight.
    const long tenths = std::max(0L, now.millisecondsOfDay) / 100;
    return std::string(kind) + std::to_string(yearDigit) + zeroPadded(now.date.dayOfYear(), 3) +
           zeroPadded(static_cast<std::uint64_t>(tenths), 6);
}

std::optional<std::string> IDONLAST(dbf::Workspace& db, std::string_view alias, int digits) {
    if (digits < 1 || digits > 18) {
        throw std::invalid_argument("IDONLAST: " + std::to_string(digits) + " digits");
    }
    // This is 10^digits, so 10000 for 4 digits; the 18-digit bound keeps it within 64 bits.
    std::uint64_t limit = 1;
    for (int i = 0; i < digits; ++i) {
        limit *= 10;
    }
    const std::uint64_t largestCode = limit - 1;

    dbf::ShowDeletedScope showDeleted(db);
    dbf::Table& t = db.table(alias);
    std::uint64_t largest = 0;
    for (std::uint32_t n = 1; n <= t.recCount(); ++n) {
        t.go(n);
        // The cap makes an over-long field such as "99999" count as 10000 for 4 digits, which is
        // past the largest code, so the result is nothing instead of a wrapped value.
        largest = std::max(largest, codeValue(t.getString("ID_"), limit));
    }
    t.goLastPhysical();
    // An empty table, or one whose ID_ fields hold no digits, leaves largest at 0 and yields
    // "0001" for 4 digits.
    if (largest >= largestCode) {
        return std::nullopt;
    }
    return zeroPadded(largest + 1, digits);
}

}  // namespace kvq::common
