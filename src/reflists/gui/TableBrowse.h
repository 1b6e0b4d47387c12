#pragma once
// The browses of the reference list windows: the shared table-bound model and view, with the
// few things these windows ask of them (column widths, the selected record, a right click).
#include <QTableView>
#include <string>
#include <vector>

#include "core/Context.h"
#include "ui/gui/DbfTableModel.h"

namespace kvq::reflists {

struct BrowseColumn {
    QString header;
    std::string field;
    int width = 0;  // pixels; 0 stretches over the rest
};

class TableBrowse : public QTableView {
    Q_OBJECT
  public:
    TableBrowse(dbf::Workspace& db, const std::string& alias,
                const std::vector<BrowseColumn>& columns, QWidget* parent = nullptr);

    ui::DbfTableModel& browseModel() const { return *model_; }
    dbf::Table& table() const;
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
    ui::DbfTableModel* model_;
};

}  // namespace kvq::reflists
