/*
 * Builds a record-input dialog from an InputRecordRequest. Each request row, up to 99, gets a
 * label and a control chosen by the row's value type and format, placed top to bottom at a running
 * y position scaled by the request's factor. buildRow dispatches to per-kind builders that fill a
 * Row (kind and control) and a Slot (placement, label size and step to the next row). On OK,
 * INPUTRECOK refuses malformed dates, gathers the values through collect and runs the shared input
 * checks, accepting only when all pass. run shows the dialog modally and returns the values, or
 * nothing when the dialog is not accepted.
 */
#include "ui/gui/WinInPut.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>

#include "platform/text/TextUtil.h"
#include "ui/InputChecks.h"
#include "ui/gui/MaskOverwrite.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

namespace {

// Each kind other than None and Heading fixes the control type that collect casts the row's
// control to when reading it back.
enum class Kind {
    None,       // a combination without a control: the initial value is returned
    Heading,    // empty value
    Check,      // logical
    DateBox,    // date
    Choice,     // number with choices
    Number,     // number with a mask
    Text,       // one-line text box (with or without mask)
    Password,   // text with "*"
    Time,       // text with ":"
    Multi,      // multi-line text
    ActionBox,  // text with a button
};

// A masked date box's date: the empty date when no digit is typed, nothing when the digits
// make no date.
std::optional<dbf::Date> typedDate(const QWidget* box) {
    // The box is a date row's QLineEdit; any digit at all counts as a typed date, while text
    // holding only the mask's separators gives the empty date.
    const QString t = static_cast<const QLineEdit*>(box)->text();
    if (!t.contains(QRegularExpression(QStringLiteral("\\d")))) {
        return dbf::Date{};
    }
    // fromText returns nothing for digits that form no date, and INPUTRECOK refuses such a box.
    return dbf::Date::fromText(t.toStdString());
}

int choiceLength(const std::vector<std::string>& choices) {
    // Only the first choice's character count decides label width and placement; an empty list
    // counts as 0.
    return choices.empty() ? 0 : static_cast<int>(text::charLength(choices.front()));
}

// Qt date/time formats from a Windows time format: "tt" is the AM/PM marker.
QString timeFormat(const std::string& format) {
    QString f = qs(format);
    // Only "tt" is rewritten, and other letters pass to Qt unchanged, e.g. "hh:mm tt" becomes
    // "hh:mm AP".
    f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return f;
}

struct NumberMask {
    int digits = 0;
    int decimals = 0;
};

// Counts '9' and '#' before and after the first '.', ignoring other characters, e.g. "999.99"
// gives 3 digits and 2 decimals; a mask with no such character gives 10 digits and no decimals.
NumberMask numberMask(const std::string& mask) {
    NumberMask m;
    bool afterPoint = false;
    for (char c : mask) {
        if (c == '.')
            afterPoint = true;
        else if (c == '9' || c == '#')
            (afterPoint ? m.decimals : m.digits)++;
    }
    if (m.digits == 0 && m.decimals == 0)
        m.digits = 10;
    return m;
}

}  // namespace

// Turns a picture template into a QLineEdit input mask. A leading "@" part up to the first blank
// is dropped, and with no blank nothing is left. '9' and '#' become an optional digit '#', 'A'
// becomes 'a', 'N' becomes 'n', 'X' and 'L' become 'x', and '!' becomes ">x!", one upper-cased
// character with case conversion then switched off. Any other character that is special in a Qt
// mask is escaped so that it shows as a literal, e.g. "99-AA" gives "##-aa".
QString pictureToMask(const QString& picture) {
    QString templ = picture;
    if (templ.startsWith('@')) {
        const int blank = templ.indexOf(' ');
        templ = blank < 0 ? QString() : templ.mid(blank + 1);
    }
    static const QString special = QStringLiteral("AaNnXx90DdHhBb#><!\\[]{};");
    QString mask;
    for (QChar c : templ) {
        switch (c.unicode()) {
            case '9':
            case '#':
                mask += '#';
                break;
            case 'A':
                mask += 'a';
                break;
            case 'N':
                mask += 'n';
                break;
            case 'X':
            case 'L':
                mask += 'x';
                break;
            case '!':
                mask += QStringLiteral(">x!");
                break;
            default:
                if (special.contains(c))
                    mask += '\\';
                mask += c;
        }
    }
    return mask;
}

