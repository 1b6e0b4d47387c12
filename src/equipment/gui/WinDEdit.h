#pragma once
// WinDEdit: the form that adds a device or edits the device under the cursor.
#include <QDialog>

#include "core/Context.h"
#include "equipment/DeviceForm.h"

class QComboBox;
class QLineEdit;

namespace kvq::equipment {

class WinDEdit : public QDialog {
    Q_OBJECT
  public:
    WinDEdit(Context& ctx, EditMode mode, QWidget* parent);

  private:
    void typeChosen(int position);
    void save();

    Context& ctx_;
    DeviceForm form_;
    QComboBox* cboTO_ = nullptr;
    QComboBox* cboMO_ = nullptr;
    QComboBox* cboCab_ = nullptr;
    QComboBox* cboOtl_ = nullptr;
    QComboBox* cboCO_ = nullptr;
    QLineEdit* txtPost_ = nullptr;
    QLineEdit* txtDATE_ = nullptr;
    QLineEdit* txtIN_ = nullptr;
    QLineEdit* txtComnt_ = nullptr;
};

// DEVICEEDIT: shows the form modally; true when a device was written.
bool DEVICEEDIT(Context& ctx, EditMode mode, QWidget* parent);

}  // namespace kvq::equipment
