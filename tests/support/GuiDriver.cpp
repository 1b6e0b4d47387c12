#include "GuiDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace kvq::test {

namespace {
constexpr int kPollMs = 20;
constexpr int kReactivatePolls = 25;

std::string describe(const QWidget& w) {
    QString text;
    if (auto* box = qobject_cast<const QMessageBox*>(&w)) {
        text = box->text();
    } else {
        QStringList labels;
        for (const QLabel* l : w.findChildren<QLabel*>()) {
            if (l->isVisibleTo(&w) && !l->text().isEmpty())
                labels << l->text();
        }
        text = labels.join(QStringLiteral(" | "));
    }
    return "\"" + w.objectName().toStdString() + "\" (caption \"" + w.windowTitle().toStdString() +
           "\", text \"" + text.toStdString() + "\")";
}

std::string objectPath(const QWidget* w) {
    if (!w)
        return "(none)";
    return (w->window() == w ? QString() : w->window()->objectName() + "/").toStdString() +
           w->objectName().toStdString();
}

// Closes a modal window so that the code that opened it goes on. A dialog ends its loop
// whatever its reject() or closeEvent() would ask first.
void closeModal(QWidget& w) {
    if (auto* d = qobject_cast<QDialog*>(&w))
        d->done(QDialog::Rejected);
    else
        w.close();
}
}  // namespace

QWidget* ModalWindow::find(const QString& name) {
    QWidget* w = window_.findChild<QWidget*>(name);
    if (!w) {
        ADD_FAILURE() << "no control \"" << name.toStdString() << "\" in \""
                      << window_.objectName().toStdString() << "\"";
    }
    return w;
}

void ModalWindow::failWrongType(const QString& name) {
    ADD_FAILURE() << "control \"" << name.toStdString() << "\" has another type";
}

void ModalWindow::click(const QString& name) {
    auto* b = get<QAbstractButton>(name);
    if (!b)
        return;
    // A check box without text reacts only on its indicator at the left.
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        QTest::mouseClick(b, Qt::LeftButton, {},
                          QPoint(std::min(8, b->width() / 2), b->height() / 2));
    } else {
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

void ModalWindow::type(const QString& name, const QString& text) {
    if (QWidget* w = find(name)) {
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w); box && !box->inputMask().isEmpty())
            box->home(false);
        // Key events carry the text, so any letter can be typed, not only ASCII ones.
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}

void ModalWindow::key(const QString& name, Qt::Key k) {
    QWidget* w = name.isEmpty() ? &window_ : find(name);
    if (w)
        QTest::keyClick(w, k);
}

QWidget* ModalWindow::focused() const {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == &window_ ? f : nullptr;
}

void ModalWindow::press(Qt::Key k) {
    if (!waitUntil([this] { return focused() != nullptr; })) {
        ADD_FAILURE() << "the focus is not in \"" << window_.objectName().toStdString()
                      << "\" but on \"" << objectPath(QApplication::focusWidget())
                      << "\"; key not sent";
        return;
    }
    QTest::keyClick(focused(), k);
}

GuiDriver::GuiDriver(int waitMs) : waitMs_(waitMs) {
    // The test's own windows are open before it: a modal one is above no step's box until a
    // step's action has opened that box (a pop-up menu may still be on its way).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            own_.push_back(w);
    }
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

GuiDriver::~GuiDriver() {
    timer_.stop();
}

void GuiDriver::onModal(const QString& objectName, std::function<void(ModalWindow&)> act) {
    steps_.push_back({objectName, std::move(act)});
    waitedMs_ = 0;
    timer_.start();
}

void GuiDriver::letRun(const QString& objectName) {
    letRun_ << objectName;
}

QWidget* GuiDriver::activeModal(const QString& objectName) {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->objectName() == objectName)
        return w;
    return nullptr;
}

bool GuiDriver::readyForInput(const QWidget& window) {
    if (QApplication::activeWindow() != &window)
        return false;
    if (const QWidget* f = QApplication::focusWidget())
        return f->window() == &window;
    const auto controls = window.findChildren<QWidget*>();
    return std::none_of(controls.begin(), controls.end(), [&](const QWidget* c) {
        return c->isVisibleTo(&window) && c->isEnabled() && c->focusPolicy() != Qt::NoFocus;
    });
}

