#pragma once
// Drives modal windows from a test: steps wait for the active modal window with a given
// objectName and then act on its named controls. A step acts only once its window is the
// active window with the focus inside it, where a user's keys would go. Nothing hangs:
// - a step that does not find its window within the bounded wait fails the test and closes
//   every modal window;
// - a modal window that no step waits for (a second box, a box after the last step) fails the
//   test at once and is closed;
// - a window whose step ran but which is still open the bounded wait later, with no step for
//   it, fails the test and is closed.
// The driver watches from the first step until finish().
//
//   GuiDriver driver;
//   driver.onModal("WinInPut", [](ModalWindow& w) { w.type("Control_01", "x"); w.click("But1"); });
//   auto result = dialogs.inputRecord(request);   // runs the modal loop
//   driver.finish();                              // every step ran
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GuiWait.h"

// Readable values in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << "QSize(" << s.width() << ", " << s.height() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kvq::test {

class ModalWindow {
  public:
    explicit ModalWindow(QWidget& window) : window_(window) {}
    QWidget& window() { return window_; }
    // The named child; fails the test (and returns nullptr) when it is missing.
    QWidget* find(const QString& name);
    template <class T>
    T* get(const QString& name) {
        QWidget* w = find(name);
        T* t = qobject_cast<T*>(w);
        if (w && !t)
            failWrongType(name);
        return t;
    }
    // Clicks a button as the mouse would.
    void click(const QString& name);
    // Focuses a control and types the text into it at the caret. A box with an input mask is
    // typed from its first position, over what it holds, as after Home: its caret rests at the
    // end, where the mask takes nothing.
    void type(const QString& name, const QString& text);
    // Presses a key on a control (or on the window when name is empty).
    void key(const QString& name, Qt::Key key);
    // Presses a key where the user's key goes: on the focused control, which must be inside
    // this window (waited for a bounded time; fails the test otherwise).
    void press(Qt::Key key);
    // The focused control when it is inside this window, else nullptr.
    QWidget* focused() const;

  private:
    void failWrongType(const QString& name);
    QWidget& window_;
};

class GuiDriver {
  public:
    explicit GuiDriver(int waitMs = kSettleMs);
    ~GuiDriver();
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    // Queues a step for the next modal window of that objectName.
    void onModal(const QString& objectName, std::function<void(ModalWindow&)> act);
    // Windows of that objectName work and close on their own (a progress window): they need no
    // step, and fail the test only when still open after the bounded wait.
    void letRun(const QString& objectName);
    // Fails the test for every step that has not run and when a window no step took was seen;
    // call after the code under test returned. Stops watching until the next onModal.
    void finish();

    // The active modal window, if it has that objectName.
    static QWidget* activeModal(const QString& objectName);
    // The window is the active window and the focus is inside it (or it has no control that
    // takes the focus).
    static bool readyForInput(const QWidget& window);

  private:
    struct Step {
        QString name;
        std::function<void(ModalWindow&)> act;
    };
    void poll();
    void giveUp();
    void unexpected(QWidget& w, const char* why);
    bool acting(const QWidget* w) const;
    bool handled(const QWidget* w) const;
    bool ownWindow(const QWidget* w) const;
    std::deque<Step> steps_;
    // Windows whose step is still running (waiting, or inside a nested modal window).
    std::vector<const QWidget*> acting_;
    // Windows a step acted on.
    std::vector<QPointer<QWidget>> handled_;
    std::vector<QPointer<QWidget>> own_;  // open when the driver was made: the test's own
    QStringList letRun_;
    QTimer timer_;
    int waitMs_;
    int waitedMs_ = 0;
    // How long the active modal window has been open with no step for it.
    const QWidget* idleWindow_ = nullptr;
    int idleMs_ = 0;
    // Windows that no step took, as the failures described them.
    std::vector<std::string> unexpected_;
};

}  // namespace kvq::test
