#pragma once
// Small pieces the list operations share.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "core/EditMode.h"

namespace kvq::reflists {

// True when the table stands on a visible record that a window may change: not past the end,
// not deleted, and not the reserved record 1 of a table that has one.
bool changeableRecord(const dbf::Table& t);

// Asks through the generic input window for texts labelled as given; nothing on cancel.
std::optional<std::vector<std::string>> askTexts(Context& ctx, std::string_view title,
                                                 const std::vector<std::string>& labels,
                                                 const std::vector<std::string>& initial,
                                                 int inputWidth = 0);

// After the current record was deleted: the next visible record, or the last one when it was
// the last.
void leaveDeletedRecord(dbf::Table& t);

// The start of an add or an edit of the table's current entry: an edit needs an entry that a
// window may change, an add takes a new code. Nothing when the operation cannot go on; else the
// new entry's code (empty for an edit).
std::optional<std::string> beginEdit(Context& ctx, std::string_view alias, EditMode mode);
// The end of an add or an edit, under the journal: an add appends the new entry with its code,
// an edit writes the current entry; fill sets the other fields. False, after a stop box (a full
// disk), when nothing is written.
bool writeEntry(Context& ctx, dbf::Table& t, EditMode mode, const std::string& code,
                const std::function<void()>& fill);

// Takes a new code for the table, or shows the stop box and gives nothing.
std::optional<std::string> takeCode(Context& ctx, std::string_view alias);

}  // namespace kvq::reflists