void GuiDriver::poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (w && !w->isVisible())
        w = nullptr;
    if (w != idleWindow_) {
        idleWindow_ = nullptr;
        idleMs_ = 0;
    }
    // A step waiting inside its window must not see the next step act on that window.
    if (w && acting(w)) {
        waitedMs_ = 0;
        return;
    }
    if (w && !steps_.empty() && steps_.front().name == w->objectName()) {
        if (readyForInput(*w)) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            waitedMs_ = 0;
            // Act outside this timer's handler: an action that opens a nested modal window must
            // not keep the driver's timer from firing.
            QPointer<QWidget> target(w);
            acting_.push_back(w);
            handled_.push_back(target);
            QTimer::singleShot(0, &timer_, [this, target, acted = w, act = std::move(step.act)] {
                if (target) {
                    ModalWindow window(*target);
                    act(window);
                }
                acting_.erase(std::find(acting_.begin(), acting_.end(), acted));
                idleWindow_ = nullptr;
            });
            return;
        }
        // Without a window manager nobody gives a window the focus that it asked for while
        // another window still had it (a menu's popup, a window just closed): ask again, as a
        // window manager would, and still act only once the focus has arrived.
        if (QApplication::activeWindow() != w && (waitedMs_ / kPollMs) % kReactivatePolls == 0)
            w->activateWindow();
    } else if (w && !ownWindow(w)) {
        // No step waits for this window: nobody would answer it.
        if (!handled(w) && !letRun_.contains(w->objectName())) {
            unexpected(*w, "opened with no step waiting for it");
            return;
        }
        if (idleWindow_ != w) {
            idleWindow_ = w;
            idleMs_ = 0;
        }
        idleMs_ += kPollMs;
        if (idleMs_ >= waitMs_)
            unexpected(*w, handled(w) ? "is still open after its step ran"
                                      : "is still open, after the bounded wait for it");
        return;
    }
    if (steps_.empty())
        return;
    waitedMs_ += kPollMs;
    if (waitedMs_ >= waitMs_)
        giveUp();
}

bool GuiDriver::acting(const QWidget* w) const {
    return std::find(acting_.begin(), acting_.end(), w) != acting_.end();
}

bool GuiDriver::ownWindow(const QWidget* w) const {
    return std::any_of(own_.begin(), own_.end(),
                       [w](const QPointer<QWidget>& o) { return o == w; });
}

bool GuiDriver::handled(const QWidget* w) const {
    return std::any_of(handled_.begin(), handled_.end(),
                       [w](const QPointer<QWidget>& h) { return h == w; });
}

void GuiDriver::unexpected(QWidget& w, const char* why) {
    const std::string what = describe(w) + " " + why;
    unexpected_.push_back(what);
    ADD_FAILURE() << "modal window " << what
                  << (steps_.empty() ? std::string()
                                     : "; the next step waits for \"" +
                                           steps_.front().name.toStdString() + "\"")
                  << "; closed";
    idleWindow_ = nullptr;
    idleMs_ = 0;
    closeModal(w);
}

void GuiDriver::giveUp() {
    QWidget* active = QApplication::activeModalWidget();
    ADD_FAILURE() << "no modal window \"" << steps_.front().name.toStdString() << "\" ready"
                  << (active ? " (active modal: " + describe(*active) +
                                   (readyForInput(*active) ? "" : ", not yet active") + ")"
                             : std::string())
                  << "; active window \"" << objectPath(QApplication::activeWindow())
                  << "\", focus on \"" << objectPath(QApplication::focusWidget()) << "\"";
    steps_.clear();
    // Close whatever is open so that the code under test returns; the driver goes on watching
    // for windows that open after.
    while (QWidget* w = QApplication::activeModalWidget()) {
        closeModal(*w);
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == w)
            break;
    }
}

void GuiDriver::finish() {
    for (const Step& s : steps_) {
        ADD_FAILURE() << "step for \"" << s.name.toStdString() << "\" never ran";
    }
    if (!unexpected_.empty()) {
        std::string all;
        for (const std::string& u : unexpected_)
            all += "\n  " + u;
        ADD_FAILURE() << unexpected_.size() << " modal window(s) no step took:" << all;
    }
    steps_.clear();
    unexpected_.clear();
    handled_.clear();
    letRun_.clear();
    timer_.stop();
}

}  // namespace kvq::test
