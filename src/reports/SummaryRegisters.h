#pragma once
// The registers that count before they list: the programs by licence kind and the computers by
// operating system. Each totals its source in its order (one line per run of equal keys, with
// the run's total as the number field would hold it), writes PATHRPT/<reportName>.html as it
// goes and opens the page. The computers keep record numbers and totals only; the programs'
// keys go into a room of fixed size and, past it, through scratch files beside the page.
// Neither looks at the marks. A source without the fields to total, or a scratch file that
// cannot be written, gets a stop box, no page.
#include <cstddef>
#include <string>

#include "core/Context.h"

namespace kvq::reports {

// Every SOFT row; afterwards SOFT has no order and COMP is the current table (not moved).
void REPSOFTLICH(Context& ctx, const std::string& reportName);
// The same, its totals kept in `room` bytes of memory before they go to scratch files in
// PATHRPT.
void writeLicenceRegister(Context& ctx, const std::string& reportName, size_t room);
// The computers the list's filter lets through; afterwards COMP is current, has no order and
// stands on its first record.
void REPOSH(Context& ctx, const std::string& reportName);

}  // namespace kvq::reports
