#pragma once
// Reference lists: the in-memory {code, name} form of a reference table and the lookup of a
// name by its code.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"

namespace kvq::reflists {

// True for the tables whose record 1 is the shipped "not set" entry (SOTL, SLIC, SSRVC, SCAB).
bool hasReservedEntry(std::string_view alias);

// The reference list of the table open under the alias: one row per record that is not
// deleted, code as stored, name trimmed, sorted by name. In a table with a reserved entry,
// record 1 comes first whatever its name, so it stays the fallback row. A table that is not
// open gives an empty list. The table is left past its last record.
RefList SPISTOARRAY(dbf::Workspace& db, std::string_view alias);
inline RefList SPISTOARRAY(Context& ctx, std::string_view alias) {
    return SPISTOARRAY(ctx.db, alias);
}

// The lists that windows and registers keep of the reference tables (ASPISLIC, ASPISCAB,
// ASPISOTL, ASPISOBT, ASPISOBM, ASPSRVC), built again from the tables that are open: after a
// reference-list window has changed them, nothing shows the old entries.
void rebuildReferenceLists(Context& ctx);

// Name of the first row whose code equals the code (trailing blanks do not count); empty text
// for an empty code or one that is not in the list.
std::string NAMESPR(const RefList& list, std::string_view code);

// The row shown or preselected for a code that is not in the list: the first one, if any.
std::optional<RefRow> fallbackRow(const RefList& list);

// The entries of a choice box over a list, opening on a stored code. A code that is no longer in
// the list comes first as an entry of its own, "(код NNNN нет в списке)", so that leaving the
// box alone keeps it. texts and codes go position for position; index is 0-based.
struct CodeChoice {
    std::vector<std::string> texts;
    std::vector<std::string> codes;
    int index = 0;
    bool keepsMissing = false;

    // The code at a position; nothing outside the entries.
    std::optional<std::string> codeAt(int position) const;
    // The name of the list row at a position; empty for the kept code's own entry.
    std::string nameAt(int position) const;
};

// The box opens on the row of the code (blanks do not count; an empty code matches a row with
// an empty code), else on the first entry.
CodeChoice codeChoice(const RefList& list, std::string_view code);

// The first row whose code equals the code (trailing blanks do not count), or nullptr for an
// empty code or one that is not in the list.
const RefRow* findRow(const RefList& list, std::string_view code);

// The name a document shows for a code: its row's name, else the fallback row's name, else
// (an empty list) empty text.
std::string nameOrFallback(const RefList& list, std::string_view code);

}  // namespace kvq::reflists
