/*
 * Three list browses side by side, one for each entry of spisLists(). Entry n gets caption lblN, a
 * TableBrowse over its alias with a single NAME_ column, and a six-item menu whose items call add,
 * edit or remove with n. The list that last got the focus or a right click is active: NGRID holds
 * its number and GOTFOCUSSPIS(3, ...) blackens its caption. Edit and remove skip record 1 and an
 * empty selection, while add always runs. Every action refreshes its grid afterwards. SPRSPIS runs
 * the dialog modally and rebuilds the reference lists when it closes.
 */
#include "reflists/gui/WinSpis.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>

#include "reflists/ListsLogic.h"
#include "reflists/RefList.h"

namespace kvq::reflists {
using ui::qs;

WinSpis::WinSpis(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("WinSpis"));
    ui::setUpListWindow(*this, ctx, QStringLiteral("Основные списки"), 770, 600);
    auto* layout = new QGridLayout(this);
    // Each list's number picks its layout column and its slot grids_[n - 1], so every number must
    // lie in 1 to 3.
    for (const SpisList& list : spisLists()) {
        const int n = list.number;
        const std::string label = "lbl" + std::to_string(n);
        layout->addWidget(captionLabel(this, label.c_str(), qs(list.caption)), 0, n - 1);
        auto* grid =
            new TableBrowse(ctx.db, std::string(list.alias), {{qs(list.header), "NAME_", 0}}, this);
        grid->setObjectName(QStringLiteral("Grid%1").arg(n));
        grid->installEventFilter(this);
        layout->addWidget(grid, 1, n - 1);
        layout->setColumnStretch(n - 1, 1);
        grids_[n - 1] = grid;

        const std::string menuName = "mnuGrid" + std::to_string(n);
        SixItemMenu menu = sixItemMenu(this, menuName.c_str(),
                                       {QStringLiteral("Добавить"), QStringLiteral("Редактировать"),
                                        QStringLiteral("Удалить")});
        for (int i = 0; i < 6; ++i) {
            connect(menu.items[i], &QAction::triggered, this, [this, n, i] {
                // i % 3 maps the short items and the long items onto the same three actions: 0 and
                // 3 add, 1 and 4 edit, 2 and 5 delete.
                switch (i % 3) {
                    case 0:
                        add(n);
                        break;
                    case 1:
                        edit(n);
                        break;
                    default:
                        remove(n);
                        break;
                }
            });
        }
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, n, m = menu.menu](const QPoint& pos) {
                    grid->setFocus(Qt::MouseFocusReason);
                    setActive(n);
                    // The row under the click is selected first, so the menu acts on the clicked
                    // row.
                    grid->selectAt(pos);
                    m->popup(grid->viewport()->mapToGlobal(pos));
                });
    }
    layout->addWidget(hintLabel(this), 2, 0, 1, 3);
    for (TableBrowse* grid : grids_) {
        // Each list opens on record 1, which edit and remove never act on.
        grid->selectRecord(1);
    }
    grids_[0]->setFocus();
    setActive(1);
}

bool WinSpis::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Each grid is checked in turn; only the grid that received the focus becomes active.
        for (int n = 1; n <= 3; ++n) {
            if (watched == grids_[n - 1]) {
                setActive(n);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WinSpis::setActive(int number) {
    NGRID = number;
    GOTFOCUSSPIS(3, number, this);
}

void WinSpis::add(int number) {
    TableBrowse* grid = grids_[number - 1];
    // The grid is refreshed whatever EDITSPIS returns.
    EDITSPIS(ctx_, spisLists()[number - 1].alias, EditMode::Add);
    grid->refresh();
}

void WinSpis::edit(int number) {
    TableBrowse* grid = grids_[number - 1];
    const uint32_t recno = grid->selectedRecno();
    // 0 means no selection, and record 1 is never edited here.
    if (recno <= 1) {
        return;
    }
    // The table is moved onto the selected row because the edit works on the current record of the
    // alias.
    grid->table().go(recno);
    EDITSPIS(ctx_, spisLists()[number - 1].alias, EditMode::Edit);
    grid->refresh();
}

void WinSpis::remove(int number) {
    TableBrowse* grid = grids_[number - 1];
    const uint32_t recno = grid->selectedRecno();
    if (recno > 1) {
        grid->table().go(recno);
        deleteListEntry(ctx_, spisLists()[number - 1].alias);
    }
    // The refresh runs even when nothing was deleted.
    grid->refresh();
}

void SPRSPIS(Context& ctx) {
    WinSpis window(ctx, QApplication::activeWindow());
    window.exec();
    rebuildReferenceLists(ctx);
}

}  // namespace kvq::reflists
