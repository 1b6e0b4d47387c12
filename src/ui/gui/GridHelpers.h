#pragma once
// Grid helpers over QTableWidget grids and table browses: sort by a column, marks in column 1,
// find by the beginning of a text, and a clickable header strip of labels.
//
// A cell's value is the item's Qt::UserRole data when it has one (so a mark column can show
// an icon and hold the number), else its display data. Columns are 1-based as in the callers.
#include <QColor>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "common/FunArr.h"
#include "platform/dbf/Workspace.h"

class QTableView;
class QTableWidget;
class QTableWidgetItem;

namespace kvq::ui {

// The value of a cell as a table value (text, number, date or logical).
dbf::Value cellValue(const QTableWidgetItem* item);

// GRIDSORT: the rows sorted ascending by the column; with refresh the grid shows them and the
// first row is selected.
std::vector<common::Row> GRIDSORT(QTableWidget& grid, int column, bool refresh = true);

// METGRIDALL: mode 1 toggles the selected row's mark and selects the next row; any other mode
// unmarks all rows when some row is marked, else marks all, and selects row 1. Always false.
bool METGRIDALL(QTableWidget& grid, int mode = 0);

// CTRLMETKA: true when some row's mark column holds 1.
bool CTRLMETKA(const QTableWidget& grid);

// GRIDFIND: selects the first row at or after the start (row 1, or the row after the selected
// one when continuing) whose text cell in the column begins with the text. Nothing for an
// empty text.
std::optional<bool> GRIDFIND(QTableWidget& grid, int column, std::string_view text, bool next);

// BROWSEFIND: moves the table and the browse to the first visible record (from the top, or
// after the current one when continuing) whose text field begins with the text; when none
// does, both go back to the record they were on. Nothing for an empty text.
std::optional<bool> BROWSEFIND(QTableView& browse, dbf::Table& table, std::string_view field,
                               std::string_view text, bool next);

struct HeaderColours {
    QColor caption;
    QColor background;
    QColor line;
};

// Every grid's headers keep one weight: the toolkit otherwise draws the header of the current
// cell's column in bold, which cuts a caption that fits its column in the regular weight.
void plainHeaders(QTableView& grid);

// SETHGRID: the header strip of labels above the grid, named after the grid (Line, L0, H1...,
// L1..., HEnd, LEnd). With a mark column a click on H1 marks or unmarks all rows; when
// sortable a click on a header with a caption sorts by its column.
void SETHGRID(QTableWidget& grid, const std::vector<int>& widths,
              const std::vector<QString>& captions, int stripHeight, const HeaderColours& colours,
              bool markColumn, bool sortable);

}  // namespace kvq::ui
