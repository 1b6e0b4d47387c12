#pragma once
// SAVEPLANCAB: what the closing plan window keeps, after its two questions.
#include <vector>

#include "core/Context.h"
#include "plans/PlanEntries.h"

namespace kvq::plans {

inline constexpr const char* kAskSize = "Сохранить изменение размера кабинета?";
inline constexpr const char* kAskPlacement = "Сохранить изменение рассположения оборудования?";

// Asks about a changed window size and about changed entries, and writes what the user
// accepts: the size into the cabinet's SCAB record, the seven placement fields of every changed
// entry into its COMP or DOPO record (an identifier not found is skipped). Placement accepted
// stores the size as well. COMP and DOPO are left on the last record written. False, after
// the stop box that says why, when what was accepted could not be written (nothing of it is):
// the window then stays open with its plan, as a card keeps what was typed.
bool SAVEPLANCAB(Context& ctx, const Cabinet& cabinet, Size outer,
                 const std::vector<PlanEntry>& entries);

}  // namespace kvq::plans
