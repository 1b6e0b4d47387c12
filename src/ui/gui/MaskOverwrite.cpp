/*
 * Makes a typed digit in a masked line edit overwrite: it selects the character the digit should
 * replace and then lets the box handle the key as usual.
 */
#include "ui/gui/MaskOverwrite.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kvq::ui {

bool MaskOverwrite::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // Unmasked boxes, a selection the user made, anything but a single digit, and Ctrl or Alt
    // shortcuts are left alone.
    if (!box || box->inputMask().isEmpty() || box->hasSelectedText() || typed.size() != 1 ||
        !typed[0].isDigit() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
        return false;
    }
    const QString text = box->displayText();
    int at = box->cursorPosition();
    // Over the separators to the next place a digit may stand.
    while (at < text.size() && !text[at].isDigit() && text[at] != QChar(' ') &&
           text[at] != QChar('_')) {
        ++at;
    }
    if (at >= text.size()) {
        return false;
    }
    box->setSelection(at, 1);  // the typed digit replaces it
    // Returning false lets the box insert the digit over the selection.
    return false;
}

void MaskOverwrite::install(QLineEdit* box) {
    box->installEventFilter(new MaskOverwrite(box));
}

}  // namespace kvq::ui