// One row's state as collect needs it: the kind, the control (a child widget of the dialog) and
// the extra data used to read the control back.
struct WinInPut::Row {
    Row() = default;
    Row(Kind k, QWidget* c) : kind(k), control(c) {}
    Kind kind = Kind::None;
    QWidget* control = nullptr;
    int maxChars = 0;    // multi-line boxes above 200
    QString timeFormat;  // time pickers
    NumberMask number;   // numeric boxes
};

WinInPut::WinInPut(const InputRecordRequest& request, const Aclr& aclr, Dialogs& dialogs,
                   QWidget* parent)
    : QDialog(parent),
      request_(request),
      aclr_(aclr),
      dialogs_(dialogs),
      factor_(request.factor > 0 ? request.factor : 1.0),
      width_(static_cast<int>(std::lround(330 * factor_))) {
    setObjectName(QStringLiteral("WinInPut"));
    setFont(lookFont(11));
    // Style 0 gives a native caption. Any other style gives a frameless window whose title LBLBOX
    // draws, so the rows start lower, at 45 instead of 15.
    const bool captioned = request.style == 0;
    const QString title = qs(request.title);
    if (captioned) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowTitle(QStringLiteral("   ") + title);
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setWindowTitle(title);
    }
    setStyleSheet(
        QStringLiteral("QDialog#WinInPut { background-color: %1; }").arg(toColor(aclr_[1]).name()));

    int row = captioned ? 15 : 45;
    // Rows past the 99th get no control; collect returns their initial values unchanged.
    rows_.resize(std::min<std::size_t>(request.rows.size(), 99));
    // buildRow advances row by each row's step, so after the loop row is the y just below the last
    // row.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        buildRow(i, row);

    // The height leaves room for the buttons at row + 15, with more added when the window is
    // captioned.
    const int height = row + (captioned ? 85 : 55);
    setFixedSize(width_, height);

    const QString btnStyle = buttonStyle(aclr_);
    auto addButton = [&](const char* name, const std::string& caption, int x) {
        auto* b = new QPushButton(qs(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, row + 15, 110, 30);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setStyleSheet(btnStyle);
        return b;
    };
    // OK goes through INPUTRECOK, which may refuse and keep the dialog open; Cancel rejects at
    // once, so run returns nothing.
    connect(addButton("But1", request.okCaption, width_ - 240), &QPushButton::clicked, this,
            &WinInPut::INPUTRECOK);
    connect(addButton("But2", request.cancelCaption, width_ - 125), &QPushButton::clicked, this,
            &QDialog::reject);

    if (!captioned) {
        const QColor frame = toColor(aclr_[2]);
        LBLBOX(*this, QStringLiteral("lblW"), 0, 0, height - 2, width_ - 2, 2, {frame, frame},
               title);
    }
    // Focus goes to the first row only when it has a control; heading and marker rows have none.
    if (!rows_.empty() && rows_[0].control)
        rows_[0].control->setFocus();
}

WinInPut::~WinInPut() = default;

// Where a row's control and label go and how far the next row starts below.
struct WinInPut::Slot {
    QRect place;
    int labelWidth = 0;
    int labelHeight = 30;
    int step = 30;
};

// Rounds to the nearest pixel, e.g. 130 at factor 1.5 gives 195.
int WinInPut::scaled(double v) const {
    return static_cast<int>(std::lround(v * factor_));
}

// beside, narrow and below are the three control placements: next to the label, a short box at the
// right, or full width on the line under the label, 20 pixels down.
QRect WinInPut::beside(int row) const {
    return QRect(scaled(130), row, scaled(180), 25);
}

QRect WinInPut::narrow(int row) const {
    return QRect(scaled(210), row, scaled(100), 25);
}

