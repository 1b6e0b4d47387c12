#pragma once
// The device list as a table model: rows and cells come from the core list on demand.
#include <QAbstractTableModel>

#include "equipment/DeviceList.h"

namespace kvq::equipment {

class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DeviceListModel(DeviceList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the rows changed (order, filter, a save or a delete).
    void reload();
    // After the mark of one row changed.
    void rowChanged(int row);

  private:
    DeviceList& list_;
};

}  // namespace kvq::equipment
