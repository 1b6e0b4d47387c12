#pragma once
// A table browse: the visible records of a dbf alias (current order and filter) as rows of a
// Qt item model, each cell read from its record when asked for. Selecting a row in a bound view
// moves the table's record pointer.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/errors/gui/ReadGuard.h"

class QTableView;

namespace kvq::ui {

class DbfTableModel : public QAbstractTableModel {
  public:
    struct Column {
        QString header;
        std::string field;                         // shown trimmed when no text is given
        std::function<QString(dbf::Table&)> text;  // the cell text of the current record
        Qt::Alignment alignment = {};              // none: the view's default
    };

    DbfTableModel(dbf::Workspace& db, std::string alias, std::vector<Column> columns,
                  QObject* parent = nullptr);

    // Reads the visible records again; the table's record pointer stays where it was.
    void refresh();

    const std::string& alias() const { return alias_; }
    // The table, or nullptr when the alias is not open.
    dbf::Table* table() const;
    // Row of a record number, or -1 when the record is not shown.
    int rowOfRecno(uint32_t recno) const;
    uint32_t recnoAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    dbf::Workspace& db_;
    std::string alias_;
    std::vector<Column> columns_;
    std::vector<uint32_t> recnos_;
    errors::ReadGuard guard_;
};

// Shows the model in the view (whole rows selected, one at a time) and moves the table's record
// pointer whenever the current row changes. Handlers that the caller connects afterwards to the
// view's selection run after the pointer has moved.
void bindBrowse(QTableView& view, DbfTableModel& model);

// The browse's value: selects the row of a record number. False when the record is not shown.
bool selectRecord(QTableView& view, uint32_t recno);

}  // namespace kvq::ui
