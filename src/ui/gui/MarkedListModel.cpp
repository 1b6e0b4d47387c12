/*
 * Presents a MarkedRows list to Qt views by passing every count, cell and header straight through
 * to the list. The model keeps no rows of its own, so its owner must call reload or rowChanged
 * after the list changes, or views show stale data.
 */
#include "ui/gui/MarkedListModel.h"

#include "ui/gui/MarkImage.h"
#include "ui/gui/QtText.h"

namespace kvq::ui {

MarkedListModel::MarkedListModel(MarkedRows& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int MarkedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.rowCount();
}

int MarkedListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.columnCount();
}

QVariant MarkedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const bool mark = list_.isMarkColumn(index.column());
    if (role == Qt::DisplayRole && !mark) {
        // Cell texts and mark pictures are read through guard_.
        return guard_(
            [&]() -> QVariant { return qs(list_.cellText(index.row(), index.column())); });
    }
    if (role == Qt::DecorationRole && mark) {
        return guard_([&]() -> QVariant { return markImage(list_.marked(index.row())); });
    }
    if (role == Qt::TextAlignmentRole && list_.isCentred(index.column())) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    // Every column of a row gives the same record number.
    if (role == Qt::UserRole) {
        return list_.recnoAt(index.row());
    }
    return {};
}

QVariant MarkedListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= list_.columnCount()) {
        return {};
    }
    return qs(list_.columnHeader(section));
}

void MarkedListModel::reload() {
    // The reset brackets the refresh, so views drop their rows before the list changes under them.
    beginResetModel();
    list_.refresh();
    endResetModel();
}

void MarkedListModel::rowChanged(int row) {
    // Covers every column of the row, the mark picture and the texts.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace kvq::ui
