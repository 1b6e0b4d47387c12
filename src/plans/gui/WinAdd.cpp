/*
 * A modal list of the plan's entries, built from WinCab::entries() in the same order, so row r is
 * entry r. The Mark column shows "+" for entries already placed, and the Id column is hidden. A
 * double click runs SELECTPICT. It refuses marked rows; for any other row it runs the pictogram
 * chooser modally and then closes the list.
 */
#include "plans/gui/WinAdd.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "plans/gui/WinCab.h"
#include "plans/gui/WinSI.h"
#include "reflists/gui/WindowParts.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::plans {

namespace {
// The order must match both the texts array and the widths array below, since both are indexed by
// column.
enum Column { Mark, Name, Inv, Person, Id, ColumnCount };
}

WinAdd::WinAdd(Context& ctx, WinCab& plan) : QDialog(&plan), ctx_(ctx), plan_(plan) {
    setObjectName(QStringLiteral("WinAdd"));
    ui::setUpListWindow(*this, ctx, QStringLiteral("Выбор оборудования"), 650, 400);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);  // resizable

    auto* label = new QLabel(
        QStringLiteral("Список оборудования в кабинете - ") + ui::qs(plan.cabinet().name), this);
    label->setObjectName(QStringLiteral("lblSI"));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(10, 10, 630, 20);

    // One row per entry. SELECTPICT indexes entries() by row number, so rows are never sorted or
    // removed.
    grid_ = new QTableWidget(static_cast<int>(plan.entries().size()), ColumnCount, this);
    ui::plainHeaders(*grid_);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setGeometry(0, 40, 650, 350);
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование"),
                                      QStringLiteral("Инв. №"), QStringLiteral("Отв. лицо"),
                                      QString()});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    // The Id column gets width 0 and is also hidden, so it holds the identifier without showing
    // it.
    const int widths[] = {20, 200, 150, 230, 0};
    for (int c = 0; c < ColumnCount; ++c) {
        grid_->setColumnWidth(c, widths[c]);
    }
    grid_->setColumnHidden(Id, true);
    int row = 0;
    for (const PlanEntry& e : plan.entries()) {
        const QString texts[] = {e.placed() ? QStringLiteral("+") : QString(), ui::qs(e.name),
                                 ui::qs(e.inv), ui::qs(e.person), ui::qs(e.id)};
        for (int c = 0; c < ColumnCount; ++c) {
            grid_->setItem(row, c, new QTableWidgetItem(texts[c]));
        }
        ++row;
    }
    if (grid_->rowCount() > 0) {
        grid_->selectRow(0);
    }
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { SELECTPICT(r); });
}

void WinAdd::SELECTPICT(int row) {
    if (row < 0 || row >= grid_->rowCount()) {
        return;
    }
    const PlanEntry& e = plan_.entries()[static_cast<size_t>(row)];
    // The mark was fixed when the list was built, and "+" means the entry was placed at that time.
    if (grid_->item(row, Mark)->text() == QStringLiteral("+")) {
        ctx_.dialogs->stop(ctx_.CNAMEAPP, e.name + " уже на схеме");
        return;
    }
    {
        // The chooser is scoped so that it is destroyed before the list closes. On "Принять" it
        // has already called SETPICT on the plan.
        WinSI chooser(ctx_, plan_, e.id, this);
        chooser.exec();
    }
    // The list closes whether the chooser was accepted or cancelled.
    accept();
}

}  // namespace kvq::plans
