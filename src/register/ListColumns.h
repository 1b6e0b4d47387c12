#pragma once
// The columns of the computer list, taken from the column dictionary COMPSTRU, and the layout
// the exit stores back into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "platform/dbf/Table.h"

namespace kvq::reg {

// Which reference list a column shows its codes through.
enum class RefKind { None, Licence, Cabinet, Person };

struct ListColumn {
    std::string header;
    int width = 0;           // pixels
    std::string expression;  // the AFLD entry of the column
    std::string field;       // COMP field read for the cell
    bool mark = false;       // the first column: the mark image, no text
    RefKind ref = RefKind::None;
};

// The mark column followed by every shown dictionary column, ordered by NOM_COL (records with
// equal positions keep their dictionary order). Default widths come from the caption length.
std::vector<ListColumn> buildColumns(dbf::Table& compstru, double kwidht);

// The reference list a COMP field's codes belong to; only the exact upper-case names count.
RefKind refKindOf(std::string_view field);

// The field a header click orders by: reference columns order by the stored code.
std::string sortFieldOf(std::string_view expression);

// The reference list a column of that kind reads.
const RefList& refListOf(const Context& ctx, RefKind kind);

// One column of the list as the user left it, in display order.
struct ShownColumn {
    std::string header;
    int width = 0;
    bool mark = false;
};

// Stores display positions (from 1, the mark column counted) and widths in COMPSTRU; every
// record not shown gets position 99 and keeps its width.
void storeLayout(dbf::Table& compstru, const std::vector<ShownColumn>& displayOrder);

// Row colour of a dictionary record by its section, as the toolkit's colour number
// (red + green * 256 + blue * 65536), and as RGB.
uint32_t BACKCLRSTRU(double section);
Rgb sectionColour(double section);

}  // namespace kvq::reg

namespace kvq::reg {

// A dictionary record as the column chooser lists it.
struct DictionaryRow {
    uint32_t recno = 0;
    std::string name;  // NAME_ trimmed
    bool shown = false;
    double section = 0;
};
std::vector<DictionaryRow> dictionaryRows(dbf::Table& compstru);
// Double click in the chooser: M_ 0 becomes 1, any other value 0, stored at once. Returns the
// new state.
bool toggleDictionaryMark(dbf::Table& compstru, uint32_t recno);

}  // namespace kvq::reg
