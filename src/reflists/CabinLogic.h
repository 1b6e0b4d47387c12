#pragma once
// What the cabinets window does to SCAB.
#include "core/Context.h"
#include "reflists/EditSupport.h"

namespace kvq::reflists {

// Plan window size of a new cabinet.
inline constexpr int kNewCabinetWidth = 400;
inline constexpr int kNewCabinetHeight = 300;

// Adds a cabinet or edits the current one; the reserved entry is never edited. A new cabinet
// becomes the current record. True when something was stored.
bool EDITCABIN(Context& ctx, EditMode mode);

// Deletes the current cabinet after the question (never the reserved entry), then makes the
// reserved entry current. True when deleted.
bool DELCABIN(Context& ctx);

}  // namespace kvq::reflists
