#include "ui/gui/BusyCursor.h"

#include <xcb/xcb.h>
#include <QCursor>
#include <QGuiApplication>

namespace kvq::ui {

namespace {

// The work that follows runs without the event loop, which is what would send the new cursor
// to the X server: send it now, or the window keeps the arrow all through the work.
void sendCursorNow() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 != nullptr) {
        xcb_flush(x11->connection());
    }
}

}  // namespace

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    sendCursorNow();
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
        sendCursorNow();  // the work goes on after the box
    }
}

}  // namespace kvq::ui
