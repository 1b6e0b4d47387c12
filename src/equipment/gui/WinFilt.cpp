/*
 * Builds the device filter dialog. Three radio buttons choose filtering by cabinet, by responsible
 * person or by device type, each with a list beside it, and only the chosen option's list is
 * enabled. Установить stores the option and the current positions of all three lists as the
 * dialog's choice. DEVICEFILT shows the dialog modally and then passes that choice to
 * applyDeviceFilter.
 */
#include "equipment/gui/WinFilt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::equipment {

namespace {

constexpr int kListLeft = 150;
constexpr int kListRight = 380;

// The box's right edge stays at 380, so a box pushed right by a wide radio group gets narrower.
QComboBox* listCombo(const RefList& list, QWidget* parent, const char* name, int left, int top) {
    QComboBox* box = ui::refListBox(list, parent, name);
    box->setGeometry(left, top, kListRight - left, 26);
    return box;
}

}  // namespace

WinFilt::WinFilt(Context& ctx, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinFilt"));
    setWindowTitle(ui::qs(ctx.CNAMEAPP));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::setWindowLook(*this, 410, 220, ui::toColor(ctx.ACLR[1]));

    auto* lbl1 = new QLabel(QStringLiteral("Параметры фильтра"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(ui::lookFont(11));
    lbl1->setGeometry(20, 15, 370, 22);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("rgCabOtl"));
    auto* buttons = new QButtonGroup(this);
    const char* options[][2] = {
        {"optCab", "Кабинет"}, {"optOtl", "Ответств.лицо"}, {"optObT", "Тип оборуд."}};
    // The group is 110 wide, or as wide as its longest caption needs with this desktop's fonts;
    // the lists beside it start after it.
    int widest = 102;
    std::vector<QRadioButton*> radios;
    // Button ids 1 to 3 are cast straight to DeviceFilterOption, so they have to match its values
    // in this order.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(options[i][1]), group);
        b->setObjectName(QString::fromLatin1(options[i][0]));
        widest = std::max(widest, b->sizeHint().width());
        buttons->addButton(b, i + 1);
        // Only the first option starts checked, which matches the CHANGEDEVFILT(Cabinet) call
        // below.
        b->setChecked(i == 0);
        radios.push_back(b);
    }
    group->setGeometry(20, 40, widest + 8, 92);
    for (int i = 0; i < 3; ++i) {
        radios[static_cast<size_t>(i)]->setGeometry(6, 4 + 30 * i, widest, 24);
    }
    // With the default width of 102 the group spans 20 to 129, and 129 + 10 = 139 is below 150, so
    // the lists start at 150. Only a caption needing more than 113 pixels moves them right.
    const int listLeft = std::max(kListLeft, group->geometry().right() + 10);
    connect(buttons, &QButtonGroup::idClicked, this, [this](int id) {
        option_ = static_cast<DeviceFilterOption>(id);
        CHANGEDEVFILT(option_);
    });

    cboCab_ = listCombo(ctx.ASPISCAB, this, "cboCab", listLeft, 40);
    cboOtl_ = listCombo(ctx.ASPISOTL, this, "cboOtl", listLeft, 70);
    cboObT_ = listCombo(ctx.ASPISOBT, this, "cboObT", listLeft, 100);
    CHANGEDEVFILT(DeviceFilterOption::Cabinet);

    const QString buttonStyle = ui::buttonStyle(ctx.ACLR);
    auto* ok = new QPushButton(QStringLiteral("Установить"), this);
    ok->setObjectName(QStringLiteral("ButOk"));
    ok->setGeometry(165, 155, 100, 30);
    ok->setStyleSheet(buttonStyle);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));
    cancel->setGeometry(270, 155, 100, 30);
    cancel->setStyleSheet(buttonStyle);
    connect(ok, &QPushButton::clicked, this, [this] {
        // All three positions are taken, including those of the disabled lists.
        choice_ = DeviceFilterChoice{option_, cboCab_->currentIndex(), cboOtl_->currentIndex(),
                                     cboObT_->currentIndex()};
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WinFilt::CHANGEDEVFILT(DeviceFilterOption option) {
    // For each option exactly one of the three lists is enabled.
    cboCab_->setEnabled(option == DeviceFilterOption::Cabinet);
    cboOtl_->setEnabled(option == DeviceFilterOption::Person);
    cboObT_->setEnabled(option == DeviceFilterOption::Type);
}

void DEVICEFILT(Context& ctx, QWidget* parent) {
    WinFilt w(ctx, parent);
    ui::centreOnScreen(w);
    w.exec();
    // applyDeviceFilter runs after exec returns, whichever button closed the dialog.
    applyDeviceFilter(ctx, w.choice());
}

}  // namespace kvq::equipment
