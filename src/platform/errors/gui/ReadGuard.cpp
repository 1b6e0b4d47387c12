/*
 * A failed read marks the guard so later reads give nothing, and a zero-delay timer rethrows the
 * exception from the event loop, outside the paint, to the active handler, which ends the program.
 */
#include "platform/errors/gui/ReadGuard.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/errors/ErrorHandler.h"

namespace kvq::errors {

void ReadGuard::fail(std::exception_ptr e) const {
    failed_ = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [e] {
        if (ErrorHandler::ending()) {
            return;  // its box is up already
        }
        ErrorHandler* handler = ErrorHandler::active();
        try {
            std::rethrow_exception(e);
        } catch (...) {
            if (handler == nullptr) {
                throw;
            }
            handler->fatalCurrentException();
        }
    });
}

}  // namespace kvq::errors
