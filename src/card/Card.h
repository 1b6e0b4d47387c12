#pragma once
// The computer card without its window: what it shows when it opens, the edits of its rows and
// of its software rows. The card rows, the software rows read from the tables or from this
// computer, the flags and the identifier live in the Context; the grids' rows live here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "platform/dbf/Date.h"

namespace kvq::card {

// Sections of the card rows: hardware, operating system, accounting.
enum class Section { Data = 1, OS = 2, Uch = 3 };

// One row of GridSoft.
struct SoftGridRow {
    std::string name;
    std::string publisher;
    std::string licenceName;
    Date date;
    std::string folder;
    std::string licenceCode;  // hidden column
    // COMNT_ of the stored row it came from (rows of an import or a copy carry one); written
    // back by the save. Not shown.
    std::string comment;
    bool operator==(const SoftGridRow&) const = default;
};

// One device attached to the computer (ADOPO).
struct DopRow {
    std::string typeCode;
    std::string modelCode;
    Date date;
    std::string inv;
    std::string comment;
};

// One row of GridDop.
struct DopGridRow {
    std::string typeName;
    std::string modelName;
    Date date;
    std::string inv;
    std::string comment;
    std::string typeCode;
    std::string modelCode;
    bool operator==(const DopGridRow&) const = default;
};

struct Card {
    int mode = 1;
    // Mode 2: the COMP record of the computer when the card opened, and its COMP_NAME.
    uint32_t record = 0;
    std::string storedName;
    std::string comment;                    // CCOMENT: the comment shown when the card opens
    std::vector<std::string> softComments;  // COMNT_ of the rows of ASOFT read from SOFT
    std::vector<DopRow> ADOPO;
    std::vector<SoftGridRow> soft;  // GridSoft
    std::vector<DopGridRow> dop;    // GridDop
};

// The rows of a section.
std::vector<CardRow>& sectionRows(Context& ctx, Section section);

// A card row's field name as the card compares it: trimmed, in upper case.
std::string fieldKey(std::string_view field);

// Opening, up to the reading: the state reset, the five reference lists, the card rows from the
// column dictionary and, in mode 2, everything from the current COMP record. Nothing in mode 2
// when COMP stands on no record the card can show (an empty table, a filter that leaves no
// record, a record without an identifier).
std::optional<Card> prepareCard(Context& ctx, int mode);

// Modes 0 and 1 after the reading of this computer: both flags set, an empty comment.
void afterReading(Context& ctx, Card& card);

// Fills the grids from ASOFT and ADOPO.
void fillGrids(Context& ctx, Card& card);

// A grid row of a software row read from the tables, this computer or the scan.
SoftGridRow softGridRow(const Context& ctx, const SoftRow& row, std::string comment = {});

// The value a card row's grid cell shows.
std::string shownValue(Section section, const CardRow& row);

// EDITDATA: edits a card row in the generic input window. True when a value was entered (the
// row and LSAVECOMP are then changed).
bool EDITDATA(Context& ctx, Section section, std::optional<size_t> selected);

// SOFTEDIT: adding (edit false) or editing the selected row of GridSoft. True when the grid
// changed (LSAVESOFT is then set).
bool SOFTEDIT(Context& ctx, Card& card, bool edit, std::optional<size_t> selected);

// DELSOFT: removes the selected row of GridSoft after the question. True when removed.
bool DELSOFT(Context& ctx, Card& card, std::optional<size_t> selected);

// Rows appended by the executable scan: the last `count` rows of ASOFT go to the grid.
void addScannedRows(Context& ctx, Card& card, int count);

}  // namespace kvq::card
