/*
 * Shows the cabinet picker as a modal dialog over SCAB and turns a double click into a plan: SCAB
 * is moved to the clicked record and COMPCAB is called with the picker's shared state.
 */
#include "plans/gui/CabinetPicker.h"

#include <QLabel>

#include "plans/gui/WinCab.h"
#include "reflists/gui/TableBrowse.h"
#include "reflists/gui/WindowParts.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::plans {

CabinetPicker::CabinetPicker(Context& ctx, PickerState& state) : ctx_(ctx), state_(state) {
    setObjectName(QStringLiteral("WinCabin"));
    ui::setUpListWindow(*this, ctx, QStringLiteral("Расположение оборудования по кабинетам"), 730,
                        600);
    auto* label = new QLabel(QStringLiteral("Выбрать кабинет из списка"), this);
    label->setObjectName(QStringLiteral("lbl2"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(10, 10, 710, 25);
    brw1_ = new reflists::TableBrowse(ctx.db, std::string(kCabinets),
                                      {{QStringLiteral("Наименование"), "NAME_", 150},
                                       {QStringLiteral("Описание кабинета"), "DESCR_", 550}},
                                      this);
    brw1_->setObjectName(QStringLiteral("Brw1"));
    brw1_->setGeometry(0, 40, 730, 520);
    // Record 2 is preselected because record 1 is reserved and opens no plan.
    brw1_->selectRecord(2);
    connect(brw1_, &QAbstractItemView::doubleClicked, this,
            [this] { openPlan(brw1_->selectedRecno()); });
}

void CabinetPicker::openPlan(uint32_t recno) {
    if (!opensPlan(recno)) {
        return;
    }
    // COMPCAB gets no record number, so SCAB must stand on the chosen record first.
    ctx_.db.table(kCabinets).go(recno);
    COMPCAB(ctx_, state_, this);
}

void PLANCABINET(Context& ctx) {
    PickerState state = openPicker(ctx);
    {
        CabinetPicker picker(ctx, state);
        picker.exec();
    }
    closePicker(ctx, state);
}

}  // namespace kvq::plans
