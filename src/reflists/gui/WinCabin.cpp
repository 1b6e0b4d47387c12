/*
 * Dialog over the SCAB table with two columns (name and description) and a six-item context menu
 * for add, edit and delete. Each action reads the selected record, moves SCAB onto it, calls the
 * cabinet logic and refreshes the browse when something was stored. Record 1 is kept out of edit
 * and delete, and the window opens on record 2. SPRCABIN runs the dialog modally and rebuilds the
 * reference lists once it closes.
 */
#include "reflists/gui/WinCabin.h"

#include <QApplication>
#include <QVBoxLayout>

#include "reflists/CabinLogic.h"
#include "reflists/RefList.h"
#include "reflists/gui/WindowParts.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reflists {

WinCabin::WinCabin(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("WinCabin"));
    ui::setUpListWindow(*this, ctx, QStringLiteral("Справочник кабинетов"), 730, 600);
    auto* layout = new QVBoxLayout(this);
    QLabel* caption = captionLabel(this, "lbl1", QStringLiteral("Список кабинетов организации"));
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    caption->setPalette(pal);
    layout->addWidget(caption);

    brw1_ = new TableBrowse(ctx.db, "SCAB",
                            {{QStringLiteral("Наименование"), "NAME_", 150},
                             {QStringLiteral("Описание кабинета"), "DESCR_", 550}},
                            this);
    brw1_->setObjectName(QStringLiteral("Brw1"));
    layout->addWidget(brw1_);
    layout->addWidget(hintLabel(this));

    SixItemMenu menu = sixItemMenu(
        this, "mnuBrw1",
        {QStringLiteral("Добавить новый кабинет"), QStringLiteral("Редактировать данные кабинета"),
         QStringLiteral("Удалить кабинет из базы")});
    for (int i = 0; i < 6; ++i) {
        // i % 3 folds both halves of the menu onto one action: items 0 and 3 add, 1 and 4 edit, 2
        // and 5 delete.
        connect(menu.items[i], &QAction::triggered, this, [this, i] { action(i % 3); });
    }
    connect(brw1_, &QWidget::customContextMenuRequested, this,
            [this, m = menu.menu](const QPoint& pos) {
                // The row under the click is selected before the menu opens, so the menu acts on
                // the clicked row and not on the earlier selection.
                brw1_->selectAt(pos);
                m->popup(brw1_->viewport()->mapToGlobal(pos));
            });

    // The first cabinet after the reserved entry.
    brw1_->selectRecord(2);
    brw1_->setFocus();
}

void WinCabin::action(int item) {
    const uint32_t recno = brw1_->selectedRecno();
    bool changed = false;
    if (item == 0) {
        changed = EDITCABIN(ctx_, EditMode::Add);
    } else if (recno > 1) {
        // SCAB is moved onto the selection because EDITCABIN in Edit mode and DELCABIN work on the
        // table's current record.
        brw1_->table().go(recno);
        changed = item == 1 ? EDITCABIN(ctx_, EditMode::Edit) : DELCABIN(ctx_);
    }
    if (changed) {
        brw1_->refresh();
    }
}

void SPRCABIN(Context& ctx) {
    WinCabin window(ctx, QApplication::activeWindow());
    window.exec();
    // The rebuild runs after exec returns, whether or not anything was changed in the window.
    rebuildReferenceLists(ctx);
}

}  // namespace kvq::reflists
