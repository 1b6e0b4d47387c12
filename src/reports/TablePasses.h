#pragma once
// Passes over a table that the registers make once instead of once per listed row.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::reports {

// A pass over the visible records in record order, whatever order the table has; its order
// is back afterwards and the pointer is left at the end.
void scanInTableOrder(dbf::Table& table, const std::function<void(dbf::Table&)>& body);

// Record numbers by the value of one character field without trailing blanks, each list in
// the order in which the pass met them.
using RowIndex = std::unordered_map<std::string, std::vector<uint32_t>>;

// In the table's current order and under its filter.
RowIndex indexInCurrentOrder(dbf::Table& table, std::string_view field);
// In record order.
RowIndex indexInTableOrder(dbf::Table& table, std::string_view field);

// The rows of a key, or none.
const std::vector<uint32_t>& rowsOf(const RowIndex& index, std::string_view value);

}  // namespace kvq::reports
