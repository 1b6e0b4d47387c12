#pragma once
// The pieces the registers of computers and software share: the row styles, the number cell,
// the mark rule of the computer registers and a fixed register page built row by row.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Context.h"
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

// The names of a reference list by code, escaped for the page, as reflists::nameOrFallback
// gives them; built once so that a register of many rows does not search the list per row.
class PageNames {
  public:
    explicit PageNames(const RefList& list);
    const std::string& operator()(std::string_view code) const;

  private:
    std::unordered_map<std::string, std::string> byCode_;
    std::string fallback_;
};

// A fixed register: a 700-pixel table with the given column widths, its title and column
// header; then group captions spanning every column and data rows; then the closing rule and
// the tail. Texts are placed as given: the caller escapes the values it takes from tables.
class FixedRegister {
  public:
    FixedRegister(const std::vector<int>& widths, std::string_view title,
                  const std::vector<std::string>& header);
    void group(std::string_view caption);
    void row(const std::vector<std::string>& cells);
    std::string finish(std::string_view rule) &&;

  private:
    std::string page_;
    int columns_;
};

}  // namespace kvq::reports
