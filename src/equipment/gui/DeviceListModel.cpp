/*
 * Exposes the DeviceList to Qt views as a flat table. Counts, cell texts, mark images and headers
 * are read from the list each time a view asks, with no copy kept here. Every refresh of the list
 * has to go through reload so that views discard their rows, and rowChanged repaints one row after
 * its mark changed.
 */
#include "equipment/gui/DeviceListModel.h"

#include "ui/gui/MarkImage.h"

namespace kvq::equipment {

DeviceListModel::DeviceListModel(DeviceList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.rowCount();
}

int DeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kDeviceColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // View columns are 0-based and DeviceColumn starts at Mark = 1, so column 0 is the mark and
    // column 5 is Date.
    const auto column = static_cast<DeviceColumn>(index.column() + 1);
    if (role == Qt::DisplayRole && column != DeviceColumn::Mark) {
        return QString::fromStdString(list_.cellText(index.row(), column));
    }
    if (role == Qt::DecorationRole && column == DeviceColumn::Mark) {
        return ui::markImage(list_.marked(index.row()));
    }
    if (role == Qt::TextAlignmentRole && column == DeviceColumn::Date) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    // Every column answers UserRole with the row's record number, which is 0 for a row outside the
    // list.
    if (role == Qt::UserRole) {
        return list_.recnoAt(index.row());
    }
    return {};
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kDeviceColumnCount) {
        return {};
    }
    const std::string_view h = deviceColumns()[static_cast<size_t>(section)].header;
    return QString::fromUtf8(h.data(), static_cast<qsizetype>(h.size()));
}

void DeviceListModel::reload() {
    // The reset brackets the refresh so that no view reads rows while the list is rebuilding them.
    beginResetModel();
    list_.refresh();
    endResetModel();
}

void DeviceListModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, kDeviceColumnCount - 1));
}

}  // namespace kvq::equipment
