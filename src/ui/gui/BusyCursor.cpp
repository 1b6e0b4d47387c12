#include "ui/gui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kvq::ui {

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

NormalCursorWhileAsking::NormalCursorWhileAsking() {
    const QCursor* current = QGuiApplication::overrideCursor();
    if (current != nullptr && current->shape() != Qt::ArrowCursor) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        pushed_ = true;
    }
}

NormalCursorWhileAsking::~NormalCursorWhileAsking() {
    if (pushed_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace kvq::ui
