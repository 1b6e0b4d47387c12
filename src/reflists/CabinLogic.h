#pragma once
// What the cabinets window does to SCAB.
#include "core/Context.h"

namespace kvq::reflists {

// Plan window size of a new cabinet.
inline constexpr int kNewCabinetWidth = 400;
inline constexpr int kNewCabinetHeight = 300;

// Adds (mode 0) or edits (mode 1) the current cabinet; the reserved entry is never edited.
// A new cabinet becomes the current record. True when something was stored.
bool EDITCABIN(Context& ctx, int mode);

// Deletes the current cabinet after the question (never the reserved entry), then makes the
// reserved entry current. True when deleted.
bool DELCABIN(Context& ctx);

}  // namespace kvq::reflists
