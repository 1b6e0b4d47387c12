/*
 * Shows a dbf table in a Qt view. The model keeps only the record numbers of the visible records,
 * taken at each refresh, and reads cell text on demand by moving the table's record pointer.
 * bindBrowse ties the view's current row to the record pointer both ways: choosing a row moves the
 * pointer, and after a reset the pointer's row becomes current again. selectRecord finds a
 * record's row by a linear search of the stored numbers.
 */
#include "ui/gui/DbfTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "ui/gui/QtText.h"

namespace kvq::ui {

DbfTableModel::DbfTableModel(dbf::Workspace& db, std::string alias, std::vector<Column> columns,
                             QObject* parent)
    : QAbstractTableModel(parent), db_(db), alias_(std::move(alias)), columns_(std::move(columns)) {
    refresh();
}

dbf::Table* DbfTableModel::table() const {
    // The alias may be closed at any time; readers then get null and show no rows or empty cells.
    return db_.isOpen(alias_) ? &db_.table(alias_) : nullptr;
}

void DbfTableModel::refresh() {
    beginResetModel();
    recnos_.clear();
    if (dbf::Table* t = table()) {
        // This is a snapshot, and row i shows recnos_[i]; records added or hidden later only show
        // after the next refresh.
        recnos_ = t->visibleRecords();
    }
    endResetModel();
}

int DbfTableModel::rowOfRecno(uint32_t recno) const {
    const auto it = std::find(recnos_.begin(), recnos_.end(), recno);
    // The search is linear over the snapshot. It returns -1 for a record that was filtered out or
    // absent at the last refresh.
    return it == recnos_.end() ? -1 : static_cast<int>(it - recnos_.begin());
}

uint32_t DbfTableModel::recnoAt(int row) const {
    // A row outside the snapshot gives 0, which callers treat as no record.
    return row >= 0 && row < static_cast<int>(recnos_.size()) ? recnos_[row] : 0;
}

int DbfTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(recnos_.size());
}

int DbfTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DbfTableModel::data(const QModelIndex& index, int role) const {
    // This also turns away a stale index that points past the snapshot.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a = columns_[index.column()].alignment;
        // A column with no alignment set returns nothing, so the view's default applies.
        return a == Qt::Alignment() ? QVariant() : QVariant(a.toInt());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Cells are read when the view shows them: a table of any size opens at once.
    dbf::Table* t = table();
    if (t == nullptr) {
        return {};
    }
    return guard_([&]() -> QVariant {
        // The guard lives until the cell text is built, so it spans both the go and the read.
        const dbf::RecordPointerGuard keep(*t);
        t->go(recnos_[static_cast<size_t>(index.row())]);
        const Column& c = columns_[static_cast<size_t>(index.column())];
        // A column's own text function takes precedence; without one, the field's trimmed value is
        // shown.
        return c.text ? c.text(*t) : qs(t->getTrimmed(c.field));
    });
}

QVariant DbfTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < columnCount() ? columns_[section].header : QVariant();
    }
    // Vertical headers show each row's record number, and 0 past the end.
    return static_cast<qulonglong>(recnoAt(section));
}

void bindBrowse(QTableView& view, DbfTableModel& model) {
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only one whole row can be selected, so the current row always stands for one record.
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected first, so it runs before any handler the window adds later.
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &model,
                     [&model](const QModelIndex& current) {
                         dbf::Table* t = model.table();
                         // A row with no record, such as a cleared current index at row -1, gives
                         // 0 and leaves the pointer where it is.
                         const uint32_t recno = model.recnoAt(current.row());
                         if (t && recno)
                             t->go(recno);
                     });
    // After a refresh the row of the record pointer stays current.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&view, &model] {
        // At end of file no row is made current. A pointer record hidden by the filter is not
        // found, and the view keeps whatever the reset left.
        if (dbf::Table* t = model.table(); t && !t->eof())
            selectRecord(view, t->recno());
    });
}

bool selectRecord(QTableView& view, uint32_t recno) {
    auto* model = dynamic_cast<DbfTableModel*>(view.model());
    // Only views whose model is a DbfTableModel can be handled.
    if (!model)
        return false;
    const int row = model->rowOfRecno(recno);
    if (row < 0)
        return false;
    const QModelIndex index = model->index(row, 0);
    // The row is set through the selection model, so in a view set up by bindBrowse the
    // currentRowChanged handler also moves the record pointer to this record.
    view.selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(index);
    return true;
}

}  // namespace kvq::ui
