/*
 * Builds a modal form with one label and one control per field in a grid, choosing the kind of
 * control by the type the field's value holds, and reads the controls back in the same order.
 * controls_ keeps one entry per field, so index i pairs a control with request_.fields[i]. accept
 * uses this pairing to name the field whose date it refuses, and run uses it to turn each
 * control's state back into the field's type. The request is held by reference and must outlive
 * the form.
 */
#include "ui/gui/InputForm.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/InputChecks.h"
#include "ui/gui/DateBox.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

namespace {

// The date picker shows its minimum as a blank: the empty date.
const QDate kEmptyDate(1900, 1, 1);

}  // namespace

InputForm::InputForm(const FormRequest& request, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), request_(request), dialogs_(dialogs) {
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(qs(request.title));
    // Title bar and close box only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout;
    int n = 0;
    for (const FormField& field : request.fields) {
        ++n;
        auto* label = new QLabel(qs(field.label), this);
        label->setObjectName(QStringLiteral("Label_%1").arg(n));
        label->setTextFormat(Qt::PlainText);
        // At least the asked width, wider when the desktop's font needs it for the text.
        // The text on one line up to half a screen wide (wrapped beyond), the asked width at least.
        constexpr int kWidestLine = 500;
        // Example: an asked width of 120 and text 300 pixels wide give 302; text 800 pixels wide
        // gives 500 and wraps onto more lines.
        label->setMinimumWidth(std::max(
            {1, request.labelWidth,
             std::min(kWidestLine, label->fontMetrics().horizontalAdvance(label->text()) + 2)}));
        label->setWordWrap(true);
        QWidget* control = nullptr;
        if (const auto* t = std::get_if<std::string>(&field.value)) {
            auto* e = new QLineEdit(qs(*t), this);
            control = e;
        } else if (const auto* d = std::get_if<dbf::Date>(&field.value)) {
            auto* e = new DateBox(this);
            e->setCalendarPopup(true);
            e->setMinimumDate(kEmptyDate);
            e->setSpecialValueText(QStringLiteral(" "));
            // The empty date is stored as the minimum, which the special value text shows as a
            // blank; run maps it back to the empty date.
            e->setDate(d->empty() ? kEmptyDate : QDate(d->year, d->month, d->day));
            control = e;
        } else if (const auto* c = std::get_if<FormChoice>(&field.value)) {
            auto* e = new QComboBox(this);
            for (const auto& s : c->texts)
                e->addItem(qs(s));
            // Choices are 1-based in the request; an index outside the list leaves nothing
            // selected.
            const int index = c->index - 1;
            e->setCurrentIndex(index >= 0 && index < e->count() ? index : -1);
            control = e;
        } else if (const auto* b = std::get_if<bool>(&field.value)) {
            auto* e = new QCheckBox(this);
            e->setChecked(*b);
            control = e;
        }
        // Names run Control_01, Control_02 and so on: two digits with a leading zero.
        control->setObjectName(QStringLiteral("Control_%1").arg(n, 2, 10, QChar('0')));
        control->setFixedWidth(std::max(1, request.inputWidth));
        grid->addWidget(label, n - 1, 0);
        grid->addWidget(control, n - 1, 1);
        controls_.push_back(control);
    }
    auto* ok = new QPushButton(qs(request.okCaption), this);
    ok->setObjectName(QStringLiteral("But1"));
    // With auto-default off, no button becomes the default by taking the focus, so Enter in a
    // field does not accept the form by itself.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(qs(request.cancelCaption), this);
    cancel->setObjectName(QStringLiteral("But2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // The dialog takes the size its layouts ask for and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (!controls_.empty())
        controls_.front()->setFocus();
}

void InputForm::accept() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        auto* box = dynamic_cast<DateBox*>(controls_[i]);
        // A date box whose typed digits do not form a date refuses the whole form: the message
        // names that field, the focus goes back to it and the dialog stays open.
        if (box != nullptr && !box->holdsTypedDate()) {
            dialogs_.stop(request_.title, badDateText(request_.fields[i].label));
            box->setFocus();
            return;
        }
    }
    QDialog::accept();
}

FormResult InputForm::run() {
    adjustSize();
    centreOnScreen(*this);
    // The second button, the close box or Escape give no values.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<FormValue> values;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const FormValue& initial = request_.fields[i].value;
        QWidget* c = controls_[i];
        // Each control is cast by the type of its field's initial value, the same choice the
        // constructor made when it created the control.
        if (std::holds_alternative<std::string>(initial)) {
            values.emplace_back(static_cast<QLineEdit*>(c)->text().toStdString());
        } else if (std::holds_alternative<dbf::Date>(initial)) {
            const QDate d = static_cast<QDateEdit*>(c)->date();
            values.emplace_back(d == kEmptyDate ? dbf::Date{}
                                                : dbf::Date{d.year(), d.month(), d.day()});
        } else if (const auto* ch = std::get_if<FormChoice>(&initial)) {
            FormChoice out = *ch;
            // No selection (-1) comes back as index 0.
            out.index = static_cast<QComboBox*>(c)->currentIndex() + 1;
            values.emplace_back(std::move(out));
        } else {
            values.emplace_back(static_cast<QCheckBox*>(c)->isChecked());
        }
    }
    return values;
}

}  // namespace kvq::ui
