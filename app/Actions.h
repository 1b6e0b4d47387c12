#pragma once
// The composition of the main window's menu: which function of which subsystem each item runs.
#include "register/MainActions.h"

namespace kvq {

// The actions of the subsystems, every entry filled.
reg::MainActions makeMainActions();

// The card of the portable mode, for the start of the program.
void portableCard(Context& ctx, CardMode mode);

}  // namespace kvq
