#include "reports/RegisterPage.h"

#include "documents/HtmlPage.h"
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

PageNames::PageNames(const RefList& list)
    : fallback_(documents::htmlEscape(reflists::nameOrFallback(list, {}))) {
    for (const RefRow& row : list) {
        byCode_.try_emplace(text::rtrim(row.code), documents::htmlEscape(row.name));
    }
}

const std::string& PageNames::operator()(std::string_view code) const {
    const std::string key = text::rtrim(code);
    if (!key.empty()) {
        const auto it = byCode_.find(key);
        if (it != byCode_.end()) {
            return it->second;
        }
    }
    return fallback_;
}

FixedRegister::FixedRegister(const std::vector<int>& widths, std::string_view title,
                             const std::vector<std::string>& header)
    : columns_(static_cast<int>(widths.size())) {
    page_ = documents::HTMLHEAD();
    page_ += documents::CREATETABLEHTM(widths);
    page_ += documents::TITTABLEHTM(kTitleStyle, "f1", columns_, title);
    page_ += documents::TRDATA(kHeaderStyle, "f2", header);
}

void FixedRegister::group(std::string_view caption) {
    page_ += documents::TITTABLEHTM(kGroupStyle, "f4", columns_, caption);
}

void FixedRegister::row(const std::vector<std::string>& cells) {
    page_ += documents::TRDATA(kDataStyle, "f6", cells);
}

std::string FixedRegister::finish(std::string_view rule) && {
    page_ += documents::TITTABLEHTM(kClosingStyle, "f0", columns_, rule);
    page_ += documents::kPageTail;
    return std::move(page_);
}

}  // namespace kvq::reports