QRect WinInPut::below(int row) const {
    return QRect(scaled(20), row + 20, scaled(290), 25);
}

QLineEdit* WinInPut::lineEdit(const std::string& initial) {
    auto* e = new QLineEdit(this);
    e->setText(qs(initial));
    return e;
}

void WinInPut::buildRow(std::size_t i, int& row) {
    const InputRow& in = request_.rows[i];
    Row& r = rows_[i];
    // Control names carry a two-digit 1-based index (Control_01); label names carry an unpadded
    // one (Label_1).
    const QString name = QStringLiteral("Control_%1").arg(i + 1, 2, 10, QChar('0'));
    const QString labelName = QStringLiteral("Label_%1").arg(i + 1);

    // A row with no value is a heading and gets no control.
    if (std::holds_alternative<std::monostate>(in.value)) {
        buildHeading(in, name, labelName, r, row);
        return;
    }

    const int* number = std::get_if<int>(&in.format);
    const auto* choices = std::get_if<std::vector<std::string>>(&in.format);
    Slot slot;
    slot.labelWidth = scaled(110);
    // Long numeric formats or long choices widen the label to 200 scaled pixels; the row builders
    // may still override this width.
    if ((number && *number > 50) || (choices && choiceLength(*choices) > 25))
        slot.labelWidth = scaled(200);

    auto* label = new QLabel(qs(in.label), this);
    label->setObjectName(labelName);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("background-color: %1;").arg(toColor(aclr_[1]).name()));

    // The value's type picks the builder, and the format then picks the control inside it; a
    // combination that no builder handles leaves the control null.
    if (const bool* logical = std::get_if<bool>(&in.value)) {
        buildCheckRow(*logical, r, slot, row);
    } else if (const dbf::Date* date = std::get_if<dbf::Date>(&in.value)) {
        buildDateRow(*date, name, r, slot, row);
    } else if (const double* num = std::get_if<double>(&in.value)) {
        buildNumberRow(in, *num, r, slot, row);
    } else if (const auto* str = std::get_if<std::string>(&in.value)) {
        buildTextRow(i, *str, name, r, slot, row);
    }

    // The label is placed after the builder runs, because builders change the slot's label size.
    label->setGeometry(20, row, slot.labelWidth, slot.labelHeight);
    if (r.control) {
        r.control->setObjectName(name);
        r.control->setGeometry(slot.place);
    } else {
        // No control for this combination: the row keeps its initial value.
        auto* marker = new QLabel(this);
        // The hidden 1x1 label keeps a widget with the control name for this row, as heading rows
        // have.
        marker->setObjectName(name);
        marker->setGeometry(0, 0, 1, 1);
        marker->hide();
        r.kind = Kind::None;
    }
    row += slot.step;
}

void WinInPut::buildHeading(const InputRow& in, const QString& name, const QString& labelName,
                            Row& r, int& row) {
    // Headings advance 25 pixels and, like rows without a control, get a hidden marker that
    // carries the control name.
    auto* heading = new QLabel(qs(in.label), this);
    heading->setObjectName(labelName);
    heading->setTextFormat(Qt::PlainText);
    heading->setGeometry(10, row, width_ - 20, 20);
    heading->setFont(lookFont(12));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("background: transparent; color: %1;").arg(toColor(aclr_[2]).name()));
    auto* marker = new QLabel(this);
    marker->setObjectName(name);
    marker->setGeometry(0, 0, 1, 1);
    marker->hide();
    r.kind = Kind::Heading;
    row += 25;
}

void WinInPut::buildCheckRow(bool value, Row& r, Slot& slot, int row) {
    auto* box = new QCheckBox(this);
    box->setChecked(value);
    // The box sits near the right edge, and the label width is a fixed 250 pixels that the factor
    // does not scale.
    slot.place = QRect(scaled(295), row + 5, 20, 20);
    slot.labelWidth = 250;
    r = Row(Kind::Check, box);
}

