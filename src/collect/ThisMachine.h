#pragma once
// The reading services of this machine, for a context that has none injected.
#include "core/Context.h"

namespace kvq::collect {

// Fills every empty reading service of the context with this machine's (below machineRoot).
void useThisMachine(Context& ctx);

}  // namespace kvq::collect
