/*
 * Adjusts each widget once, when it is polished, so that Tab leaves grids and text boxes and
 * reaches the buttons of tool bars.
 */
#include "ui/gui/KeyboardReach.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace kvq::ui {

bool KeyboardReach::eventFilter(QObject* watched, QEvent* event) {
    // Once per widget, before it is first shown.
    if (event->type() != QEvent::Polish) {
        return false;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
        // Tab then leaves the view instead of moving between its cells.
        view->setTabKeyNavigation(false);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
        text->setTabChangesFocus(true);
    } else if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
        rich->setTabChangesFocus(true);
    } else if (auto* button = qobject_cast<QToolButton*>(watched);
               button != nullptr && qobject_cast<QToolBar*>(button->parentWidget()) != nullptr &&
               button->focusPolicy() == Qt::NoFocus) {
        // Only buttons set to take no focus are changed, and they get Tab focus, not click focus.
        button->setFocusPolicy(Qt::TabFocus);
    }
    // The event always goes on, so the widget's own polishing still happens.
    return false;
}

void installKeyboardReach(QApplication& app) {
    app.installEventFilter(new KeyboardReach(&app));
}

}  // namespace kvq::ui
