#include "reflists/RefList.h"

#include <algorithm>
#include <array>

#include "platform/text/Collation.h"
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
    struct Entry {
        bool reserved;
        RefRow row;
    };
    std::vector<Entry> entries;
    const bool keepFirst = hasReservedEntry(alias);
    t.scan([&](dbf::Table& r) {
        if (r.deleted()) {
            return;
        }
        entries.push_back({keepFirst && r.recno() == 1,
                           RefRow{r.getString("ID_"), text::trim(r.getString("NAME_"))}});
    });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.reserved != b.reserved) {
            return a.reserved;
        }
        return text::collateLess(a.row.name, b.row.name);
    });
    RefList list;
    list.reserve(entries.size());
    for (Entry& e : entries) {
        list.push_back(std::move(e.row));
    }
    return list;
}

std::string NAMESPR(const RefList& list, std::string_view code) {
    if (text::rtrim(code).empty()) {
        return {};
    }
    for (const RefRow& row : list) {
        if (text::equalTrimmed(row.code, code)) {
            return row.name;
        }
    }
    return {};
}

std::optional<RefRow> fallbackRow(const RefList& list) {
    if (list.empty()) {
        return std::nullopt;
    }
    return list.front();
}

}  // namespace kvq::reflists
