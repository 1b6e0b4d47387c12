#pragma once
// The grid's model over a core list with marks: cells as text, the mark column as its picture,
// the record number of a row under Qt::UserRole.
#include <QAbstractTableModel>

#include "platform/errors/gui/ReadGuard.h"
#include "ui/MarkedRows.h"

namespace kvq::ui {

class MarkedListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit MarkedListModel(MarkedRows& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the rows changed (refresh, order, filter, a save or a delete).
    void reload();
    // After the mark of one row changed.
    void rowChanged(int row);

  private:
    MarkedRows& list_;
    errors::ReadGuard guard_;
};

}  // namespace kvq::ui
