#include "ui/gui/EnterMovesFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace kvq::ui {

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // An open pop-up (a menu, a drop-down list, a completer, a calendar) takes its Enter itself.
    if (QApplication::activePopupWidget() != nullptr)
        return false;
    // Only the focus widget itself: a key event passed on to its parents is not seen again.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget())
        return false;
    // Enter on a push or tool button presses it: the keyboard user's way to "Войти" or
    // "Сохранить" once Enter has brought the focus there.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        if (button->isEnabled()) {
            button->click();
        }
        return true;
    }
    if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QAbstractItemView*>(widget)) {
        return false;
    }
    // An open drop-down list takes its Enter itself.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view()->isVisible()) {
        return false;
    }
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView*>(p))
            return false;  // an editor inside a grid
    }
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(widget, &tab);
    return true;
}

void installEnterMovesFocus(QApplication& app) {
    app.installEventFilter(new EnterMovesFocus(&app));
}

}  // namespace kvq::ui
