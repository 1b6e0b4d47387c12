/*
 * Builds the HTML page of a cabinet plan and the names it needs. shownPictures fixes the
 * numbering, so the label under picture n and row n of the table describe the same entry.
 */
#include "plans/PlanReport.h"

#include <algorithm>

#include "documents/HtmlPage.h"
#include "documents/RegisterPage.h"
#include "platform/files/SafeFileName.h"
#include "platform/text/TextUtil.h"

namespace kvq::plans {

using text::htmlEscape;
using documents::htmlText;

std::vector<size_t> shownPictures(const std::vector<PlanEntry>& entries) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].placed()) {
            shown.push_back(i);
        }
    }
    return shown;
}

std::string planFileBase(const Cabinet& cabinet) {
    const std::string fallback = "cab" + text::trim(cabinet.code);
    // all_of is true for an empty name, so an empty name also takes the fallback; code " 12" with
    // name ".." gives "cab12".
    const bool nothingLeft = std::all_of(cabinet.name.begin(), cabinet.name.end(), [](char c) {
        return c == '.' || c == '/' || c == '\\' || c == ' ' || c == '\t';
    });
    if (nothingLeft) {
        return fallback;
    }
    return files::safeFileName(cabinet.name, fallback);
}

int pageImageWidth(int outerWidth) {
    // A 1000-pixel window is shown at 700, a 500-pixel one at 500.
    return std::min(outerWidth, kPageImageWidth);
}

std::string pictureLabel(size_t number, const PlanEntry& e) {
    return std::to_string(number) + ". " + e.name;
}

std::string cabinetPlanPage(const std::string& cabinetName, const std::string& pictureFile,
                            int imageWidth, const std::vector<PlanEntry>& entries) {
    using namespace documents;
    std::string page = HTMLHEAD();
    page += CREATETABLEHTM({700});
    page +=
        TITTABLEHTM(documents::kTitleStyle, "f8", 1, "Расположение оборудования - " + htmlText(cabinetName));
    // The file name is HTML-escaped because it goes inside an attribute.
    page += "<tr><td><center> <img src=\"" + htmlEscape(pictureFile) +
            "\"width=" + std::to_string(imageWidth) +
            " border=0  vspace=0></center> </td></tr></table><br>";
    page += CREATETABLEHTM({30, 150, 100, 150, 70, 200});
    page += TITTABLEHTM(documents::kClosingStyle, "f0", 6, documents::kRuleLower);
    page += TRDATA(documents::kHeaderStyle, "f2",
                   {"№", "Наименование", "Инвент. №", "Ответств. лицо", "Дата уст.", "Примечание"});
    const std::vector<size_t> shown = shownPictures(entries);
    // n counts from 1 over the placed entries only, so an unplaced entry gets no row and no
    // number.
    for (size_t n = 1; n <= shown.size(); ++n) {
        const PlanEntry& e = entries[shown[n - 1]];
        page +=
            TRDATA(documents::kDataStyle, "f5",
                   {"<center> " + std::to_string(n) + " </center>", htmlText(e.name),
                    htmlText(e.inv), htmlText(e.person), htmlText(e.date), htmlText(e.comment)});
    }
    // The same lower rule that opens the table also closes it.
    page += TITTABLEHTM(documents::kClosingStyle, "f0", 6, documents::kRuleLower);
    page += kPageTail;
    return page;
}

}  // namespace kvq::plans