void WinInPut::buildDateRow(const dbf::Date& date, const QString& name, Row& r, Slot& slot,
                            int row) {
    auto* box = new QLineEdit(this);
    // The mask admits digits only, in day.month.year order; an empty date leaves the mask blank.
    box->setInputMask(QStringLiteral("00.00.0000"));
    MaskOverwrite::install(box);
    box->setText(date.empty() ? QString() : qs(date.toText()));
    // The extra width grows with the factor, e.g. factor 1.5 adds 10 pixels to the box width and
    // to the button's x.
    const int wider = static_cast<int>(std::lround((factor_ - 1) * 20));
    slot.place = QRect(scaled(210), row, scaled(80) + wider, 25);
    slot.labelWidth = scaled(190);
    auto* pick = new QToolButton(this);
    pick->setObjectName(name + "D");
    pick->setText(QStringLiteral("\u25BE"));
    pick->setGeometry(scaled(290) + wider, row, 20, 25);
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(name + "Calendar");
    calendar->setWindowFlags(Qt::Popup);
    calendar->hide();
    connect(pick, &QToolButton::clicked, this, [pick, calendar, box] {
        // The calendar preselects the typed date only when the text makes a non-empty date;
        // otherwise it keeps its last selection.
        if (auto d = dbf::Date::fromText(box->text().toStdString()); d && !d->empty()) {
            calendar->setSelectedDate(QDate(d->year, d->month, d->day));
        }
        // Opens under the button with its right edge aligned to the button's.
        calendar->move(pick->mapToGlobal(
            QPoint(pick->width() - calendar->sizeHint().width(), pick->height())));
        calendar->show();
    });
    connect(calendar, &QCalendarWidget::clicked, this, [calendar, box](QDate d) {
        // The picked day is written in the mask's order; the popup then hides and focus returns to
        // the box with the cursor at the start.
        box->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
        calendar->hide();
        box->setFocus();
        box->setCursorPosition(0);
    });
    r = Row(Kind::DateBox, box);
}

void WinInPut::buildNumberRow(const InputRow& in, double value, Row& r, Slot& slot, int row) {
    const auto* mask = std::get_if<std::string>(&in.format);
    const auto* choices = std::get_if<std::vector<std::string>>(&in.format);
    if (choices) {
        auto* combo = new QComboBox(this);
        for (const auto& c : *choices)
            combo->addItem(qs(c));
        combo->setMaxVisibleItems(25);
        // The stored number is a 1-based choice index, e.g. 3.0 selects the third item; 0,
        // negative values or values past the end select nothing (-1).
        const int index = static_cast<int>(std::lround(value)) - 1;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        // Choices of 25 characters or more go full width under the label with a 50-pixel step.
        if (choiceLength(*choices) >= 25) {
            slot.place = below(row);
            slot.labelHeight = 20;
            slot.step = 50;
        } else {
            slot.place = beside(row);
        }
        r = Row(Kind::Choice, combo);
    } else if (mask) {
        Row nr = Row(Kind::Number, nullptr);
        nr.number = numberMask(*mask);
        auto* box = new QLineEdit(this);
        // Allows an optional minus, up to digits integer digits and up to decimals fraction
        // digits, e.g. "999.99" gives -?\d{0,3}(\.\d{0,2})?; an empty box also matches.
        const QString pattern = nr.number.decimals > 0
                                    ? QStringLiteral("-?\\d{0,%1}(\\.\\d{0,%2})?")
                                          .arg(nr.number.digits)
                                          .arg(nr.number.decimals)
                                    : QStringLiteral("-?\\d{0,%1}").arg(nr.number.digits);
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
        // Shows exactly decimals fraction digits, e.g. 2.5 with 2 decimals shows "2.50".
        box->setText(QString::number(value, 'f', nr.number.decimals));
        box->setAlignment(Qt::AlignRight);
        slot.place = narrow(row);
        slot.labelWidth = scaled(190);
        nr.control = box;
        r = nr;
    }
}

