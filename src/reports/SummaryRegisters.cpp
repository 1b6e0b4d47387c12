#include "reports/SummaryRegisters.h"

#include <cmath>
#include <vector>

#include "documents/HtmlPage.h"
#include "documents/SummaryTable.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/RegisterPage.h"

namespace kvq::reports {

namespace {

using documents::htmlEscape;
using documents::htmlValue;

// Licence code of the programs read from the registry; codes not in the list count under it.
constexpr std::string_view kUnknownLicence = "0000";

void summaryFailed(Context& ctx) {
    ctx.dialogs->stop(ctx.CNAMEAPP,
                      "Не удалось создать временную таблицу итогов. Реестр не сформирован.");
}

std::string wholeNumber(double v) {
    return std::to_string(std::llround(v));
}

template <class Row>
struct Group {
    std::string key;
    std::string label;
    double total = 0;
    std::vector<Row> rows;
};

// The group of a key, opened at the end when there is none yet.
template <class Row>
Group<Row>& groupOf(std::vector<Group<Row>>& groups, std::string_view key, bool& opened) {
    for (Group<Row>& g : groups) {
        if (text::equalTrimmed(g.key, key)) {
            opened = false;
            return g;
        }
    }
    opened = true;
    groups.push_back({std::string(key), {}, 0, {}});
    return groups.back();
}

}  // namespace

void REPSOFTLICH(Context& ctx, const std::string& reportName) {
    dbf::Table& soft = ctx.db.select("SOFT");
    struct Finish {
        Context& ctx;
        dbf::Table& soft;
        ~Finish() {
            soft.dropOrders();
            ctx.db.select("COMP");
        }
    } finish{ctx, soft};
    // Fields of fixed width: without the last one's trailing blanks the key orders and compares
    // as the whole text does, and is cheaper to order by.
    const auto key = [](const dbf::Table& t) {
        return text::rtrim(t.getString("ID_LIC") + t.getString("NAME_"));
    };
    soft.setOrder("lic_name", [key](const dbf::Table& t) { return dbf::Key{key(t)}; });
    const auto summary = documents::SummaryTable::make(ctx, soft, "SLI", key, {"COUNT_"});
    if (!summary) {
        summaryFailed(ctx);
        return;
    }

    struct Row {
        std::string name;
        std::string count;
    };
    std::vector<Group<Row>> groups;
    const RefList& list = ctx.ASPISLIC;
    summary->table().scan([&](dbf::Table& sli) {
        std::string code = sli.getString("ID_LIC");
        const RefRow* row = reflists::findRow(list, code);
        if (row == nullptr) {
            // Counted with the kinds not determined; only the summary's copy changes.
            code = kUnknownLicence;
        }
        const bool fallback = row == nullptr || row == &list.front();
        bool opened = false;
        Group<Row>& g = groupOf(groups, code, opened);
        if (opened) {
            g.label = fallback ? std::string("Лицензия не определена") : htmlEscape(row->name);
        }
        const double count = sli.getNumber("COUNT_");
        g.total += count;
        g.rows.push_back({htmlValue(sli.get("NAME_")), wholeNumber(count)});
    });

    FixedRegister page({30, 500, 100}, "Реестр установленного ПО по лицензиям",
                       {"№№", "Программное обеспечение", "Количество"});
    for (const Group<Row>& g : groups) {
        page.group(g.label + "&nbsp;&nbsp;&nbsp;&nbsp; Всего - " + wholeNumber(g.total));
        int n = 0;
        for (const Row& r : g.rows) {
            page.row({numberCell(++n), r.name, centred(r.count)});
        }
    }
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleLower));
}

void REPOSH(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.select("COMP");
    struct Finish {
        Context& ctx;
        dbf::Table& comp;
        ~Finish() {
            ctx.db.select("COMP");
            comp.dropOrders();
            comp.goTop();
        }
    } finish{ctx, comp};
    comp.setOrder("softcnt", [](const dbf::Table& t) {
        return dbf::Key{text::rtrim(t.getString("OS_NAME") + t.getString("OS_ID"))};
    });
    const auto summary = documents::SummaryTable::make(
        ctx, comp, "SC",
        [](const dbf::Table& t) {
            return text::rtrim(t.getString("OS_NAME") + t.getString("OS_ID") + t.getString("ID_"));
        },
        {"COUNT_"});
    if (!summary) {
        summaryFailed(ctx);
        return;
    }

    using Row = std::vector<std::string>;
    std::vector<Group<Row>> groups;
    const PageNames licences(ctx.ASPISLIC);
    summary->table().scan([&](dbf::Table& sc) {
        const std::string name = text::trim(sc.getString("OS_NAME"));
        bool opened = false;
        Group<Row>& g = groupOf(groups, name, opened);
        if (opened) {
            g.label = htmlEscape(name);
        }
        g.total += sc.getNumber("COUNT_");
        g.rows.push_back({htmlValue(sc.get("COMP_NAME")), htmlValue(sc.get("OS_DATE")),
                          licences(sc.getString("OS_LIC")), htmlValue(sc.get("OS_ID"))});
    });

    FixedRegister page({30, 200, 100, 150, 200}, "Реестр операционных систем",
                       {"№№", "Компьютер", "Дата устан", "Лицензия", "Идентификатор"});
    for (const Group<Row>& g : groups) {
        // Three characters as a rule; a larger total is written in full, never as "***".
        const std::string total = wholeNumber(g.total);
        page.group(g.label + "&nbsp;&nbsp; Всего - " +
                   (total.size() > 3 ? total : text::padLeft(total, 3)));
        int n = 0;
        for (const Row& r : g.rows) {
            Row cells = {numberCell(++n)};
            cells.insert(cells.end(), r.begin(), r.end());
            page.row(cells);
        }
    }
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleLower));
}

}  // namespace kvq::reports
