#include "ui/gui/DateBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace kvq::ui {

namespace {

constexpr int kDigits = 8;  // ddMMyyyy

// Cursor position in "dd.MM.yyyy" to the index of the digit it stands before, and back.
int digitAt(int cursor) {
    return cursor <= 2 ? cursor : cursor <= 5 ? cursor - 1 : cursor - 2;
}
int cursorAt(int digit) {
    return digit <= 1 ? digit : digit <= 3 ? digit + 1 : digit + 2;
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (plain && text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0].digitValue());
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::typeDigit(int digit) {
    QLineEdit* edit = lineEdit();
    const bool special = !specialValueText().isEmpty() && date() == minimumDate();
    const int at = special                   ? 0
                   : edit->hasSelectedText() ? edit->selectionStart()
                                             : edit->cursorPosition();
    if (at != cursor_ || date() != shown_ || digits_.size() != kDigits) {
        // The user moved the cursor or the date changed otherwise: start from what is shown.
        digits_ = date().toString(QStringLiteral("ddMMyyyy"));
    }
    int index = digitAt(at);
    if (index >= kDigits || digits_.size() != kDigits) {
        return;
    }
    digits_[index] = QChar('0' + digit);
    ++index;

    const int year =
        std::clamp(digits_.mid(4, 4).toInt(), minimumDate().year(), maximumDate().year());
    const int month = std::clamp(digits_.mid(2, 2).toInt(), 1, 12);
    const int day = std::clamp(digits_.mid(0, 2).toInt(), 1, QDate(year, month, 1).daysInMonth());
    const QDate nearest = std::clamp(QDate(year, month, day), minimumDate(), maximumDate());
    setDate(nearest);
    shown_ = date();
    cursor_ = cursorAt(index);
    edit->deselect();
    edit->setCursorPosition(cursor_);
}

}  // namespace kvq::ui
