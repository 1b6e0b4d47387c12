#pragma once
// The detailed sections of an error-log entry, read from the running program.
#include <vector>

#include "core/Context.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/errors/ErrorLog.h"

namespace kvq::shell {

// Environment settings, open tables and program variables. Only values that cannot hold a
// password or another secret are listed: no environment variables, no typed input, no
// contents of records.
std::vector<errors::Section> errorSections(Context& ctx);

// The handler's sections read from ctx, and the entry it keeps ready for a fatal signal made
// anew whenever a table opens or closes and when a card is loaded or closed. The handler must
// outlive ctx.
void keepErrorSectionsCurrent(Context& ctx, errors::ErrorHandler& handler);

}  // namespace kvq::shell
