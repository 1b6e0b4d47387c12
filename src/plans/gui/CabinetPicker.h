#pragma once
// The cabinet picker: the cabinets of SCAB; a double click opens the plan of one (not the
// reserved record 1). Its object name is WinCabin, like the cabinets window; the two are never
// open together.
#include <QDialog>

#include "core/Context.h"
#include "plans/Picker.h"

namespace kvq::reflists {
class TableBrowse;
}

namespace kvq::plans {

class CabinetPicker : public QDialog {
    Q_OBJECT
  public:
    CabinetPicker(Context& ctx, PickerState& state);
    reflists::TableBrowse* browse() const { return brw1_; }
    // Opens the plan of a record of SCAB, as a double click on its row does.
    void openPlan(uint32_t recno);

  private:
    Context& ctx_;
    PickerState& state_;
    reflists::TableBrowse* brw1_ = nullptr;
};

// PLANCABINET: the picker; returns when it is closed, COMP back on its record.
void PLANCABINET(Context& ctx);

}  // namespace kvq::plans
