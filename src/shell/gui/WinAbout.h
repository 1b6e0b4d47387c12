#pragma once
// WinAbout: the About box of the menu item "О программе...".
#include <QDialog>
#include <string>

#include "core/Context.h"

namespace kvq::shell {

class WinAbout : public QDialog {
  public:
    explicit WinAbout(const Context& ctx, QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Shows WinAbout until it is clicked; the title is not used.
void ABOUTPROG(Context& ctx, const std::string& title);

}  // namespace kvq::shell
