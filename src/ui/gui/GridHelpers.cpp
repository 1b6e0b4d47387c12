/*
 * Works on QTableWidget grids and bound table browses by reading and writing cells, marks and the
 * selection directly. Cell reads go through rawValue, so a mark column that holds its number under
 * Qt::UserRole next to an icon reads the same as a plain one, and cellValue turns that value into
 * a table value for sorting. GRIDSORT and METGRIDALL change rows in place and end by selecting a
 * row. The header strip built by SETHGRID calls them from its label clicks, holding the grid
 * through a QPointer. BROWSEFIND walks the table itself and then brings the browse to the record
 * it found.
 */
#include "ui/gui/GridHelpers.h"

#include <QDate>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>

#include "platform/text/Wildcard.h"
#include "ui/FindPattern.h"
#include "ui/gui/DbfTableModel.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

namespace {

QVariant rawValue(const QTableWidgetItem* item) {
    // A null item, that is an empty cell, gives an invalid value.
    if (!item)
        return {};
    const QVariant user = item->data(Qt::UserRole);
    return user.isValid() ? user : item->data(Qt::DisplayRole);
}

int markOf(const QTableWidget& grid, int row) {
    const QVariant v = rawValue(grid.item(row, 0));
    // Only a value that converts to the integer 1 counts as marked; anything else, an empty cell
    // included, reads as 0.
    return v.toInt() == 1 ? 1 : 0;
}

void setMark(QTableWidget& grid, int row, int mark) {
    QTableWidgetItem* item = grid.item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, 0, item);
    }
    // The mark goes to the role that rawValue reads: Qt::UserRole when the item already keeps data
    // there, so its displayed icon or text stays, else the display data.
    item->setData(item->data(Qt::UserRole).isValid() ? Qt::UserRole : Qt::DisplayRole, mark);
}

void selectRow(QTableWidget& grid, int row) {
    if (row < 0 || row >= grid.rowCount())
        return;
    // Keeps the current column, or uses column 0 when there is none (currentColumn is -1), so the
    // whole row is selected without moving sideways.
    grid.setCurrentCell(row, std::max(0, grid.currentColumn()));
    grid.selectRow(row);
}

}  // namespace

dbf::Value cellValue(const QTableWidgetItem* item) {
    const QVariant v = rawValue(item);
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            // Every numeric type becomes a double, the table's one number type.
            return v.toDouble();
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            // An invalid date gives the empty date.
            return d.isValid() ? dbf::Date{d.year(), d.month(), d.day()} : dbf::Date{};
        }
        default:
            // Text and every other type, a missing item included, are compared as strings.
            return v.toString().toStdString();
    }
}

std::vector<common::Row> GRIDSORT(QTableWidget& grid, int column, bool refresh) {
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    std::vector<common::Row> sorted;
    sorted.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        common::Row row;
        row.reserve(cols + 1);
        for (int c = 0; c < cols; ++c)
            row.push_back(cellValue(grid.item(r, c)));
        // The row's original index goes last as a double. The refresh below uses it to find each
        // sorted row's items, and it is popped before the rows are returned.
        row.emplace_back(std::in_place_type<double>, r);  // ties keep the grid's order
        sorted.push_back(std::move(row));
    }
    // A column outside 1..cols leaves the rows in grid order. Example: column 1 holding B, A, C
    // sorts to A (index 1), B (0), C (2).
    if (column >= 1 && column <= cols)
        common::ASORTA(sorted, column, cols + 1);

    if (refresh && rows > 0) {
        // Repaints wait until every item has moved.
        grid.setUpdatesEnabled(false);
        // Every item is taken out first, so putting one back cannot overwrite an item that has not
        // moved yet.
        std::vector<std::vector<QTableWidgetItem*>> items(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                items[r].push_back(grid.takeItem(r, c));
        }
        for (int r = 0; r < rows; ++r) {
            // In the example, grid row 0 receives the items of old row 1 and row 1 those of old
            // row 0. Empty cells stay empty, since takeItem left nothing there.
            const int from = static_cast<int>(std::get<double>(sorted[r].back()));
            for (int c = 0; c < cols; ++c) {
                if (items[from][c])
                    grid.setItem(r, c, items[from][c]);
            }
        }
        grid.setUpdatesEnabled(true);
        selectRow(grid, 0);
    }
    for (auto& row : sorted)
        row.pop_back();
    return sorted;
}

bool METGRIDALL(QTableWidget& grid, int mode) {
    if (mode == 1) {
        const int row = grid.currentRow();
        if (row < 0 || row >= grid.rowCount())
            return false;
        // Toggles between 0 and 1; a cell holding any other value counts as 0 and becomes 1.
        setMark(grid, row, markOf(grid, row) == 0 ? 1 : 0);
        // After the last row the selection stays on it.
        selectRow(grid, std::min(row + 1, grid.rowCount() - 1));
        return false;
    }
    // A single mark anywhere makes this an unmarking of every row; only a grid with no marks at
    // all gets marked throughout.
    const int mark = CTRLMETKA(grid) ? 0 : 1;
    for (int r = 0; r < grid.rowCount(); ++r)
        setMark(grid, r, mark);
    selectRow(grid, 0);
    return false;
}

bool CTRLMETKA(const QTableWidget& grid) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (markOf(grid, r) == 1)
            return true;
    }
    return false;
}

