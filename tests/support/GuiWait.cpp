#include "GuiWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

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

}  // namespace kvq::test
