#pragma once
// The cabinets window WinCabin.
#include <QDialog>

#include "core/Context.h"
#include "reflists/gui/TableBrowse.h"

namespace kvq::reflists {

class WinCabin : public QDialog {
    Q_OBJECT
  public:
    explicit WinCabin(Context& ctx, QWidget* parent = nullptr);
    TableBrowse* browse() const { return brw1_; }

  private:
    void action(int item);

    Context& ctx_;
    TableBrowse* brw1_ = nullptr;
};

// Builds and shows the window; returns when it closes.
void SPRCABIN(Context& ctx);

}  // namespace kvq::reflists
