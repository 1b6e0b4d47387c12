#pragma once
// The one register page: a fixed head, a table of given column widths with its title and
// column header, then group captions and data rows, then the closing rule and the tail. The
// rows take one of five styles.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "documents/HtmlPage.h"

namespace kvq {
struct Context;
}

namespace kvq::documents {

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

// The stop box of a register whose scratch file in folder could not be made or written.
void scratchFailed(Context& ctx, const std::filesystem::path& folder);

// A register page written to PATHRPT/<reportName>.html as it is made. Texts are placed as
// given: the caller escapes the values it takes from tables (PageWriter::storedText does).
class FixedRegister {
  public:
    FixedRegister(std::string_view reportName, const Context& ctx, const std::vector<int>& widths,
                  std::string_view title, const std::vector<std::string>& header);
    // A caption spanning every column.
    void group(std::string_view caption);
    // The caption's parts written one after another.
    PageWriter& openGroup();
    void closeGroup();
    // A data row: beginRow, then each cell's text into cell(), then endRow.
    void beginRow();
    PageWriter& cell();
    // A cell holding numberCell(n).
    void number(int n);
    void endRow();
    // The page, for a cell written in several pieces.
    PageWriter& out() { return out_; }
    // Closes the page, writes it whole and opens it (a stop box when it cannot be written).
    bool finish(Context& ctx, std::string_view rule);
    const std::filesystem::path& file() const { return out_.file(); }

  private:
    PageWriter out_;
    int columns_;
    bool inCell_ = false;
};

}  // namespace kvq::documents
