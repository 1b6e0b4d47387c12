#pragma once
// The pieces the registers of computers and software share besides the page (documents/
// RegisterPage.h): the mark rule of the computer registers and the names of reference lists.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Context.h"
#include "documents/HtmlPage.h"
#include "documents/RegisterPage.h"
#include "platform/dbf/Table.h"

namespace kvq::reports {

using documents::centred;
using documents::FixedRegister;
using documents::kClosingStyle;
using documents::kDataStyle;
using documents::kGroupStyle;
using documents::kHeaderStyle;
using documents::kRuleLower;
using documents::kRuleUpper;
using documents::kTitleStyle;
using documents::numberCell;
using documents::scratchFailed;

// The mark rule: true when at least one computer that COMP's filter lets through is marked,
// so that only marked computers are listed. The record pointer is left where it was.
bool onlyMarked(dbf::Table& comp);
// Whether the current computer is listed under the rule.
bool listed(const dbf::Table& comp, bool onlyMarked);

// The names of a reference list by code, escaped for the page, as reflists::nameOrFallback
// gives them; built once so that a register of many rows does not search the list per row.
class PageNames {
  public:
    explicit PageNames(const RefList& list);
    // The codes by stored bytes point into the names by code: never copied.
    PageNames(const PageNames&) = delete;
    PageNames& operator=(const PageNames&) = delete;
    const std::string& operator()(std::string_view code) const;
    // The same for a code as a character field stores it (Windows-1251), encoded for the page
    // once, not for every row.
    documents::Encoded ofStored(std::string_view cp1251) const;
    // The place in the list of the row reflists::findRow finds for a code as stored; -1 for
    // none.
    long positionOfStored(std::string_view cp1251) const;

  private:
    struct Entry {
        long position;
        std::string name;
        std::string encoded;  // the name in the page's encoding
    };
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const Entry* find(std::string_view code) const;
    std::unordered_map<std::string, Entry> byCode_;
    // The same entries by the codes' stored bytes, looked up without converting them.
    std::unordered_map<std::string, const Entry*, ViewHash, std::equal_to<>> byStored_;
    std::string fallback_;
    std::string fallbackEncoded_;
    // The last name asked for by stored code: rows after rows of one code ask for it again.
    mutable std::string lastStored_;
    mutable const std::string* lastName_ = nullptr;
};

}  // namespace kvq::reports
