#include "shell/gui/Toolkit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kvq::shell {

void loadResources() {
    initShellResources();
}

namespace {

class EnterMovesFocus : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w != QApplication::focusWidget()) {
            return false;
        }
        // An open drop-down list takes its Enter itself.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view()->isVisible()) {
            return false;
        }
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w) ||
                           qobject_cast<QRadioButton*>(w);
        // A line edit inside a grid is the grid's cell editor: the grid decides.
        if (!field || qobject_cast<QAbstractItemView*>(
                          w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            return false;
        }
        // The next control in the tab order, as Tab would find it.
        for (QWidget* next = w->nextInFocusChain(); next && next != w;
             next = next->nextInFocusChain()) {
            if (next->window() == w->window() && next->isEnabled() && next->isVisible() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void applyToolkitSettings(QApplication& app) {
    loadResources();
    app.installEventFilter(new EnterMovesFocus(&app));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    app.setStyleSheet(app.styleSheet() + QStringLiteral("QToolTip { max-width: 500px; }"));
}

}  // namespace kvq::shell
