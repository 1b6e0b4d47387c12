/*
 * Builds and queries the in-memory reference lists. SPISTOARRAY reads a table into a RefList, and
 * rebuildReferenceLists uses it to refill the lists that Context keeps. findRow, NAMESPR,
 * nameOrFallback and codeChoice look codes up in a list, with trailing blanks ignored.
 */
#include "reflists/RefList.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/FunArr.h"
#include "platform/text/TextUtil.h"

namespace kvq::reflists {

bool hasReservedEntry(std::string_view alias) {
    static constexpr std::array<std::string_view, 4> kReserved = {"SOTL", "SLIC", "SSRVC", "SCAB"};
    return std::find(kReserved.begin(), kReserved.end(), alias) != kReserved.end();
}

RefList SPISTOARRAY(dbf::Workspace& db, std::string_view alias) {
    if (!db.isOpen(alias)) {
        return {};
    }
    dbf::Table& t = db.table(alias);
    const bool keepFirst = hasReservedEntry(alias);
    std::optional<RefRow> reserved;
    RefList list;
    t.scan([&](dbf::Table& r) {
        if (r.deleted()) {
            return;
        }
        RefRow row{r.getString("ID_"), text::trim(r.getString("NAME_"))};
        // The reserved record is held aside so the sort cannot move it; it goes back in front
        // afterwards.
        if (keepFirst && r.recno() == 1) {
            reserved = std::move(row);
        } else {
            list.push_back(std::move(row));
        }
    });
    common::ASORTA(list, 2);
    if (reserved) {
        list.insert(list.begin(), std::move(*reserved));
    }
    return list;
}

const RefRow* findRow(const RefList& list, std::string_view code) {
    // A blank code finds nothing, even when a row's code is blank.
    if (text::rtrimView(code).empty()) {
        return nullptr;
    }
    for (const RefRow& row : list) {
        if (text::equalTrimmed(row.code, code)) {
            return &row;
        }
    }
    return nullptr;
}

void rebuildReferenceLists(Context& ctx) {
    // Each table alias paired with the Context member that keeps its list.
    const std::pair<std::string_view, RefList Context::*> lists[] = {
        {"SLIC", &Context::ASPISLIC}, {"SCAB", &Context::ASPISCAB}, {"SOTL", &Context::ASPISOTL},
        {"DOPT", &Context::ASPISOBT}, {"DOPM", &Context::ASPISOBM}, {"SSRVC", &Context::ASPSRVC},
    };
    for (const auto& [alias, list] : lists) {
        // A table that is not open leaves its member's old list in place.
        if (ctx.db.isOpen(alias)) {
            ctx.*list = SPISTOARRAY(ctx, alias);
        }
    }
}

std::string NAMESPR(const RefList& list, std::string_view code) {
    const RefRow* row = findRow(list, code);
    return row != nullptr ? row->name : std::string();
}

std::string nameOrFallback(const RefList& list, std::string_view code) {
    if (const RefRow* row = findRow(list, code)) {
        return row->name;
    }
    // A code not in the list falls back to the first row, which is the reserved entry in tables
    // that have one.
    return list.empty() ? std::string() : list.front().name;
}

std::optional<RefRow> fallbackRow(const RefList& list) {
    if (list.empty()) {
        return std::nullopt;
    }
    return list.front();
}

std::optional<std::string> CodeChoice::codeAt(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= codes.size()) {
        return std::nullopt;
    }
    return codes[static_cast<size_t>(position)];
}

std::string CodeChoice::nameAt(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= texts.size() ||
        (keepsMissing && position == 0)) {
        return {};
    }
    return texts[static_cast<size_t>(position)];
}

CodeChoice codeChoice(const RefList& list, std::string_view code) {
    CodeChoice c;
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        // Only the first matching row counts. Unlike findRow, a blank code matches a row whose
        // code is blank.
        if (found < 0 && text::equalTrimmed(list[i].code, code)) {
            found = static_cast<int>(i);
        }
    }
    if (found < 0 && !text::rtrim(code).empty()) {
        c.keepsMissing = true;
        c.texts.push_back("(код " + text::rtrim(code) + " нет в списке)");
        // The code is kept as given, trailing blanks included.
        c.codes.emplace_back(code);
    }
    for (const RefRow& row : list) {
        c.texts.push_back(row.name);
        c.codes.push_back(row.code);
    }
    // Example: a list of three rows with the code at row 1 gives index 1. A missing code "0005"
    // gives four entries and index 0, its own entry.
    c.index = found < 0 ? 0 : found + (c.keepsMissing ? 1 : 0);
    return c;
}

}  // namespace kvq::reflists
