#include "platform/errors/gui/GuardedApplication.h"

#include <exception>

#include "platform/errors/ErrorHandler.h"

namespace kvq::errors {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (ErrorHandler* h = ErrorHandler::active()) {
            h->fatalCurrentException();
        }
        std::terminate();
    }
}

}  // namespace kvq::errors
