#pragma once
// Checks of a window's keyboard order: Tab and Shift+Tab walk the controls one key each (a grid
// is one stop, not one per cell) and reach every enabled button the window shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <vector>

#include "support/GuiWait.h"
#include "ui/gui/KeyboardReach.h"

namespace kvq::test {

// The program's Tab rule, as its start-up installs it, for the windows made from here on.
inline void useTabRule() {
    static const bool installed = [] {
        ui::installKeyboardReach(*qApp);
        return true;
    }();
    (void)installed;
}

inline std::string describe(const QWidget* w) {
    if (w == nullptr) {
        return "nothing";
    }
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) {
        s += " " + w->objectName().toStdString();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
        s += " \"" + b->text().toStdString() + "\"";
    }
    return s;
}

// The buttons a user sees and may press: not the parts of other controls (a grid's corner, the
// scroll arrows of tabs, the toolkit's own overflow buttons).
inline std::vector<QAbstractButton*> pressableButtons(QWidget& window) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        QWidget* parent = b->parentWidget();
        if (!b->isVisible() || !b->isEnabled() || b->window() != &window ||
            b->objectName().startsWith(QLatin1String("qt_")) ||
            b->inherits("QLineEditIconButton") || qobject_cast<QAbstractItemView*>(parent) ||
            qobject_cast<QTabBar*>(parent)) {
            continue;
        }
        buttons.push_back(b);
    }
    return buttons;
}

// Walks the window with Tab, then with Shift+Tab, from the control that has the focus.
inline void expectTabReachesEveryButton(QWidget& window) {
    SCOPED_TRACE(describe(&window));
    ASSERT_TRUE(activate(window)) << "the window is not active";
    const std::vector<QAbstractButton*> buttons = pressableButtons(window);
    QWidget* start = QApplication::focusWidget();
    if (start == nullptr || start->window() != &window) {
        // No control has the focus yet: the first one the keyboard reaches.
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        start = QApplication::focusWidget();
    }
    if (start == nullptr || start->window() != &window) {
        EXPECT_TRUE(buttons.empty()) << "nothing takes the focus";
        return;
    }
    int stops = 0;  // the controls Tab may stop at
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible() && w->isEnabled()) {
            ++stops;
        }
    }
    const int limit = 2 * static_cast<int>(window.findChildren<QWidget*>().size()) + 4;
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        start->setFocus(Qt::OtherFocusReason);
        QSet<QWidget*> reached{start};
        for (int i = 0; i < limit; ++i) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* after = QApplication::focusWidget();
            if (after == before) {
                if (stops > 1) {
                    ADD_FAILURE() << "the key does not leave " << describe(before);
                }
                break;
            }
            if (after == start) {
                break;
            }
            reached.insert(after);
        }
        for (QAbstractButton* b : buttons) {
            // Radio buttons of one box are one stop: the arrows choose among them.
            bool found = reached.contains(b);
            if (!found && qobject_cast<QRadioButton*>(b) != nullptr) {
                for (QWidget* w : reached) {
                    found = found || (qobject_cast<QRadioButton*>(w) != nullptr &&
                                      w->parentWidget() == b->parentWidget());
                }
            }
            EXPECT_TRUE(found) << "not reached: " << describe(b);
        }
    }
    start->setFocus(Qt::OtherFocusReason);
}

}  // namespace kvq::test
