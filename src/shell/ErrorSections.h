#pragma once
// The detailed sections of an error-log entry, read from the running program.
#include <vector>

#include "core/Context.h"
#include "platform/errors/ErrorLog.h"

namespace kvq {

// Environment settings, open tables and program variables. Only values that cannot hold a
// password or another secret are listed: no environment variables, no typed input, no
// contents of records.
std::vector<errors::Section> errorSections(Context& ctx);

}  // namespace kvq
