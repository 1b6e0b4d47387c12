#pragma once
// WinFilt: the filter of the computer list by cabinet or responsible person.
#include <QDialog>
#include <optional>

#include "core/Context.h"
#include "register/ComputerOps.h"

class QComboBox;
class QRadioButton;

namespace kvq::reg {

class WinFilt : public QDialog {
    Q_OBJECT
  public:
    WinFilt(Context& ctx, QWidget* parent);

    // The choice after "Установить"; nothing after "Отмена".
    std::optional<FilterChoice> choice() const { return choice_; }

  private:
    void CHANGECABOTL(FilterOption option);

    QRadioButton* optCab_;
    QRadioButton* optOtl_;
    QComboBox* cboCab_;
    QComboBox* cboOtl_;
    std::optional<FilterChoice> choice_;
};

// Shows the window modally and returns its choice.
std::optional<FilterChoice> runFilterWindow(Context& ctx, QWidget* parent);

}  // namespace kvq::reg
