#pragma once
// A table browse: a grid that shows the visible records of a table in record order, one column
// per field, and moves the table's record pointer to the row the user selects.
#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <vector>

#include "core/Context.h"

namespace kvq::reflists {

struct BrowseColumn {
    QString header;
    std::string field;
    int width = 0;  // pixels; 0 stretches over the rest
};

class TableBrowseModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    TableBrowseModel(dbf::Workspace& db, std::string alias, std::vector<BrowseColumn> columns,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads the visible records again; the table's record pointer is put back.
    void reload();
    uint32_t recnoAt(int row) const;  // 0 for a row that is not there
    int rowOf(uint32_t recno) const;  // -1 when the record is not shown
    dbf::Table& table() const;
    const std::vector<BrowseColumn>& columns() const { return columns_; }

  private:
    dbf::Workspace& db_;
    std::string alias_;
    std::vector<BrowseColumn> columns_;
    std::vector<uint32_t> recnos_;
    std::vector<std::vector<QString>> cells_;
};

// The view of a TableBrowseModel: single-row selection that moves the table's pointer.
class TableBrowse : public QTableView {
    Q_OBJECT
  public:
    TableBrowse(dbf::Workspace& db, const std::string& alias, std::vector<BrowseColumn> columns,
                QWidget* parent = nullptr);

    TableBrowseModel& browseModel() const { return *model_; }
    // Reloads the rows and selects the table's current record (nothing when it is not shown).
    void refresh();
    // Selects the row of a record and makes it the table's current record.
    void selectRecord(uint32_t recno);
    // Record number of the selected row, 0 when no row is selected.
    uint32_t selectedRecno() const;
    // Selects the row under a point of the viewport, if there is one.
    void selectAt(const QPoint& viewportPos);

  signals:
    // The selected record changed (the table already stands on it).
    void recordChanged();

  private:
    void applyWidths();
    TableBrowseModel* model_;
};

}  // namespace kvq::reflists
