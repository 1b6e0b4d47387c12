/*
 * Adapts ComputerList to a read-only Qt table. Counts, cells and headers are read from the list on
 * every call, not cached. reload wraps the list's refresh in a model reset so attached views drop
 * their old rows first. rowChanged repaints one row after its mark flips.
 */
#include "register/gui/ComputerListModel.h"

#include "ui/gui/MarkImage.h"

namespace kvq::reg {

ComputerListModel::ComputerListModel(ComputerList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int ComputerListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children, so any valid parent has none.
    return parent.isValid() ? 0 : list_.rowCount();
}

int ComputerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.columns().size());
}

QVariant ComputerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto& columns = list_.columns();
    // A mark column shows an image and never text; every other column shows text and no image.
    const bool mark = columns[static_cast<size_t>(index.column())].mark;
    if (role == Qt::DisplayRole && !mark) {
        return QString::fromStdString(list_.cellText(index.row(), index.column()));
    }
    if (role == Qt::DecorationRole && mark) {
        return ui::markImage(list_.marked(index.row()));
    }
    // The record number is given for any column, mark or not.
    if (role == Qt::UserRole) {
        return list_.recnoAt(index.row());
    }
    return {};
}

QVariant ComputerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(list_.columns().size())) {
        return {};
    }
    return QString::fromStdString(list_.columns()[static_cast<size_t>(section)].header);
}

void ComputerListModel::reload() {
    beginResetModel();
    list_.refresh();
    endResetModel();
}

void ComputerListModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace kvq::reg
