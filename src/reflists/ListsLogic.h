#pragma once
// What the lists window does to the persons, licence kinds and service work kinds.
#include <array>
#include <string_view>

#include "core/Context.h"
#include "reflists/EditSupport.h"

namespace kvq::reflists {

// One list of the window: its number (the active-list value), table and captions.
struct SpisList {
    int number;
    std::string_view alias;
    std::string_view caption;  // caption label, also the title of the input window
    std::string_view header;   // column header of the browse
};
const std::array<SpisList, 3>& spisLists();
// The list of a table, or nothing for a table the window does not keep.
const SpisList* spisList(std::string_view alias);

// Adds an entry or edits the current entry of the table. The reserved entry is never edited.
// True when something was stored; a new entry becomes the current record.
bool EDITSPIS(Context& ctx, std::string_view alias, EditMode mode);

// Marks the current entry deleted (never the reserved one), without a question, and moves to a
// neighbouring entry. True when an entry was deleted.
bool deleteListEntry(Context& ctx, std::string_view alias);

}  // namespace kvq::reflists
