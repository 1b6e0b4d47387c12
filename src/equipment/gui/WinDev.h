#pragma once
// WinDev: the device window with its tool bar, the device list brwDev and the comment of the
// device under the cursor.
#include <QDialog>

#include "core/Context.h"
#include "equipment/DeviceForm.h"
#include "equipment/DeviceList.h"

class QLabel;
class QMenu;
class QTableView;
class QToolBar;

namespace kvq::ui {
class MarkedListModel;
}

namespace kvq::equipment {

class WinDev : public QDialog {
    Q_OBJECT
  public:
    WinDev(Context& ctx, QWidget* parent);
    ~WinDev() override;

    // Reads the rows again and selects the current device (the first shown when it is not).
    void refresh();
    QTableView* list() const { return brw_; }

  private:
    void buildToolBar();
    void currentRowChanged(int row);
    void edit(EditMode mode);
    void remove();
    void filter();
    // A document of the "Документ" menu; the registers drop the list's order.
    void document(void (*make)(Context&));

    Context& ctx_;
    DeviceList devices_;
    QToolBar* toolBar_ = nullptr;
    QMenu* menu_ = nullptr;
    QTableView* brw_ = nullptr;
    ui::MarkedListModel* model_ = nullptr;
    QLabel* lblDescr_ = nullptr;
};

// DOPDEVICE: opens the device window and returns when it is closed; COMP is current again on
// the computer it stood on.
void DOPDEVICE(Context& ctx);

}  // namespace kvq::equipment
