#pragma once
// The opening and closing steps of the cabinet picker, and the state it keeps for the plans
// opened from it.
#include <cstdint>

#include "core/Context.h"

namespace kvq::plans {

struct PickerState {
    uint32_t computerRecno = 0;  // COMP's record when the picker opened
    int placement = 0;           // NADDPICT: the default position of the next new picture
};

// PATHCAB set to the report folder's CAB sub-folder and created (a failure shows later, when a
// report cannot be written), the persons and models lists loaded, the counter at 0.
PickerState openPicker(Context& ctx);
// COMP back on the record it stood on.
void closePicker(Context& ctx, const PickerState& state);

// Whether a double click on a record of SCAB opens a plan: not on the reserved record 1.
inline bool opensPlan(uint32_t scabRecno) {
    return scabRecno > 1;
}

}  // namespace kvq::plans
