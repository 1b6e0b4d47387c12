#pragma once
// Keys of new records: object identifiers made from the clock, four-digit reference codes.
#include <optional>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "platform/dbf/Workspace.h"

namespace kvq::common {

// kind + last digit of the year + day of the year (3 digits) + whole tenths of a second since
// local midnight (6 digits), all from one reading of the clock: "c4045378154" for a computer
// made on 14 February 2024 at 10:30:15.47.
std::string CREATEID(const Clock& clock, std::string_view kind);

// The next reference code of a table with a character field ID_: one more than the largest code
// among all its physical records (deleted ones included), in `digits` digits with leading zeros;
// nothing when that needs more digits (after "9999"). The record pointer is left on the last
// physical record; the switch that hides deleted records is as it was afterwards.
std::optional<std::string> IDONLAST(dbf::Workspace& db, std::string_view alias, int digits = 4);

}  // namespace kvq::common
