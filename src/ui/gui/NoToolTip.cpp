#include "ui/gui/NoToolTip.h"

#include <QEvent>
#include <QWidget>

namespace kvq::ui {

void NoToolTip::on(QWidget& control) {
    control.installEventFilter(new NoToolTip(&control));
}

// Swallows every tooltip event of the control; other events go on as usual.
bool NoToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kvq::ui
