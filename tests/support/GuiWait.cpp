#include "GuiWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

namespace kvq::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Deferred deletions are left to their own loop: a window under test may be one of them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

bool activate(QWidget& window, int timeoutMs) {
    if (!window.isVisible())
        window.show();
    QDeadlineTimer askAgain(0);
    return waitUntil(
        [&] {
            if (QApplication::activeWindow() == &window)
                return true;
            if (askAgain.hasExpired()) {
                window.activateWindow();
                askAgain.setRemainingTime(500);
            }
            return false;
        },
        timeoutMs);
}

}  // namespace kvq::test
