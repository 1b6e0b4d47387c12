#pragma once
// WinStru: switches the columns of the computer list on and off in the dictionary.
#include <QDialog>

#include "core/Context.h"

class QTableWidget;

namespace kvq::reg {

class WinStru : public QDialog {
    Q_OBJECT
  public:
    WinStru(Context& ctx, QWidget* parent);

  private:
    void toggle(int row);

    Context& ctx_;
    QTableWidget* brw_;
};

// Shows the chooser modally; true when it was left with "Установить" (the list is then to be
// rebuilt).
bool runColumnChooser(Context& ctx, QWidget* parent);

}  // namespace kvq::reg
