#pragma once
// A calendar date as the tables keep it; year 0 is the empty date.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kvq::dbf {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    bool empty() const { return year == 0; }
    auto operator<=>(const Date&) const = default;

    // "dd.mm.yyyy"; the empty date gives "  .  .    ".
    std::string toText() const;
    // dBase form "yyyymmdd"; the empty date gives eight blanks.
    std::string toDbf() const;
    // "dd.mm.yyyy" (surrounding blanks ignored); blank text gives the empty date, anything that
    // is not a real day gives nothing.
    static std::optional<Date> fromText(std::string_view text);
    static std::optional<Date> fromDbf(std::string_view yyyymmdd);
    static bool valid(int year, int month, int day);
    // 1 for 1 January.
    int dayOfYear() const;
};

}  // namespace kvq::dbf
