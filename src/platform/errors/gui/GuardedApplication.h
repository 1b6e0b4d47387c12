#pragma once
// The application object of the program: an exception that escapes an event handler reaches
// the global error handler here instead of unwinding through the toolkit; a start without a
// display ends with one line instead of the toolkit's abort.
#include <QApplication>

namespace kvq::errors {

// Exit status and stderr line of a start without a display.
inline constexpr int kNoDisplayExit = 1;
inline constexpr const char* kNoDisplayText =
    "Нет графического дисплея: программа работает только в окне (X11 или Wayland).";

// Watches the toolkit's own start: when no window system could be reached it prints
// kNoDisplayText and ends the process with kNoDisplayExit, before the toolkit aborts (no
// crash entry). The toolkit's messages of the start are held and passed on when it succeeds.
class DisplayStartWatch {
  protected:
    DisplayStartWatch();
    // The start succeeded: the held messages go out, the watch ends.
    void started();
};

class GuardedApplication : private DisplayStartWatch, public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { started(); }
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kvq::errors
