/*
 * Builds and runs the modal dialog that picks a filter for the computer list. Two radio buttons
 * choose between cabinet and responsible person, each with a list box filled from the context's
 * reference lists, and only the box of the checked option is enabled. "Установить" records the
 * option with the index of its box and accepts. "Отмена" rejects and leaves no choice, which
 * runFilterWindow then returns.
 */
#include "register/gui/WinFilt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reg {

WinFilt::WinFilt(Context& ctx, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinFilt"));
    setWindowTitle(ui::qs(ctx.CNAMEAPP));
    // A title bar without system buttons, so the dialog is left through its two buttons or through
    // Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::setWindowLook(*this, 400, 190, ui::toColor(ctx.ACLR[1]));

    auto* lbl1 = new QLabel(QStringLiteral("Параметры фильтра"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(ui::lookFont(11));
    lbl1->setGeometry(20, 8, 360, 24);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("rgCabOtl"));
    group->setGeometry(20, 36, 100, 80);
    optCab_ = new QRadioButton(QStringLiteral("Кабинет"), group);
    optOtl_ = new QRadioButton(QStringLiteral("Отв.лицо"), group);
    optCab_->setObjectName(QStringLiteral("optCab"));
    optOtl_->setObjectName(QStringLiteral("optOtl"));
    optCab_->setGeometry(8, 12, 90, 24);
    optOtl_->setGeometry(8, 46, 90, 24);
    auto* buttons = new QButtonGroup(this);
    // The button ids are FilterOption values, so the click handler casts the id straight back to
    // the option.
    buttons->addButton(optCab_, static_cast<int>(FilterOption::Cabinet));
    buttons->addButton(optOtl_, static_cast<int>(FilterOption::Person));
    // Checking a button in code emits no idClicked, so the boxes are enabled for this start
    // further down, once both exist.
    optCab_->setChecked(true);
    connect(buttons, &QButtonGroup::idClicked, this,
            [this](int id) { CHANGECABOTL(static_cast<FilterOption>(id)); });

    cboCab_ = ui::refListBox(ctx.ASPISCAB, this, "cboCab");
    cboOtl_ = ui::refListBox(ctx.ASPISOTL, this, "cboOtl");
    cboCab_->setGeometry(130, 46, 250, 26);
    cboOtl_->setGeometry(130, 80, 250, 26);
    // This call must come only after both boxes are made, because CHANGECABOTL touches both of
    // them.
    CHANGECABOTL(FilterOption::Cabinet);

    const QString buttonStyle = ui::buttonStyle(ctx.ACLR);
    auto* ok = new QPushButton(QStringLiteral("Установить"), this);
    ok->setObjectName(QStringLiteral("ButOk"));
    ok->setGeometry(90, 140, 100, 30);
    ok->setStyleSheet(buttonStyle);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));
    cancel->setGeometry(210, 140, 100, 30);
    cancel->setStyleSheet(buttonStyle);
    connect(ok, &QPushButton::clicked, this, [this] {
        const bool cabinet = optCab_->isChecked();
        choice_ = FilterChoice{cabinet ? FilterOption::Cabinet : FilterOption::Person,
                               cabinet ? cboCab_->currentIndex() : cboOtl_->currentIndex()};
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WinFilt::CHANGECABOTL(FilterOption option) {
    cboCab_->setEnabled(option == FilterOption::Cabinet);
    cboOtl_->setEnabled(option == FilterOption::Person);
}

std::optional<FilterChoice> runFilterWindow(Context& ctx, QWidget* parent) {
    WinFilt w(ctx, parent);
    // The result of exec is not needed, because choice_ is set only by "Установить".
    w.exec();
    return w.choice();
}

}  // namespace kvq::reg
