#pragma once
// The registers that count before they list: the programs by licence kind and the computers by
// operating system. Each totals its source in its order (one line per run of equal keys, the
// run's first record with the run's total as the number field would hold it), keeping record
// numbers and totals only, writes PATHRPT/<reportName>.html as it goes and opens the page.
// Neither looks at the marks. A source without the fields to total gets a stop box, no page.
#include <string>

#include "core/Context.h"

namespace kvq::reports {

// Every SOFT row; afterwards SOFT has no order and COMP is the current table (not moved).
void REPSOFTLICH(Context& ctx, const std::string& reportName);
// The computers the list's filter lets through; afterwards COMP is current, has no order and
// stands on its first record.
void REPOSH(Context& ctx, const std::string& reportName);

}  // namespace kvq::reports
