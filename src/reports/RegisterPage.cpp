/*
 * Holds the computer registers' mark rule and PageNames, which indexes a reference list's escaped
 * names once by trimmed code and by the code's Windows-1251 bytes, caching the last stored lookup.
 */
#include "reports/RegisterPage.h"

#include "documents/HtmlPage.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerList.h"

namespace kvq::reports {

bool onlyMarked(dbf::Table& comp) {
    // The guard puts comp's record pointer back when this returns.
    const dbf::RecordPointerGuard keep(comp);
    return reg::IFMETKACOMP(comp, keep.saved());
}

bool listed(const dbf::Table& comp, bool onlyMarked) {
    return !onlyMarked || comp.getNumber("M_") == 1;
}

PageNames::PageNames(const RefList& list)
    : fallback_(text::htmlEscape(reflists::nameOrFallback(list, {}))),
      fallbackEncoded_(text::toCp1251(fallback_)) {
    // position counts every row, duplicates included, since Entry is built before try_emplace
    // runs; codes A, B, A, C get 0, 1 and 3, and the second A is dropped.
    long position = 0;
    for (const RefRow& row : list) {
        const std::string code = text::rtrim(row.code);
        std::string name = text::htmlEscape(row.name);
        std::string encoded = text::toCp1251(name);
        const auto [it, added] =
            byCode_.try_emplace(code, Entry{position++, std::move(name), std::move(encoded)});
        // A code the code page cannot hold is never stored so: it is found by its text only.
        std::string stored = text::toCp1251(code);
        // Empty codes are left out, so an empty stored code gives the fallback.
        if (added && !code.empty() && text::fromCp1251(stored) == code) {
            byStored_.try_emplace(std::move(stored), &it->second);
        }
    }
}

const PageNames::Entry* PageNames::find(std::string_view code) const {
    const std::string key = text::rtrim(code);
    if (key.empty()) {
        return nullptr;
    }
    const auto it = byCode_.find(key);
    return it != byCode_.end() ? &it->second : nullptr;
}

const std::string& PageNames::operator()(std::string_view code) const {
    const Entry* e = find(code);
    return e != nullptr ? e->name : fallback_;
}

documents::Encoded PageNames::ofStored(std::string_view cp1251) const {
    const std::string_view code = text::rtrimView(cp1251);
    // Runs of rows with one code reuse the pointer; map nodes do not move, so it stays valid.
    if (lastName_ == nullptr || code != lastStored_) {
        const auto it = byStored_.find(code);
        lastName_ = it != byStored_.end() ? &it->second->encoded : &fallbackEncoded_;
        lastStored_.assign(code);
    }
    return {*lastName_};
}

long PageNames::positionOfStored(std::string_view cp1251) const {
    const auto it = byStored_.find(text::rtrimView(cp1251));
    return it != byStored_.end() ? it->second->position : -1;
}

}  // namespace kvq::reports
