#include "ui/gui/DateBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace kvq::ui {

namespace {

constexpr int kDigits = 8;  // ddMMyyyy
constexpr unsigned kAllTyped = (1u << kDigits) - 1;

// Cursor position in "dd.MM.yyyy" to the index of the digit it stands before, and back.
int digitAt(int cursor) {
    return cursor <= 2 ? cursor : cursor <= 5 ? cursor - 1 : cursor - 2;
}
int cursorAt(int digit) {
    return digit <= 1 ? digit : digit <= 3 ? digit + 1 : digit + 2;
}

bool isDot(const QString& text) {
    return text == QStringLiteral(".") || text == QStringLiteral(",") ||
           text == QStringLiteral("/");
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

bool DateBox::isEmpty() const {
    return !specialValueText().isEmpty() && date() == minimumDate();
}

std::optional<QString> DateBox::typedNoDate() const {
    if (digits_.size() != kDigits || (fromEmpty_ && typed_ != kAllTyped)) {
        return std::nullopt;
    }
    const QDate typed(digits_.mid(4, 4).toInt(), digits_.mid(2, 2).toInt(),
                      digits_.mid(0, 2).toInt());
    if (typed.isValid()) {
        return std::nullopt;
    }
    return digits_.mid(0, 2) + QLatin1Char('.') + digits_.mid(2, 2) + QLatin1Char('.') +
           digits_.mid(4, 4);
}

QString DateBox::textFromDateTime(const QDateTime& value) const {
    // The date held stands in for digits that make none; the user sees what was typed.
    if (value.date() == shown_) {
        if (const auto typed = typedNoDate()) {
            return *typed;
        }
    }
    return QDateEdit::textFromDateTime(value);
}

QValidator::State DateBox::validate(QString& input, int& pos) const {
    // The toolkit would take the day back to the month's last: the typed digits stay.
    if (const auto typed = typedNoDate(); typed && input == *typed) {
        return QValidator::Intermediate;
    }
    return QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString& input) const {
    if (const auto typed = typedNoDate(); typed && input == *typed) {
        return;
    }
    QDateEdit::fixup(input);
}

bool DateBox::holdsTypedDate() const {
    if (date() != shown_ || digits_.size() != kDigits) {
        return true;  // nothing typed, or the date was set otherwise since
    }
    if (fromEmpty_ && typed_ != kAllTyped) {
        return false;
    }
    const QDate typed(digits_.mid(4, 4).toInt(), digits_.mid(2, 2).toInt(),
                      digits_.mid(0, 2).toInt());
    return typed.isValid() && typed == date();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (plain && text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0].digitValue());
    } else if (plain && isDot(text)) {
        typeDot();
    } else if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        QLineEdit* edit = lineEdit();
        const bool whole =
            edit->hasSelectedText() && edit->selectedText().size() >= edit->text().trimmed().size();
        if (whole && !specialValueText().isEmpty()) {
            setDate(minimumDate());  // the empty date
        } else if (event->key() == Qt::Key_Backspace) {
            stepBack();
        }
    } else {
        QDateEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool DateBox::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

int DateBox::startTyping() {
    QLineEdit* edit = lineEdit();
    const bool empty = isEmpty();
    const bool going = date() == shown_ && digits_.size() == kDigits;
    // The empty box shows a blank even while the digits typed so far give its date
    // (01.01.1900): its cursor is the one the last key left.
    const int at = empty                     ? (going ? cursor_ : 0)
                   : edit->hasSelectedText() ? edit->selectionStart()
                                             : edit->cursorPosition();
    if (at != cursor_ || !going) {
        // The user moved the cursor or the date changed otherwise: start from what is shown.
        if (!going) {
            fromEmpty_ = empty;
            typed_ = empty ? 0 : kAllTyped;
        }
        digits_ = date().toString(QStringLiteral("ddMMyyyy"));
    }
    return digitAt(at);
}

void DateBox::show(int next) {
    const int year =
        std::clamp(digits_.mid(4, 4).toInt(), minimumDate().year(), maximumDate().year());
    const int month = std::clamp(digits_.mid(2, 2).toInt(), 1, 12);
    const int day = std::clamp(digits_.mid(0, 2).toInt(), 1, QDate(year, month, 1).daysInMonth());
    const QDate nearest = std::clamp(QDate(year, month, day), minimumDate(), maximumDate());
    shown_ = nearest;  // before it is drawn: textFromDateTime draws the typed digits for it
    if (nearest == date()) {
        // The date held stays while the digits change (31 typed over 30.02): it is set again
        // by way of its neighbour, quietly, so that the box draws the digits anew.
        const QSignalBlocker quiet(this);
        setDate(nearest == maximumDate() ? nearest.addDays(-1) : nearest.addDays(1));
        setDate(nearest);
    } else {
        setDate(nearest);
    }
    shown_ = date();
    cursor_ = cursorAt(std::min(next, kDigits));
    QLineEdit* edit = lineEdit();
    edit->deselect();
    edit->setCursorPosition(cursor_);
}

void DateBox::typeDigit(int digit) {
    const int index = startTyping();
    if (index >= kDigits) {
        return;
    }
    digits_[index] = QChar('0' + digit);
    typed_ |= 1u << index;
    show(index + 1);
}

void DateBox::typeDot() {
    const int index = startTyping();
    // Day 0-1, month 2-3, year 4-7: a dot right after a section's first digit makes that digit
    // the whole section; at a section's start (just after a dot) it is taken as typed already.
    if (index != 1 && index != 3) {
        return;
    }
    digits_[index] = digits_[index - 1];
    digits_[index - 1] = QChar('0');
    typed_ |= 3u << (index - 1);
    show(index + 1);
}

void DateBox::stepBack() {
    const int index = startTyping();
    if (index <= 0) {
        return;
    }
    typed_ &= ~(1u << (index - 1));
    cursor_ = cursorAt(index - 1);
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(cursor_);
}

}  // namespace kvq::ui