void WinInPut::buildTextRow(std::size_t i, const std::string& value, const QString& name, Row& r,
                            Slot& slot, int row) {
    const InputRow& in = request_.rows[i];
    const int* number = std::get_if<int>(&in.format);
    const auto* mask = std::get_if<std::string>(&in.format);
    // An int format is a length class: 0 gives a narrow box, 1 to 50 a box beside the label, 51 to
    // 100 a full-width box below it and above 100 a multi-line box; a negative value falls through
    // and gets no control.
    if (number && *number == 0) {
        r = Row(Kind::Text, lineEdit(value));
        slot.place = narrow(row);
        slot.labelWidth = scaled(190);
    } else if (number && *number >= 1 && *number <= 50) {
        r = Row(Kind::Text, lineEdit(value));
        slot.place = beside(row);
    } else if (number && *number >= 51 && *number <= 100) {
        r = Row(Kind::Text, lineEdit(value));
        slot.place = below(row);
        slot.labelWidth = scaled(290);
        slot.labelHeight = 20;
        slot.step = 50;
    } else if (number && *number > 100) {
        buildMultiLineRow(value, *number, r, slot, row);
    } else if (mask && mask->find('*') != std::string::npos) {
        auto* box = lineEdit(value);
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(255);
        slot.place = beside(row);
        r = Row(Kind::Password, box);
    } else if (mask && mask->find(':') != std::string::npos) {
        auto* box = new QTimeEdit(this);
        const QString format = timeFormat(*mask);
        box->setDisplayFormat(format);
        // The value is parsed with the same format it is shown in, and collect writes it back in
        // that format; text that does not parse becomes 00:00.
        const QTime t = QTime::fromString(qs(text::trim(value)), format);
        box->setTime(t.isValid() ? t : QTime(0, 0));
        slot.place = narrow(row);
        slot.labelWidth = scaled(190);
        r = Row(Kind::Time, box);
        r.timeFormat = format;
    } else if (mask) {
        // The mask is set on an empty box and the value afterwards, so the text goes in through
        // the mask.
        auto* box = lineEdit({});
        box->setInputMask(pictureToMask(qs(*mask)));
        box->setText(qs(value));
        slot.place = beside(row);
        r = Row(Kind::Text, box);
    } else if (std::holds_alternative<InputAction>(in.format)) {
        buildActionRow(i, value, name, r, slot, row);
    }
}

// Up to 200 characters: a 40-pixel unwrapped box with a horizontal scroll bar and no length limit.
// Above 200: a 90-pixel wrapped box without scroll bars whose text is cut to maxChars.
void WinInPut::buildMultiLineRow(const std::string& value, int maxChars, Row& r, Slot& slot,
                                 int row) {
    auto* box = new QPlainTextEdit(this);
    box->setPlainText(qs(value));
    slot.labelWidth = scaled(290);
    slot.labelHeight = 20;
    const QRect under = below(row);
    if (maxChars <= 200) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        slot.place = QRect(under.x(), under.y(), under.width(), 40);
        slot.step = 70;
        r = Row(Kind::Multi, box);
        return;
    }
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    slot.place = QRect(under.x(), under.y(), under.width(), 90);
    slot.step = 120;
    r = Row(Kind::Multi, box);
    r.maxChars = maxChars;
    // Cuts text that grows past maxChars, e.g. after a paste; the blocker keeps the reset from
    // re-entering this handler, and the cursor moves to the end.
    connect(box, &QPlainTextEdit::textChanged, box, [box, maxChars] {
        const QString t = box->toPlainText();
        if (t.size() <= maxChars)
            return;
        QSignalBlocker block(box);
        box->setPlainText(t.left(maxChars));
        box->moveCursor(QTextCursor::End);
    });
    // The initial value is cut here too, since setPlainText ran before the handler was connected.
    if (box->toPlainText().size() > maxChars)
        box->setPlainText(box->toPlainText().left(maxChars));
}

