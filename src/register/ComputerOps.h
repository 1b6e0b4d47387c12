#pragma once
// What the filter, copy and delete of the main window do to the tables; the window then
// refreshes the list and its count.
#include <optional>
#include <string>

#include "core/Context.h"

namespace kvq::reg {

// Rebuilds ASPISLIC, ASPISCAB and ASPISOTL from SLIC, SCAB and SOTL.
void loadReferenceLists(Context& ctx);

// What the filter window compares: the cabinet or the responsible person (the window's
// radio buttons 1 and 2).
enum class FilterOption { Cabinet = 1, Person = 2 };

// The choice of the filter window; index is the 0-based position in ASPISCAB or ASPISOTL.
struct FilterChoice {
    FilterOption option = FilterOption::Cabinet;
    int index = 0;
};

// Sets (a choice) or clears (nothing: the window was cancelled) the filter of COMP and
// CABOTLFILTER, moves COMP to its first visible record and returns status item 2.
std::string applyFilter(Context& ctx, const std::optional<FilterChoice>& choice);

// COPYCOMP: true when a copy was appended (COMP then stands on its last record).
bool copyComputer(Context& ctx);

// DELSP: true when the current computer was deleted after the question.
bool deleteComputer(Context& ctx);

// Whether COMP stands on a record an operation can act on.
bool hasCurrentComputer(Context& ctx);

}  // namespace kvq::reg
