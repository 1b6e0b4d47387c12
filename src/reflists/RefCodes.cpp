/*
 * Finds a free four-digit code for a new reference entry. nextRefCode starts at the code IDONLAST
 * gives and counts up to 9999. It skips every code that heldCodes finds in the fields codeHolders
 * names for the table. Both walks put back the record pointers they move.
 */
#include "reflists/RefCodes.h"

#include <set>

#include "common/Ident.h"
#include "platform/text/TextUtil.h"

namespace kvq::reflists {
namespace {

constexpr unsigned kLastCode = 9999;
constexpr std::string_view kComputerType = "9999";

// Zero-padded to four digits: 7 gives "0007".
std::string fourDigits(unsigned n) {
    return text::padLeft(std::to_string(n), 4, '0');
}

// Every code held in the given fields, over all physical records whatever the filter, the
// order or the deleted switch; each table's record pointer is put back.
std::set<std::string, std::less<>> heldCodes(dbf::Workspace& db,
                                             const std::vector<CodeHolder>& holders) {
    std::set<std::string, std::less<>> held;
    // Kept for the whole walk, so records marked deleted are read as well.
    dbf::ShowDeletedScope showDeleted(db);
    for (const CodeHolder& h : holders) {
        if (!db.isOpen(h.alias)) {
            continue;
        }
        dbf::Table& t = db.table(h.alias);
        const int field = t.fieldIndex(h.field);
        if (field < 0) {
            continue;
        }
        const dbf::RecordPointerGuard keep(t);
        for (uint32_t n = 1; n <= t.recCount(); ++n) {
            t.go(n);
            const dbf::Value v = t.get(field);
            if (const auto* s = std::get_if<std::string>(&v)) {
                std::string code = text::rtrim(*s);
                // Blank fields hold no code and are left out.
                if (!code.empty()) {
                    held.insert(std::move(code));
                }
            }
        }
    }
    return held;
}

}  // namespace

std::vector<CodeHolder> codeHolders(std::string_view alias) {
    if (alias == "SOTL") {
        return {{"COMP", "OTV_L"}, {"DOPO", "OTV_L"}};
    }
    if (alias == "SLIC") {
        return {{"COMP", "OS_LIC"}, {"SOFT", "ID_LIC"}};
    }
    if (alias == "SSRVC") {
        return {{"SRVC", "ID_SRVC"}};
    }
    if (alias == "DOPT") {
        return {{"DOPM", "ID_T"}, {"DOPO", "ID_T"}, {"SRVC", "ID_T"}};
    }
    if (alias == "DOPM") {
        return {{"DOPO", "ID_M"}};
    }
    if (alias == "SCAB") {
        return {{"COMP", "CABIN_"}, {"DOPO", "CABIN_"}};
    }
    // Other tables have no holders, so only the table's own codes limit the choice.
    return {};
}

std::optional<std::string> nextRefCode(Context& ctx, std::string_view alias) {
    dbf::Table& t = ctx.db.table(alias);
    std::optional<std::string> first;
    {
        // The guard returns the pointer to where it stood before IDONLAST.
        const dbf::RecordPointerGuard keep(t);
        first = common::IDONLAST(ctx.db, alias, 4);
    }
    if (!first) {
        return std::nullopt;
    }
    const auto held = heldCodes(ctx.db, codeHolders(alias));
    // Example: IDONLAST gives "0012", and other tables hold "0012" and "0013". n runs 12, 13, 14,
    // and "0014" is returned.
    for (auto n = static_cast<unsigned>(text::leadingNumber(*first)); n <= kLastCode; ++n) {
        std::string code = fourDigits(n);
        if (alias == "DOPT" && code == kComputerType) {
            continue;
        }
        if (!held.contains(code)) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace kvq::reflists
