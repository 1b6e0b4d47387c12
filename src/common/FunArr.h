#pragma once
// Array and record helpers: rows sorted by a column, a record copied into an array of field
// values and back, a list of byte strings packed into one string and back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "platform/dbf/Table.h"
#include "platform/dbf/Workspace.h"

namespace kvq::common {

using Row = std::vector<dbf::Value>;

// <0, 0 or >0: numbers numerically, dates by day, false before true, texts by the program's
// collation (trailing blanks do not count). Values of different types order by type.
int compareValues(const dbf::Value& a, const dbf::Value& b);

// Sorts rows ascending by a 1-based column, ties broken by a second column when one is given
// (0 = none). Rows equal in every compared column keep no particular order. Returns the same
// array. Throws std::out_of_range for a column that a row lacks.
std::vector<Row>& ASORTA(std::vector<Row>& rows, int column, int column2 = 0);
// The same for {code, name} rows: column 1 is the code, 2 the name.
RefList& ASORTA(RefList& rows, int column, int column2 = 0);

// Every field value of the current record of the table, in field order.
Row REC2ARRAY(dbf::Workspace& db, std::string_view alias);
// Writes element i into field i of the current record; the record pointer stays. Throws
// dbf::DbfError when the array has more elements than the table has fields.
void ARRAY2REC(dbf::Workspace& db, std::string_view alias, const Row& values);

// Each string behind its length as two bytes, little-endian. Nothing for a string longer than
// 32,767 bytes, which the two bytes cannot carry as a signed length.
std::optional<std::string> ARRAY2STR(const std::vector<std::string>& strings);
// The strings of a packed list. Never reads past the end: a last single byte is a low length
// byte, and a string cut by the end is taken as far as it goes. Lengths are read unsigned.
std::vector<std::string> STR2ARRAY(std::string_view packed);

}  // namespace kvq::common
