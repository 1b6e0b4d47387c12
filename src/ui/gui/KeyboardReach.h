#pragma once
// The program's Tab rule: Tab and Shift+Tab move between the controls of a window, arrows move
// inside a grid (a grid, like a text box, takes one Tab as any control does), and the buttons of
// a tool bar are in the Tab order like the window's other buttons, so that the keyboard reaches
// every one of them.
#include <QObject>

class QApplication;

namespace kvq::ui {

class KeyboardReach : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the rule for every window of the application (the filter is owned by the app). It
// takes the widgets shown from then on.
void installKeyboardReach(QApplication& app);

}  // namespace kvq::ui
