#pragma once
// The computer card without its window: what it shows when it opens, the edits of its rows and
// of its programs. The card owns everything it shows (its CardState: rows, programs, identifier,
// flags); the Context keeps only what is process-wide.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/CardState.h"
#include "core/Context.h"
#include "platform/dbf/Date.h"

namespace kvq::card {

// Sections of the card rows: hardware, operating system, accounting.
enum class Section { Data = 1, OS = 2, Uch = 3 };

// A program as GridSoft and the card document show it.
struct SoftGridRow {
    std::string name;
    std::string publisher;
    std::string licenceName;
    dbf::Date date;
    std::string folder;
    std::string licenceCode;  // hidden column
    std::string comment;      // not shown
    bool operator==(const SoftGridRow&) const = default;
};

// One device attached to the computer (ADOPO).
struct DopRow {
    std::string typeCode;
    std::string modelCode;
    dbf::Date date;
    std::string inv;
    std::string comment;
};

// One device as GridDop shows it: the names of its type and model beside their codes.
struct DopGridRow {
    std::string typeName;
    std::string modelName;
    dbf::Date date;
    std::string inv;
    std::string comment;
    std::string typeCode;
    std::string modelCode;
    bool operator==(const DopGridRow&) const = default;
};

struct Card : CardState {
    CardMode mode = CardMode::NewComputer;
    // A stored computer: the COMP record of the computer when the card opened, and its COMP_NAME.
    uint32_t record = 0;
    std::string storedName;
    std::string comment;  // CCOMENT: the comment shown when the card opens
    std::vector<DopRow> ADOPO;
    std::vector<DopGridRow> dop;  // GridDop
};

std::vector<CardRow>& sectionRows(CardState& card, Section section);

// A card row's field name as the card compares it: trimmed, in upper case.
std::string fieldKey(std::string_view field);

// Opening, up to the reading: the state reset, the five reference lists, the card rows from the
// column dictionary and, for a stored computer, everything from the current COMP record.
// Nothing for a stored computer when COMP stands on no record the card can show (an empty
// table, a filter that leaves no record, a record without an identifier).
std::optional<Card> prepareCard(Context& ctx, CardMode mode);

// A Portable or NewComputer card after the reading of this computer: both flags set, an empty
// comment.
void afterReading(Card& card);

// Fills GridDop's rows from ADOPO.
void fillGrids(Context& ctx, Card& card);

// How GridSoft shows a program: its licence by name, its date read.
SoftGridRow softGridRow(const Context& ctx, const SoftRow& row);

// The value a card row's grid cell shows.
std::string shownValue(Section section, const CardRow& row);

// EDITDATA: edits a card row in the generic input window. True when a value was entered (the
// row and LSAVECOMP are then changed).
bool EDITDATA(Context& ctx, Card& card, Section section, std::optional<size_t> selected);

// SOFTEDIT: adding (edit false) or editing the selected program. True when ASOFT changed
// (LSAVESOFT is then set).
bool SOFTEDIT(Context& ctx, Card& card, bool edit, std::optional<size_t> selected);

// DELSOFT: removes the selected program after the question. True when removed.
bool DELSOFT(Context& ctx, Card& card, std::optional<size_t> selected);

}  // namespace kvq::card