void WinInPut::buildActionRow(std::size_t i, const std::string& value, const QString& name, Row& r,
                              Slot& slot, int row) {
    auto* box = lineEdit(value);
    auto* button = new QToolButton(this);
    button->setObjectName(name + "B");
    button->setText(QStringLiteral("..."));
    const QRect under = below(row);
    // The box is 25 pixels narrower than a full-width row, leaving room for the "..." button at
    // its right.
    slot.place = QRect(under.x(), under.y(), under.width() - 25, 25);
    button->setGeometry(under.right() - 24, under.y(), 25, 25);
    slot.step = 50;
    // The action is looked up from the request by row index at click time; a missing run function
    // does nothing, and a run that returns nothing leaves the text unchanged.
    connect(button, &QToolButton::clicked, this, [this, i, box] {
        const auto* a = std::get_if<InputAction>(&request_.rows[i].format);
        if (!a || !a->run)
            return;
        if (auto v = a->run())
            box->setText(qs(*v));
    });
    r = Row(Kind::ActionBox, box);
}

// Returns one value per request row, in request order, typed by the row's kind: bool, Date, double
// or string; headings give an empty string.
std::vector<InputValue> WinInPut::collect() const {
    std::vector<InputValue> values;
    values.reserve(request_.rows.size());
    for (std::size_t i = 0; i < request_.rows.size(); ++i) {
        if (i >= rows_.size()) {
            values.push_back(request_.rows[i].value);
            continue;
        }
        const Row& r = rows_[i];
        switch (r.kind) {
            case Kind::Heading:
                values.emplace_back(std::string());
                break;
            case Kind::Check:
                values.emplace_back(static_cast<QCheckBox*>(r.control)->isChecked());
                break;
            case Kind::DateBox:
                // INPUTRECOK refuses invalid dates before calling collect, so value_or is only a
                // fallback.
                values.emplace_back(typedDate(r.control).value_or(dbf::Date{}));
                break;
            case Kind::Choice:
                // Converts back to the 1-based index, so no selection gives 0.
                values.emplace_back(
                    static_cast<double>(static_cast<QComboBox*>(r.control)->currentIndex() + 1));
                break;
            case Kind::Number:
                values.emplace_back(static_cast<QLineEdit*>(r.control)->text().toDouble());
                break;
            case Kind::Text:
            case Kind::Password:
            case Kind::ActionBox:
                values.emplace_back(static_cast<QLineEdit*>(r.control)->text().toStdString());
                break;
            case Kind::Time:
                values.emplace_back(static_cast<QTimeEdit*>(r.control)
                                        ->time()
                                        .toString(r.timeFormat)
                                        .toStdString());
                break;
            case Kind::Multi:
                values.emplace_back(
                    static_cast<QPlainTextEdit*>(r.control)->toPlainText().toStdString());
                break;
            case Kind::None:
                values.push_back(request_.rows[i].value);
                break;
        }
    }
    return values;
}

// The dialog stays open after any refusal; only a full pass stores result_ and accepts.
void WinInPut::INPUTRECOK() {
    // Digits that make no date are refused here, never taken for the empty date.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].kind == Kind::DateBox && !typedDate(rows_[i].control)) {
            // After the stop box, the dialog is activated again and focus goes to the refused box.
            dialogs_.stop(request_.title, badDateText(request_.rows[i].label));
            activateWindow();
            rows_[i].control->setFocus();
            return;
        }
    }
    std::vector<InputValue> values = collect();
    // runInputChecks yields the index of a refused row, if any; the index is range-checked and the
    // control checked for null before focusing, since it may point past the built rows or at a row
    // without a control.
    if (const auto refused = runInputChecks(request_, values, dialogs_)) {
        if (*refused < rows_.size() && rows_[*refused].control) {
            activateWindow();
            rows_[*refused].control->setFocus();
        }
        return;
    }
    result_ = std::move(values);
    accept();
}

InputRecordResult WinInPut::run() {
    // Cleared so that a rerun cannot return values left from an earlier accept.
    result_.reset();
    centreOnScreen(*this);
    // Any result other than Accepted, such as Cancel or closing the window, gives nothing.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return result_;
}

}  // namespace kvq::ui
