#pragma once
// WinAdd: the equipment of the cabinet, one row per plan entry; a double click on a row not yet
// on the plan opens the pictogram chooser for it.
#include <QDialog>

#include "core/Context.h"

class QTableWidget;

namespace kvq::plans {

class WinCab;

class WinAdd : public QDialog {
    Q_OBJECT
  public:
    WinAdd(Context& ctx, WinCab& plan);
    QTableWidget* grid() const { return grid_; }
    // SELECTPICT: the chooser for a row; the list closes when the chooser has closed.
    void SELECTPICT(int row);

  private:
    Context& ctx_;
    WinCab& plan_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace kvq::plans
