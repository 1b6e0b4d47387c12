/*
 * Builds the two HTML device registers from DOPO and writes them as report pages.
 * deviceRegisterPage lists devices in type-code order, only the marked ones when IFMETKADEV finds
 * a mark. typeRegisterPage builds a summary table keyed on type code plus model code, then prints
 * a group row with a total for each type and one row per model under it. Both drop every order on
 * DOPO, set their own temporary order, then drop it and return to the remembered record. REPDOPO
 * and REPDOPOTYPE hand the pages to writeReportPage and leave DOPO selected.
 */
#include "equipment/DeviceRegisters.h"

#include <cmath>
#include <vector>

#include "documents/HtmlPage.h"
#include "documents/RegisterPage.h"
#include "documents/SummaryTable.h"
#include "equipment/DeviceList.h"
#include "reflists/RefList.h"

namespace kvq::equipment {

namespace {

using documents::htmlText;
using documents::TITTABLEHTM;
using documents::TRDATA;

std::string whole(double n) {
    return std::to_string(std::llround(n));
}

// Type code directly followed by model code, with no separator; it is both the "typm" order key
// and the summary table's grouping key.
std::string typeAndModelKey(const dbf::Table& t) {
    return t.getString("ID_T") + t.getString("ID_M");
}

}  // namespace

std::string deviceRegisterPage(Context& ctx) {
    dbf::Table& dopo = ctx.db.select(kDevices);
    const uint32_t saved = dopo.recno();
    // This runs before any order changes. When a mark is found DOPO moves to it, but saved already
    // holds the record to come back to.
    const bool onlyMarked = IFMETKADEV(dopo, saved);
    const RefList types = reflists::SPISTOARRAY(ctx, "DOPT");
    const RefList models = reflists::SPISTOARRAY(ctx, "DOPM");

    // Any order DOPO had, the list's header order included, is dropped here, and the end of the
    // function drops the temporary one too.
    dopo.dropOrders();
    dopo.setOrder("typ", [](const dbf::Table& t) { return dbf::Key{t.get("ID_T")}; });
    std::string page = documents::HTMLHEAD();
    page += documents::CREATETABLEHTM({40, 120, 250, 120, 100});
    page += TITTABLEHTM(documents::kTitleStyle, "f1", 5, kDeviceRegisterTitle);
    page += TRDATA(documents::kHeaderStyle, "f2",
                   {"№№", "Тип ", "Наименование оборудования", "Инв. номер", "Дата ввода"});
    int number = 0;
    for (dopo.goTop(); !dopo.eof(); dopo.skip()) {
        // Only an M_ of exactly 1 counts as marked. number counts written rows only, so skipped
        // devices leave no gaps in the numbering.
        if (onlyMarked && dopo.getNumber("M_") != 1) {
            continue;
        }
        ++number;
        page += TRDATA(documents::kDataStyle, "f6",
                       {"<center>" + std::to_string(number) + "</center>",
                        htmlText(reflists::NAMESPR(types, dopo.getString("ID_T"))),
                        htmlText(reflists::NAMESPR(models, dopo.getString("ID_M"))),
                        htmlText(dopo.getString("INV_N")),
                        "<center>" + documents::htmlValue(dopo.get("DATE_")) + "</center>"});
    }
    page += TITTABLEHTM(documents::kClosingStyle, "f0", 5, documents::kRuleLower);
    page += documents::kPageTail;
    dopo.dropOrders();
    dopo.go(saved);
    return page;
}

std::optional<std::string> typeRegisterPage(Context& ctx) {
    dbf::Table& dopo = ctx.db.select(kDevices);
    const uint32_t saved = dopo.recno();
    const RefList types = reflists::SPISTOARRAY(ctx, "DOPT");
    const RefList models = reflists::SPISTOARRAY(ctx, "DOPM");

    dopo.dropOrders();
    // The summary table is built from DOPO in type-and-model order; its rows carry ID_T, ID_M and
    // COUNT_, as read below.
    dopo.setOrder("typm", [](const dbf::Table& t) { return dbf::Key{typeAndModelKey(t)}; });
    std::unique_ptr<documents::SummaryTable> sli =
        documents::SummaryTable::make(ctx, dopo, "SLI", typeAndModelKey, {"COUNT_"});
    // DOPO is selected and restored before the failure check, so it ends in record order on its
    // remembered record whether or not the table was made.
    ctx.db.select(kDevices);
    dopo.dropOrders();
    dopo.go(saved);
    if (!sli) {
        documents::scratchFailed(ctx, ctx.PATHTMP);
        return std::nullopt;
    }

    struct TypeTotal {
        std::string code;
        std::string name;
        double total = 0;
    };
    std::vector<TypeTotal> tally;
    dbf::Table& totals = sli->table();
    // Keeps one total per type code, in the order the codes first appear in the summary table; a
    // repeated code adds its COUNT_ to the entry already there. Rows A/m1 2, A/m2 3, B/m1 1 give A
    // 5 and B 1.
    totals.scan([&](dbf::Table& t) {
        const std::string code = t.getString("ID_T");
        for (TypeTotal& known : tally) {
            if (known.code == code) {
                known.total += t.getNumber("COUNT_");
                return;
            }
        }
        tally.push_back({code, reflists::NAMESPR(types, code), t.getNumber("COUNT_")});
    });

    std::string page = documents::HTMLHEAD();
    page += documents::CREATETABLEHTM({30, 500, 100});
    page += TITTABLEHTM(documents::kTitleStyle, "f1", 3, kTypeRegisterTitle);
    page += TRDATA(documents::kHeaderStyle, "f2", {"№№", "Наименование оборудования", "Количество"});
    for (const TypeTotal& type : tally) {
        page += TITTABLEHTM(
            documents::kGroupStyle, "f4", 3,
            htmlText(type.name) + "&nbsp;&nbsp;&nbsp;&nbsp; Всего - " + whole(type.total));
        int number = 0;
        // A second scan, limited by the predicate to this type's rows, lists its models; numbering
        // restarts at 1 in each group.
        totals.scan(
            [&](dbf::Table& t) {
                ++number;
                page += TRDATA(documents::kDataStyle, "f6",
                               {"<center> " + std::to_string(number) + " </center>",
                                htmlText(reflists::NAMESPR(models, t.getString("ID_M"))),
                                "<center> " + whole(t.getNumber("COUNT_")) + " </center>"});
            },
            [&](const dbf::Table& t) { return t.getString("ID_T") == type.code; });
    }
    page += TITTABLEHTM(documents::kClosingStyle, "f0", 3, documents::kRuleLower);
    page += documents::kPageTail;
    // The summary table is released before DOPO is selected again.
    sli.reset();
    ctx.db.select(kDevices);
    return page;
}

void REPDOPO(Context& ctx) {
    documents::writeReportPage(ctx, kDeviceRegisterTitle, deviceRegisterPage(ctx));
    ctx.db.select(kDevices);
}

void REPDOPOTYPE(Context& ctx) {
    // Nothing is written when no page was made; DOPO is selected either way.
    if (const auto page = typeRegisterPage(ctx)) {
        documents::writeReportPage(ctx, kTypeRegisterTitle, *page);
    }
    ctx.db.select(kDevices);
}

}  // namespace kvq::equipment
