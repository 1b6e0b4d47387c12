/*
 * Writes a register page through one PageWriter, in the order constructor, groups and rows, then
 * finish. The constructor writes the head, table, title row and header row at once. Data rows are
 * written cell by cell, and inCell_ records whether a cell is open, so that each new cell and
 * endRow close the previous one. Texts are placed as given.
 */
#include "documents/RegisterPage.h"

#include "core/Context.h"

namespace kvq::documents {

std::string centred(std::string_view text) {
    std::string s = "<center> ";
    s += text;
    s += " </center>";
    return s;
}

std::string numberCell(int n) {
    return centred(std::to_string(n));
}

void scratchFailed(Context& ctx, const std::filesystem::path& folder) {
    if (ctx.dialogs) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось записать временный файл в папку " +
                                            folder.string() + ". Реестр не сформирован.");
    }
}

// columns_ is the number of widths and is used as the colspan of every spanning row. out_ is
// declared first, so it is built before columns_, which it does not use.
FixedRegister::FixedRegister(std::string_view reportName, const Context& ctx,
                             const std::vector<int>& widths, std::string_view title,
                             const std::vector<std::string>& header)
    : out_(ctx.PATHRPT / (std::string(reportName) + ".html")),
      columns_(static_cast<int>(widths.size())) {
    out_ << HTMLHEAD() << CREATETABLEHTM(widths) << TITTABLEHTM(kTitleStyle, "f1", columns_, title)
         << TRDATA(kHeaderStyle, "f2", header);
}

// The same markup as TITTABLEOPEN with kGroupStyle and class f4, written as pieces straight into
// the page. The caller must follow it with closeGroup.
PageWriter& FixedRegister::openGroup() {
    out_.markup("<tr style=\"").markup(kGroupStyle).markup("\">\r\n<td colspan=\"")
        << static_cast<long long>(columns_);
    return out_.markup("\" class=\"f4\"> ");
}

void FixedRegister::closeGroup() {
    out_.markup(" </td></tr>\r\n");
}

void FixedRegister::group(std::string_view caption) {
    // The caption goes through <<, so it is UTF-8 text encoded on the way in.
    openGroup() << caption;
    closeGroup();
}

void FixedRegister::beginRow() {
    out_.markup("<tr style=\"").markup(kDataStyle).markup("\">");
    inCell_ = false;
}

// The first cell of a row opens a td, and each later cell closes the previous td first. Cells
// therefore have no closing call of their own.
PageWriter& FixedRegister::cell() {
    out_.markup(inCell_ ? std::string_view("</td><td class=\"f6\">")
                        : std::string_view("<td class=\"f6\">"));
    inCell_ = true;
    return out_;
}

void FixedRegister::number(int n) {
    // Writes the same text as numberCell(n) without building a string.
    cell().markup("<center> ") << static_cast<long long>(n);
    out_.markup(" </center>");
}

void FixedRegister::endRow() {
    // A row that got no cells closes only the tr.
    out_.markup(inCell_ ? std::string_view("</td></tr>\r\n") : std::string_view("</tr>\r\n"));
    inCell_ = false;
}

// The rule, for example kRuleLower, goes into a spanning f0 row before the tail closes the table
// and the document.
bool FixedRegister::finish(Context& ctx, std::string_view rule) {
    out_ << TITTABLEHTM(kClosingStyle, "f0", columns_, rule) << kPageTail;
    return out_.finish(ctx);
}

}  // namespace kvq::documents
