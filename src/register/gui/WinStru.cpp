/*
 * Shows the column dictionary COMPSTRU as a two-column table: a mark image for whether the column
 * is shown, then its name, with each row tinted by its section's colour. A double click flips the
 * mark of that row's record in COMPSTRU at once and redraws the image from the state the toggle
 * returns. The buttons only end the dialog. runColumnChooser reports whether "Установить" was
 * pressed, and marks changed before "Отмена" stay as toggled.
 */
#include "register/gui/WinStru.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "register/ListColumns.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/MarkImage.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reg {

WinStru::WinStru(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("WinStru"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui::setWindowLook(*this, 280, 620, ui::toColor(ctx.ACLR[0]), 0);
    if (parent != nullptr) {
        // The dialog is placed relative to the top-level window that holds parent, not parent
        // itself, so the offset of (100, 110) is from that window's corner.
        move(parent->window()->geometry().topLeft() + QPoint(100, 110));
    }

    auto* lbl1 = new QLabel(QStringLiteral("Установка колонок реестра"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(ui::lookFont(11));
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(1, 4, 278, 24);

    brw_ = new QTableWidget(this);
    ui::plainHeaders(*brw_);
    brw_->setObjectName(QStringLiteral("Brw"));
    // The table is sized from height(), so it follows the window size set above, leaving 30 pixels
    // above for the caption and 40 below for the buttons.
    brw_->setGeometry(1, 30, 278, height() - 70);
    brw_->setColumnCount(2);
    brw_->horizontalHeader()->hide();
    brw_->verticalHeader()->hide();
    brw_->setColumnWidth(0, 20);
    brw_->setColumnWidth(1, 235);
    brw_->setSelectionBehavior(QAbstractItemView::SelectRows);
    brw_->setSelectionMode(QAbstractItemView::SingleSelection);
    brw_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    brw_->setToolTip(QStringLiteral("Двойной клик - установить/снять метку вывода колонки"));
    // There is one table row per dictionary row, in the order dictionaryRows returns them.
    const auto rows = dictionaryRows(ctx.db.table("COMPSTRU"));
    brw_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const DictionaryRow& r = rows[static_cast<size_t>(i)];
        const Rgb c = sectionColour(r.section);
        auto* mark = new QTableWidgetItem;
        mark->setData(Qt::DecorationRole, ui::markImage(r.shown));
        // The record number is stored with the mark, so toggle acts on the right COMPSTRU record
        // whatever the row.
        mark->setData(Qt::UserRole, r.recno);
        auto* name = new QTableWidgetItem(ui::qs(r.name));
        for (QTableWidgetItem* item : {mark, name}) {
            item->setBackground(QColor(c[0], c[1], c[2]));
        }
        brw_->setItem(i, 0, mark);
        brw_->setItem(i, 1, name);
    }
    // A double click in either column toggles that row.
    connect(brw_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });

    auto* save = new QPushButton(QStringLiteral("Установить"), this);
    save->setObjectName(QStringLiteral("butSave"));
    save->setToolTip(QStringLiteral("Перестроить таблицу вывода данных"));
    save->setGeometry(30, height() - 36, 100, 30);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("butCanc"));
    cancel->setGeometry(150, height() - 36, 100, 30);
    for (QPushButton* b : {save, cancel}) {
        b->setStyleSheet(ui::buttonStyle(ctx.ACLR));
    }
    const QColor grey(128, 128, 128);
    ui::LBLBOX(*this, QStringLiteral("lblFrame"), 0, 0, height(), width(), 1, {grey, grey});
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WinStru::toggle(int row) {
    QTableWidgetItem* mark = brw_->item(row, 0);
    // A row with no mark item toggles nothing.
    if (mark == nullptr) {
        return;
    }
    const bool shown =
        toggleDictionaryMark(ctx_.db.table("COMPSTRU"), mark->data(Qt::UserRole).toUInt());
    mark->setData(Qt::DecorationRole, ui::markImage(shown));
}

bool runColumnChooser(Context& ctx, QWidget* parent) {
    WinStru w(ctx, parent);
    // "Установить" gives Accepted; "Отмена" or Escape gives false.
    return w.exec() == QDialog::Accepted;
}

}  // namespace kvq::reg
