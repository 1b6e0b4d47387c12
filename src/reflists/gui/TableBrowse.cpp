#include "reflists/gui/TableBrowse.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "platform/text/TextUtil.h"

namespace kvq::reflists {

TableBrowseModel::TableBrowseModel(dbf::Workspace& db, std::string alias,
                                   std::vector<BrowseColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), db_(db), alias_(std::move(alias)), columns_(std::move(columns)) {
    reload();
}

dbf::Table& TableBrowseModel::table() const {
    return db_.table(alias_);
}

void TableBrowseModel::reload() {
    beginResetModel();
    recnos_.clear();
    cells_.clear();
    if (db_.isOpen(alias_)) {
        dbf::Table& t = table();
        const uint32_t saved = t.recno();
        t.scan([&](dbf::Table& r) {
            recnos_.push_back(r.recno());
            std::vector<QString> row;
            for (const BrowseColumn& c : columns_) {
                row.push_back(QString::fromStdString(text::trim(r.getString(c.field))));
            }
            cells_.push_back(std::move(row));
        });
        t.go(saved);
    }
    endResetModel();
}

int TableBrowseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(recnos_.size());
}

int TableBrowseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableBrowseModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return cells_[index.row()][index.column()];
}

QVariant TableBrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return columns_[section].header;
}

uint32_t TableBrowseModel::recnoAt(int row) const {
    return row >= 0 && row < rowCount() ? recnos_[row] : 0;
}

int TableBrowseModel::rowOf(uint32_t recno) const {
    for (size_t i = 0; i < recnos_.size(); ++i) {
        if (recnos_[i] == recno) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TableBrowse::TableBrowse(dbf::Workspace& db, const std::string& alias,
                         std::vector<BrowseColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new TableBrowseModel(db, alias, std::move(columns), this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    applyWidths();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const uint32_t recno = model_->recnoAt(current.row());
                if (recno != 0) {
                    model_->table().go(recno);
                    emit recordChanged();
                }
            });
}

void TableBrowse::applyWidths() {
    const auto& columns = model_->columns();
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
}

void TableBrowse::refresh() {
    const uint32_t current = model_->table().recno();
    model_->reload();
    const int row = model_->rowOf(current);
    if (row >= 0) {
        selectRecord(current);
    }
}

void TableBrowse::selectRecord(uint32_t recno) {
    const int row = model_->rowOf(recno);
    if (row < 0) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    model_->table().go(recno);
    scrollTo(index);
}

uint32_t TableBrowse::selectedRecno() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : model_->recnoAt(rows.front().row());
}

void TableBrowse::selectAt(const QPoint& viewportPos) {
    const QModelIndex index = indexAt(viewportPos);
    if (index.isValid()) {
        selectRecord(model_->recnoAt(index.row()));
    }
}

}  // namespace kvq::reflists
