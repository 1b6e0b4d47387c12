#pragma once
// The application object of the program: an exception that escapes an event handler reaches
// the global error handler here instead of unwinding through the toolkit.
#include <QApplication>

namespace kvq::errors {

class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kvq::errors
