#pragma once
// WinFilt of the device window: the filter of the device list by cabinet, responsible person or
// equipment type.
#include <QDialog>
#include <optional>

#include "core/Context.h"
#include "equipment/DeviceFilter.h"

class QComboBox;

namespace kvq::equipment {

class WinFilt : public QDialog {
    Q_OBJECT
  public:
    WinFilt(Context& ctx, QWidget* parent);

    // The choice after "Установить"; nothing after any other way out.
    std::optional<DeviceFilterChoice> choice() const { return choice_; }

    // Enables the box of the option and disables the others.
    void CHANGEDEVFILT(DeviceFilterOption option);

  private:
    QComboBox* cboCab_;
    QComboBox* cboOtl_;
    QComboBox* cboObT_;
    DeviceFilterOption option_ = DeviceFilterOption::Cabinet;
    std::optional<DeviceFilterChoice> choice_;
};

// DEVICEFILT: shows the dialog, then sets or removes the filter of DOPO.
void DEVICEFILT(Context& ctx, QWidget* parent);

}  // namespace kvq::equipment
