#pragma once
// The computer list as a table model: rows and cells come from the core list on demand, so the
// view stays quick however many computers COMP holds.
#include <QAbstractTableModel>

#include "register/ComputerList.h"

namespace kvq::reg {

class ComputerListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ComputerListModel(ComputerList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the rows changed (refresh, order, filter).
    void reload();
    // After the mark of one row changed.
    void rowChanged(int row);

  private:
    ComputerList& list_;
};

}  // namespace kvq::reg
