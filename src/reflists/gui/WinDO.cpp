/*
 * Two-list dialog: equipment types from DOPT in a TableBrowse on the left, and the models of the
 * selected type in a QTableWidget on the right. The right list is fed from models_ (a ModelsList).
 * A type selection emits recordChanged, DOPTCHANGE reloads models_ through the type logic, and
 * showModels redraws Grid2. Grid2's own selection is copied back into models_.selected by
 * takeModelSelection. NGRID and the caption colours follow whichever list last received the focus
 * or a right click. Type actions refresh Grid1 and then reload the models. Model actions first put
 * DOPT on the selected type, because the logic functions read DOPT's current record.
 */
#include "reflists/gui/WinDO.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>

#include "reflists/RefList.h"
#include "reflists/gui/WindowParts.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reflists {

WinDO::WinDO(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("WinDO"));
    ui::setUpListWindow(*this, ctx, QStringLiteral("Дополнительное оборудование"), 770, 600);
    auto* layout = new QGridLayout(this);
    layout->addWidget(captionLabel(this, "lbl1", QStringLiteral("Тип оборудования")), 0, 0);
    layout->addWidget(captionLabel(this, "lbl2", QStringLiteral("Модель оборудования ")), 0, 1);

    grid1_ = new TableBrowse(ctx.db, "DOPT", {{QStringLiteral("Наименование"), "NAME_", 0}}, this);
    grid1_->setObjectName(QStringLiteral("Grid1"));
    // The window filters FocusIn events on both lists so that moving between them with the
    // keyboard or mouse also switches the active list.
    grid1_->installEventFilter(this);
    layout->addWidget(grid1_, 1, 0);

    grid2_ = new QTableWidget(0, 2, this);
    ui::plainHeaders(*grid2_);
    grid2_->setObjectName(QStringLiteral("Grid2"));
    grid2_->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QString()});
    grid2_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid2_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid2_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid2_->verticalHeader()->hide();
    grid2_->verticalHeader()->setDefaultSectionSize(grid2_->fontMetrics().height() + 6);
    grid2_->setWordWrap(false);
    grid2_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid2_->setColumnHidden(1, true);  // the model code
    grid2_->installEventFilter(this);
    layout->addWidget(grid2_, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->addWidget(hintLabel(this), 2, 0, 1, 2);

    SixItemMenu typeMenu = sixItemMenu(this, "mnuGrid1",
                                       {QStringLiteral("Добавить тип оборудования"),
                                        QStringLiteral("Редактировать тип оборудования"),
                                        QStringLiteral("Удалить тип оборудования")});
    SixItemMenu modelMenu = sixItemMenu(this, "mnuGrid2",
                                        {QStringLiteral("Добавить модель оборудования"),
                                         QStringLiteral("Редактировать модель оборудования"),
                                         QStringLiteral("Удалить модель оборудования")});
    for (int i = 0; i < 6; ++i) {
        connect(typeMenu.items[i], &QAction::triggered, this, [this, i] { typeAction(i % 3); });
        connect(modelMenu.items[i], &QAction::triggered, this, [this, i] { modelAction(i % 3); });
    }
    connect(grid1_, &QWidget::customContextMenuRequested, this,
            [this, m = typeMenu.menu](const QPoint& pos) {
                // The list is activated explicitly as well, because a right click on a list that
                // already has the focus sends no FocusIn.
                grid1_->setFocus(Qt::MouseFocusReason);
                setActive(1);
                grid1_->selectAt(pos);
                m->popup(grid1_->viewport()->mapToGlobal(pos));
            });
    connect(grid2_, &QWidget::customContextMenuRequested, this,
            [this, m = modelMenu.menu](const QPoint& pos) {
                grid2_->setFocus(Qt::MouseFocusReason);
                setActive(2);
                const QModelIndex index = grid2_->indexAt(pos);
                if (index.isValid()) {
                    // Only a click on a row changes the selection; a click below the last row
                    // keeps the earlier selection, and the menu then acts on it.
                    grid2_->selectRow(index.row());
                }
                m->popup(grid2_->viewport()->mapToGlobal(pos));
            });
    connect(grid1_, &TableBrowse::recordChanged, this, &WinDO::DOPTCHANGE);
    connect(grid2_, &QTableWidget::itemSelectionChanged, this, &WinDO::takeModelSelection);

    dbf::Table& dopt = grid1_->table();
    // The window starts on the first visible type. With an empty DOPT nothing is selected, and the
    // DOPTCHANGE call below clears the models list.
    dopt.goTop();
    if (!dopt.eof()) {
        grid1_->selectRecord(dopt.recno());
    }
    // Called directly so the models list is filled or cleared even when no recordChanged arrived
    // from the selection above.
    DOPTCHANGE();
    grid1_->setFocus();
    setActive(1);
}

