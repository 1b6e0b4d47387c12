/*
 * Builds the modal device form from a DeviceForm prepared for adding or editing, and shows its
 * choices and texts. The form is filled in the constructor's initializer, before any widget
 * exists, so every widget starts from its values. Choosing a type derives new model choices
 * through CHANGEOBT. save copies every widget back into the form and gives it to DEVICESAVE; the
 * dialog closes as accepted only when that succeeds, and DEVICEEDIT reports this to its caller.
 */
#include "equipment/gui/WinDEdit.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "ui/gui/MaskOverwrite.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::equipment {

namespace {

// Captions run from 20 to 166 and inputs from 170 to 470. Rows are 26 high and 30 apart, so the
// ninth row starts at 260 and ends at 286, above the buttons at 300.
constexpr int kLabelLeft = 20;
constexpr int kInputLeft = 170;
constexpr int kInputRight = 470;
constexpr int kRowHeight = 26;

// An empty choice list leaves the box with no current item (-1) instead of the stored index.
void fill(QComboBox& box, const reflists::CodeChoice& choice) {
    box.clear();
    for (const std::string& t : choice.texts) {
        box.addItem(ui::qs(t));
    }
    box.setCurrentIndex(choice.texts.empty() ? -1 : choice.index);
}

}  // namespace

WinDEdit::WinDEdit(Context& ctx, EditMode mode, QWidget* parent)
    : QDialog(parent), ctx_(ctx), form_(prepareDeviceForm(ctx, mode)) {
    setObjectName(QStringLiteral("WinDEdit"));
    setWindowTitle(ui::qs(form_.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    ui::setWindowLook(*this, 500, 370, ui::toColor(ctx.ACLR[1]));

    int top = 20;
    std::vector<QLabel*> captions;
    auto row = [&](const char* labelName, const char* text, QWidget* input, const char* name) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setGeometry(kLabelLeft, top, kInputLeft - kLabelLeft - 4, kRowHeight);
        ui::fitToWidth(*l);
        captions.push_back(l);
        input->setObjectName(QString::fromLatin1(name));
        input->setGeometry(kInputLeft, top, kInputRight - kInputLeft, kRowHeight);
        top += 30;
    };
    auto combo = [this] {
        auto* c = new QComboBox(this);
        c->setEditable(false);
        return c;
    };
    auto line = [this](const std::string& value) {
        auto* e = new QLineEdit(ui::qs(value), this);
        // A long value is shown from its start, not scrolled to its end.
        e->setCursorPosition(0);
        return e;
    };
    cboTO_ = combo();
    row("lblTO", "Тип оборудования", cboTO_, "cboTO");
    cboMO_ = combo();
    row("lblMO", "Модель", cboMO_, "cboMO");
    txtPost_ = line(form_.post);
    row("lblPost", "Поставщик", txtPost_, "txtPost");
    txtDATE_ = new QLineEdit(this);
    // The mask is set before the text, so the stored date is laid into the two-two-four digit
    // layout.
    txtDATE_->setInputMask(QStringLiteral("99.99.9999"));
    ui::MaskOverwrite::install(txtDATE_);
    txtDATE_->setText(ui::qs(form_.date));
    row("lblDate", "Дата установки", txtDATE_, "txtDATE");
    txtIN_ = line(form_.inv);
    row("lblIN", "Инвент. номер", txtIN_, "txtIN");
    cboCab_ = combo();
    row("lblCab", "Кабинет", cboCab_, "cboCab");
    cboOtl_ = combo();
    row("lblOtl", "Ответств. лицо", cboOtl_, "cboOtl");
    cboCO_ = combo();
    row("lblCO", "В составе компьютера", cboCO_, "cboCO");
    txtComnt_ = line(form_.comment);
    row("lblComnt", "Примечание", txtComnt_, "txtComnt");
    // A caption that needs a smaller font to fit takes the others with it: the column keeps one
    // size.
    int points = font().pointSize();
    // The search starts from the dialog's own point size, so no caption ends up larger than the
    // dialog font.
    for (QLabel* l : captions) {
        points = std::min(points, l->font().pointSize());
    }
    for (QLabel* l : captions) {
        l->setFont(ui::lookFont(points));
    }

    // The boxes are filled only after every widget exists; fill also sets each box's current item
    // from the form.
    fill(*cboTO_, form_.type);
    fill(*cboMO_, form_.model);
    fill(*cboCab_, form_.cabinet);
    fill(*cboOtl_, form_.person);
    fill(*cboCO_, form_.computer);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in fill, so
    // filling the boxes does not redo the model list.
    connect(cboTO_, &QComboBox::activated, this, &WinDEdit::typeChosen);

    const QString buttonStyle = ui::buttonStyle(ctx.ACLR);
    auto* ok = new QPushButton(QStringLiteral("Сохранить"), this);
    ok->setObjectName(QStringLiteral("ButOk"));
    ok->setGeometry(250, 300, 100, 30);
    ok->setStyleSheet(buttonStyle);
    // Neither button is auto-default, so Enter in a field does not press Сохранить.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));
    cancel->setGeometry(360, 300, 100, 30);
    cancel->setStyleSheet(buttonStyle);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &WinDEdit::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* order[] = {cboTO_,  cboMO_, txtPost_,  txtDATE_, txtIN_, cboCab_,
                        cboOtl_, cboCO_, txtComnt_, ok,       cancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    cboTO_->setFocus();
}

void WinDEdit::typeChosen(int position) {
    // The type index is stored in the form before the form is given to CHANGEOBT, and the model
    // box is refilled from the choice CHANGEOBT returns.
    form_.type.index = position;
    form_.model = CHANGEOBT(ctx_, form_, position);
    fill(*cboMO_, form_.model);
}

void WinDEdit::save() {
    // Every widget is copied back, combo indices included (-1 for an empty box), because
    // DEVICESAVE is given the form and not the widgets.
    form_.type.index = cboTO_->currentIndex();
    form_.model.index = cboMO_->currentIndex();
    form_.cabinet.index = cboCab_->currentIndex();
    form_.person.index = cboOtl_->currentIndex();
    form_.computer.index = cboCO_->currentIndex();
    form_.post = txtPost_->text().toStdString();
    form_.date = txtDATE_->text().toStdString();
    form_.inv = txtIN_->text().toStdString();
    form_.comment = txtComnt_->text().toStdString();
    // When DEVICESAVE refuses, the dialog stays open with what was entered.
    if (DEVICESAVE(ctx_, form_)) {
        accept();
    }
}

bool DEVICEEDIT(Context& ctx, EditMode mode, QWidget* parent) {
    WinDEdit form(ctx, mode, parent);
    ui::centreOnScreen(form);
    // Gives true only when save accepted the dialog; Отмена gives false.
    return form.exec() == QDialog::Accepted;
}

}  // namespace kvq::equipment
