#include "GuiDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace kvq::test {

namespace {
constexpr int kPollMs = 20;
}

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

GuiDriver::GuiDriver(int waitMs) : waitMs_(waitMs) {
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

QWidget* GuiDriver::activeModal(const QString& objectName) {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->objectName() == objectName)
        return w;
    return nullptr;
}

void GuiDriver::poll() {
    if (steps_.empty()) {
        timer_.stop();
        return;
    }
    // A step waiting inside its window must not see the next step act on that window.
    if (QWidget* w = activeModal(steps_.front().name); w && !acting(w)) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        waitedMs_ = 0;
        // Act outside this timer's handler: an action that opens a nested modal window must
        // not keep the driver's timer from firing.
        QPointer<QWidget> target(w);
        acting_.push_back(w);
        QTimer::singleShot(0, &timer_, [this, target, acted = w, act = std::move(step.act)] {
            if (target) {
                ModalWindow window(*target);
                act(window);
            }
            acting_.erase(std::find(acting_.begin(), acting_.end(), acted));
        });
        return;
    }
    waitedMs_ += kPollMs;
    if (waitedMs_ >= waitMs_)
        giveUp();
}

bool GuiDriver::acting(const QWidget* w) const {
    return std::find(acting_.begin(), acting_.end(), w) != acting_.end();
}

void GuiDriver::giveUp() {
    QWidget* active = QApplication::activeModalWidget();
    ADD_FAILURE() << "no modal window \"" << steps_.front().name.toStdString() << "\" appeared"
                  << (active ? " (active: \"" + active->objectName().toStdString() + "\")" : "");
    steps_.clear();
    timer_.stop();
    // Close whatever is open so that the code under test returns.
    while (QWidget* w = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() == w)
            break;
    }
}

void GuiDriver::finish() {
    for (const Step& s : steps_) {
        ADD_FAILURE() << "step for \"" << s.name.toStdString() << "\" never ran";
    }
    steps_.clear();
    timer_.stop();
}

}  // namespace kvq::test
