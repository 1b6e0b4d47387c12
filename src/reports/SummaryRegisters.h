#pragma once
// The registers that count before they list: the programs by licence kind and the computers by
// operating system. Each totals its source into a summary table, writes
// PATHRPT/<reportName>.html from it and opens the page. Neither looks at the marks.
#include <string>

#include "core/Context.h"

namespace kvq::reports {

// Every SOFT row; afterwards SOFT has no order and COMP is the current table (not moved).
void REPSOFTLICH(Context& ctx, const std::string& reportName);
// The computers the list's filter lets through; afterwards COMP is current, has no order and
// stands on its first record.
void REPOSH(Context& ctx, const std::string& reportName);

}  // namespace kvq::reports
