#pragma once
// New reference codes for the list windows.
#include <optional>
#include <string>
#include <string_view>

#include "core/Context.h"

namespace kvq::reflists {

// The code a new entry of the reference table gets: the next code after every code the table
// has held (deleted records included), passing over codes that records of other tables still
// hold (those would otherwise come to name the new entry once the deleted entry is packed away)
// and, for equipment types, over "9999", which the service table reads as a computer. Nothing
// when no four-digit code is left. The table's record pointer is left where it was.
std::optional<std::string> nextRefCode(Context& ctx, std::string_view alias);

// The fields of other tables that hold codes of the reference table, as {alias, field}.
struct CodeHolder {
    std::string_view alias;
    std::string_view field;
};
std::vector<CodeHolder> codeHolders(std::string_view alias);

}  // namespace kvq::reflists