std::optional<bool> GRIDFIND(QTableWidget& grid, int column, std::string_view text, bool next) {
    if (text.empty())
        return std::nullopt;
    const std::string pattern = findPattern(text);
    // When continuing with no current row, currentRow is -1 and the search starts at row 0, as a
    // new search does.
    const int start = next ? grid.currentRow() + 1 : 0;
    for (int r = std::max(0, start); r < grid.rowCount(); ++r) {
        const QVariant v = rawValue(grid.item(r, column - 1));
        // Only cells holding text are compared; numbers, dates and empty cells are passed over.
        if (v.typeId() != QMetaType::QString)
            continue;
        if (text::wildcardMatch(pattern, v.toString().toStdString())) {
            selectRow(grid, r);
            return true;
        }
    }
    return false;
}

std::optional<bool> BROWSEFIND(QTableView& browse, dbf::Table& table, std::string_view field,
                               std::string_view text, bool next) {
    if (text.empty())
        return std::nullopt;
    std::optional<uint32_t> found;
    const int index = table.fieldIndex(field);
    if (index >= 0) {
        // keep puts the table back on its starting record when this block ends, as the header
        // describes, so the walk below can move the pointer freely.
        const dbf::RecordPointerGuard keep(table);
        const std::string pattern = findPattern(text);
        if (next) {
            // Continuing starts after the current record; a new search starts from the top of the
            // current order and filter.
            table.skip(1);
        } else {
            table.goTop();
        }
        // An unknown field skips the walk and ends as not found.
        for (; !table.eof(); table.skip(1)) {
            const dbf::Value v = table.get(index);
            const auto* s = std::get_if<std::string>(&v);
            if (s && text::wildcardMatch(pattern, *s)) {
                found = table.recno();
                break;
            }
        }
    }
    if (found) {
        // Selecting the row and then going to the record leaves the browse and the table on the
        // same record.
        selectRecord(browse, *found);
        table.go(*found);
        return true;
    }
    // With nothing found the table is back on its starting record, and the browse is set to that
    // record's row again.
    selectRecord(browse, table.recno());
    return false;
}

void plainHeaders(QTableView& grid) {
    grid.horizontalHeader()->setHighlightSections(false);
    grid.verticalHeader()->setHighlightSections(false);
}

void SETHGRID(QTableWidget& grid, const std::vector<int>& widths,
              const std::vector<QString>& captions, int stripHeight, const HeaderColours& colours,
              bool markColumn, bool sortable) {
    QWidget* window = grid.parentWidget();
    // The labels are placed in the grid's parent at absolute positions, so a grid without a parent
    // gets no strip.
    if (!window)
        return;
    const QString prefix = grid.objectName();
    const int x = grid.x();
    // The strip occupies stripHeight pixels directly above the grid, with the one-pixel Line just
    // above the strip.
    const int row = grid.y() - stripHeight;
    const int h = stripHeight;
    const QFont font = lookFont(11);
    auto solid = [&](const QString& name, int left, int top, int w, int height,
                     const QColor& colour) {
        auto* l = new QLabel(window);
        l->setObjectName(prefix + name);
        l->setGeometry(left, top, w, height);
        l->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
        l->show();
        return l;
    };
    auto header = [&](const QString& name, int left, int w, const QString& caption) {
        auto* l = new ClickLabel(caption, window);
        l->setObjectName(prefix + name);
        l->setGeometry(left, row, w, h);
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                             .arg(colours.background.name(), colours.caption.name()));
        l->show();
        return l;
    };
    // Widths are 1-based like the columns; a missing width gives 0.
    auto width = [&](int n) {
        return n >= 1 && n <= static_cast<int>(widths.size()) ? widths[n - 1] : 0;
    };

    solid(QStringLiteral("Line"), x, row - 1, grid.width(), 1, colours.line);
    int offset = 0;
    int first = 1;
    // Each click handler checks target first, so a click after the grid is gone does nothing.
    QPointer<QTableWidget> target(&grid);
    // Example with widths {20, 100} and two captions: H1 spans x to x+22, L1 stands at x+22, H2
    // starts at x+23 and is 100 wide, L2 stands at x+122, and HEnd starts at x+123 and fills the
    // rest of the grid's width.
    if (markColumn) {
        solid(QStringLiteral("L0"), x, row, 1, h, colours.background);
        auto* h1 = header(QStringLiteral("H1"), x, width(1) + 2,
                          captions.empty() ? QString() : captions[0]);
        h1->onClick = [target] {
            if (target)
                METGRIDALL(*target, 0);
        };
        offset = width(1) + 2;
        solid(QStringLiteral("L1"), x + offset, row, 1, h, colours.line);
        first = 2;
    } else {
        solid(QStringLiteral("L0"), x, row, 1, h, colours.line);
        // Without a mark column the first header begins at x+3, after the line at x and a
        // two-pixel gap.
        offset = 2;
    }
    for (int n = first; n <= static_cast<int>(captions.size()); ++n) {
        const QString& caption = captions[n - 1];
        auto* hn = header(QStringLiteral("H%1").arg(n), x + offset + 1, width(n), caption);
        // A header with an empty caption is never a sort key.
        if (sortable && !caption.isEmpty()) {
            hn->onClick = [target, n] {
                if (target)
                    GRIDSORT(*target, n, true);
            };
        }
        offset += width(n);
        solid(QStringLiteral("L%1").arg(n), x + offset, row, 1, h, colours.line);
    }
    solid(QStringLiteral("HEnd"), x + offset + 1, row, grid.width() - offset, h,
          colours.background);
    // The closing line sits on the grid's last pixel column.
    solid(QStringLiteral("LEnd"), x + grid.width() - 1, row, 1, h, colours.line);
}

}  // namespace kvq::ui