bool WinDO::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == grid1_) {
            setActive(1);
        } else if (watched == grid2_) {
            setActive(2);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WinDO::setActive(int number) {
    // GOTFOCUSSPIS with a count of 2 colours only lbl1 and lbl2: the active caption black, the
    // other grey.
    NGRID = number;
    GOTFOCUSSPIS(2, number, this);
}

void WinDO::DOPTCHANGE() {
    // With no row selected, no type is current.
    if (grid1_->selectedRecno() == 0) {
        models_ = {};
    } else {
        // recordChanged is emitted after DOPT already stands on the selected type, so the logic
        // reads the right record.
        models_ = reflists::DOPTCHANGE(ctx_);
    }
    showModels();
}

void WinDO::showModels() {
    // Signals are blocked while the rows are rebuilt, so takeModelSelection cannot overwrite
    // models_.selected with the intermediate empty selection; the saved index is written back at
    // the end. For example, selected 2 with 4 rows highlights row 2. Selected 5 with 3 rows
    // highlights nothing, models_.selected stays 5, and current() returns null.
    const int selected = models_.selected;
    grid2_->setUpdatesEnabled(false);
    grid2_->blockSignals(true);
    grid2_->clearSelection();
    grid2_->setRowCount(0);
    // Dropping to 0 rows first discards every old item, so each row is built anew from models_.
    grid2_->setRowCount(static_cast<int>(models_.rows.size()));
    for (int r = 0; r < grid2_->rowCount(); ++r) {
        const ModelRow& row = models_.rows[r];
        grid2_->setItem(r, 0, new QTableWidgetItem(ui::qs(row.name)));
        grid2_->setItem(r, 1, new QTableWidgetItem(ui::qs(row.code)));
    }
    if (selected >= 0 && selected < grid2_->rowCount()) {
        grid2_->selectRow(selected);
    }
    grid2_->blockSignals(false);
    grid2_->setUpdatesEnabled(true);
    models_.selected = selected;
}

void WinDO::takeModelSelection() {
    const QModelIndexList rows = grid2_->selectionModel()->selectedRows();
    // -1 is ModelsList's value for "no row selected".
    models_.selected = rows.isEmpty() ? -1 : rows.front().row();
}

void WinDO::typeAction(int item) {
    const uint32_t recno = grid1_->selectedRecno();
    dbf::Table& dopt = grid1_->table();
    bool changed = false;
    if (item == 0) {
        changed = EDITDOPT(ctx_, EditMode::Add);
    } else if (recno != 0) {
        dopt.go(recno);
        changed = item == 1 ? EDITDOPT(ctx_, EditMode::Edit) : DOPTDEL(ctx_);
    }
    if (changed) {
        grid1_->refresh();
        // The models are reloaded for whatever type is selected after the refresh, for example the
        // neighbour of a deleted type.
        DOPTCHANGE();
    }
}

void WinDO::modelAction(int item) {
    // Models belong to the selected type.
    if (const uint32_t recno = grid1_->selectedRecno(); recno != 0) {
        grid1_->table().go(recno);
    } else {
        // With no type selected, DOPT is moved past its last record, so no earlier type stays
        // current for the model functions.
        grid1_->table().go(grid1_->table().recCount() + 1);
    }
    // The selection is read again just before acting, so models_.selected matches what Grid2
    // shows.
    takeModelSelection();
    bool changed = false;
    if (item == 0) {
        changed = EDITDOPM(ctx_, EditMode::Add, models_);
    } else if (models_.current() != nullptr) {
        changed = item == 1 ? EDITDOPM(ctx_, EditMode::Edit, models_) : DOPMDEL(ctx_, models_);
    }
    if (changed) {
        // EDITDOPM and DOPMDEL update models_ themselves (appending, or reloading after a delete),
        // so only a redraw is needed here.
        showModels();
    }
}

void SPRDOPOB(Context& ctx) {
    WinDO window(ctx, QApplication::activeWindow());
    window.exec();
    // The rebuild runs after exec returns, whether or not anything was changed.
    rebuildReferenceLists(ctx);
}

}  // namespace kvq::reflists
