/*
 * Binds a QTableView to a DbfTableModel over one table alias and keeps the view's selection and
 * the table's record pointer in step. The constructor builds the model from the browse columns,
 * sets the row height, applies the column widths and the stretch rule, and turns off editing.
 * selectRecord and selectAt move the selection and the table together. A change of the current row
 * emits recordChanged only when that row maps to a record. selectedRecno reports 0 when nothing is
 * selected.
 */
#include "reflists/gui/TableBrowse.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "ui/gui/GridHelpers.h"

namespace kvq::reflists {
namespace {

// Only the header and the field reach the model; the third member is left default, and widths are
// applied to the view by the constructor.
std::vector<ui::DbfTableModel::Column> modelColumns(const std::vector<BrowseColumn>& columns) {
    std::vector<ui::DbfTableModel::Column> out;
    for (const BrowseColumn& c : columns) {
        out.push_back({c.header, c.field, {}});
    }
    return out;
}

}  // namespace

TableBrowse::TableBrowse(dbf::Workspace& db, const std::string& alias,
                         const std::vector<BrowseColumn>& columns, QWidget* parent)
    : QTableView(parent), model_(new ui::DbfTableModel(db, alias, modelColumns(columns), this)) {
    ui::bindBrowse(*this, *model_);
    ui::plainHeaders(*this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Only the first zero-width column stretches. For example, widths {150, 0, 0} stretch column 1
    // and leave column 2 at its default width. When no width is zero, the last section stretches
    // instead.
    bool stretched = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0) {
            setColumnWidth(static_cast<int>(i), columns[i].width);
        } else if (!stretched) {
            horizontalHeader()->setSectionResizeMode(static_cast<int>(i), QHeaderView::Stretch);
            stretched = true;
        }
    }
    if (!stretched) {
        horizontalHeader()->setStretchLastSection(true);
    }
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // recnoAt gives 0 for a row with no record, so listeners never get recordChanged
                // for such a row.
                if (model_->recnoAt(current.row()) != 0) {
                    emit recordChanged();
                }
            });
}

dbf::Table& TableBrowse::table() const {
    return *model_->table();
}

void TableBrowse::refresh() {
    model_->refresh();
}

void TableBrowse::selectRecord(uint32_t recno) {
    // The table moves only when ui::selectRecord reports success, so a record that is not shown
    // leaves the current record where it was.
    if (ui::selectRecord(*this, recno)) {
        table().go(recno);
    }
}

uint32_t TableBrowse::selectedRecno() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // The first selected row is used; an empty selection gives 0, the same value recnoAt uses for
    // "no record".
    return rows.isEmpty() ? 0 : model_->recnoAt(rows.front().row());
}

void TableBrowse::selectAt(const QPoint& viewportPos) {
    const QModelIndex index = indexAt(viewportPos);
    if (index.isValid()) {
        selectRecord(model_->recnoAt(index.row()));
    }
}

}  // namespace kvq::reflists
