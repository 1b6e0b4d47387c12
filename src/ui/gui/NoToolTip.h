#pragma once
// Keeps a control from showing a tooltip: a tool bar button otherwise shows its caption as one.
#include <QObject>

namespace kvq::ui {

class NoToolTip : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Installs a filter owned by the control.
    static void on(QWidget& control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kvq::ui
