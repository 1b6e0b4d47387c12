#pragma once
// Drives modal windows from a test: steps wait for the active modal window with a given
// objectName and then act on its named controls. A step that does not find its window within
// the bounded wait fails the test and closes every modal window, so nothing hangs.
//
//   GuiDriver driver;
//   driver.onModal("WinInPut", [](ModalWindow& w) { w.type("Control_01", "x"); w.click("But1"); });
//   auto result = dialogs.inputRecord(request);   // runs the modal loop
//   driver.finish();                              // every step ran
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <ostream>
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
    // Fails the test for every step that has not run; call after the code under test returned.
    void finish();

    // The active modal window, if it has that objectName.
    static QWidget* activeModal(const QString& objectName);

  private:
    struct Step {
        QString name;
        std::function<void(ModalWindow&)> act;
    };
    void poll();
    void giveUp();
    bool acting(const QWidget* w) const;
    std::deque<Step> steps_;
    // Windows whose step is still running (waiting, or inside a nested modal window).
    std::vector<const QWidget*> acting_;
    QTimer timer_;
    int waitMs_;
    int waitedMs_ = 0;
};

}  // namespace kvq::test
