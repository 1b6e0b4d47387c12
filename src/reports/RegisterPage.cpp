#include "reports/RegisterPage.h"

#include "documents/HtmlPage.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerList.h"

namespace kvq::reports {

std::string centred(std::string_view text) {
    std::string s = "<center> ";
    s += text;
    s += " </center>";
    return s;
}

std::string numberCell(int n) {
    return centred(std::to_string(n));
}

bool onlyMarked(dbf::Table& comp) {
    const dbf::RecordPointerGuard keep(comp);
    return reg::IFMETKACOMP(comp, keep.saved());
}

bool listed(const dbf::Table& comp, bool onlyMarked) {
    return !onlyMarked || comp.getNumber("M_") == 1;
}

void scratchFailed(Context& ctx) {
    if (ctx.dialogs) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось записать временный файл в папку " +
                                            ctx.PATHRPT.string() + ". Реестр не сформирован.");
    }
}

PageNames::PageNames(const RefList& list)
    : fallback_(text::htmlEscape(reflists::nameOrFallback(list, {}))),
      fallbackEncoded_(text::toCp1251(fallback_)) {
    long position = 0;
    for (const RefRow& row : list) {
        const std::string code = text::rtrim(row.code);
        std::string name = text::htmlEscape(row.name);
        std::string encoded = text::toCp1251(name);
        const auto [it, added] =
            byCode_.try_emplace(code, Entry{position++, std::move(name), std::move(encoded)});
        // A code the code page cannot hold is never stored so: it is found by its text only.
        std::string stored = text::toCp1251(code);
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

FixedRegister::FixedRegister(std::string_view reportName, const Context& ctx,
                             const std::vector<int>& widths, std::string_view title,
                             const std::vector<std::string>& header)
    : out_(ctx.PATHRPT / (std::string(reportName) + ".html")),
      columns_(static_cast<int>(widths.size())) {
    out_ << documents::HTMLHEAD() << documents::CREATETABLEHTM(widths)
         << documents::TITTABLEHTM(kTitleStyle, "f1", columns_, title)
         << documents::TRDATA(kHeaderStyle, "f2", header);
}

documents::PageWriter& FixedRegister::openGroup() {
    out_.markup("<tr style=\"").markup(kGroupStyle).markup("\">\r\n<td colspan=\"")
        << static_cast<long long>(columns_);
    return out_.markup("\" class=\"f4\"> ");
}

void FixedRegister::closeGroup() {
    out_.markup(" </td></tr>\r\n");
}

void FixedRegister::group(std::string_view caption) {
    openGroup() << caption;
    closeGroup();
}

void FixedRegister::beginRow() {
    out_.markup("<tr style=\"").markup(kDataStyle).markup("\">");
    inCell_ = false;
}

documents::PageWriter& FixedRegister::cell() {
    out_.markup(inCell_ ? std::string_view("</td><td class=\"f6\">")
                        : std::string_view("<td class=\"f6\">"));
    inCell_ = true;
    return out_;
}

void FixedRegister::number(int n) {
    cell().markup("<center> ") << static_cast<long long>(n);
    out_.markup(" </center>");
}

void FixedRegister::endRow() {
    out_.markup(inCell_ ? std::string_view("</td></tr>\r\n") : std::string_view("</tr>\r\n"));
    inCell_ = false;
}

bool FixedRegister::finish(Context& ctx, std::string_view rule) {
    out_ << documents::TITTABLEHTM(kClosingStyle, "f0", columns_, rule) << documents::kPageTail;
    return out_.finish(ctx);
}

}  // namespace kvq::reports
