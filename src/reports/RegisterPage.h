#pragma once
// The pieces the registers of computers and software share: the row styles, the number cell,
// the mark rule of the computer registers and a fixed register page written as it is made.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Context.h"
#include "documents/HtmlPage.h"
#include "platform/dbf/Table.h"

namespace kvq::reports {

// Row styles of the five row roles.
inline constexpr std::string_view kTitleStyle = "height:30px";
inline constexpr std::string_view kHeaderStyle = "height:20px";
inline constexpr std::string_view kGroupStyle = "height:12px";
inline constexpr std::string_view kDataStyle = "height:10px";
inline constexpr std::string_view kClosingStyle = "height:2px";

// The closing rule, written in either case by different registers.
inline constexpr std::string_view kRuleLower = "<hr>";
inline constexpr std::string_view kRuleUpper = "<HR>";

// "<center> " + text + " </center>".
std::string centred(std::string_view text);
// The running number of a fixed register: "<center> n </center>".
std::string numberCell(int n);

// The mark rule: true when at least one computer that COMP's filter lets through is marked,
// so that only marked computers are listed. The record pointer is left where it was.
bool onlyMarked(dbf::Table& comp);
// Whether the current computer is listed under the rule.
bool listed(const dbf::Table& comp, bool onlyMarked);

// The stop box of a register whose scratch files beside its page could not be written.
void scratchFailed(Context& ctx);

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

// A fixed register: a 700-pixel table with the given column widths, its title and column
// header; then group captions spanning every column and data rows; then the closing rule and
// the tail. The page goes to PATHRPT/<reportName>.html as it is made. Texts are placed as
// given: the caller escapes the values it takes from tables (PageWriter::storedText does).
class FixedRegister {
  public:
    FixedRegister(std::string_view reportName, const Context& ctx, const std::vector<int>& widths,
                  std::string_view title, const std::vector<std::string>& header);
    void group(std::string_view caption);
    // The caption's parts written one after another.
    documents::PageWriter& openGroup();
    void closeGroup();
    // A data row: beginRow, then each cell's text into cell(), then endRow.
    void beginRow();
    documents::PageWriter& cell();
    // A cell holding numberCell(n).
    void number(int n);
    void endRow();
    // The page, for a cell written in several pieces.
    documents::PageWriter& out() { return out_; }
    // Closes the page, writes it whole and opens it (a stop box when it cannot be written).
    bool finish(Context& ctx, std::string_view rule);

  private:
    documents::PageWriter out_;
    int columns_;
    bool inCell_ = false;
};

}  // namespace kvq::reports
