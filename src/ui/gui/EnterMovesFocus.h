#pragma once
// The program's keyboard rule: Enter in an input control (check boxes included) moves the focus
// to the next control, as Tab does; Enter on a push or tool button presses it. Multi-line boxes,
// lists and open pop-ups (menus, drop-down lists, completers) keep their own Enter.
#include <QObject>

class QApplication;

namespace kvq::ui {

class EnterMovesFocus : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the rule for every window of the application (the filter is owned by the app).
void installEnterMovesFocus(QApplication& app);

}  // namespace kvq::ui
