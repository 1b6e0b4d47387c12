#include "reports/SoftwareRegisters.h"

#include <unordered_map>
#include <vector>

#include "documents/HtmlPage.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/RegisterPage.h"
#include "reports/TablePasses.h"

namespace kvq::reports {

namespace {

using documents::htmlEscape;
using documents::htmlValue;

std::string field(const dbf::Table& t, std::string_view name) {
    return htmlValue(t.get(name));
}

std::string computerCaption(const dbf::Table& comp) {
    return "Компьютер - " + htmlEscape(text::rtrim(comp.getString("COMP_NAME")));
}

}  // namespace

void REPKESTROVAH(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::RecordPointerGuard keep(comp);
    const bool marked = onlyMarked(comp);
    // One pass over SOFT instead of one per computer; rows stay in table order.
    const RowIndex programs = indexInTableOrder(soft, "ID_COMP");
    const PageNames licences(ctx.ASPISLIC);

    FixedRegister page({30, 380, 150, 100}, "Реестр компьютеров с установленным ПО",
                       {"№№", "Наименование ПО", "Лицензия", "Дата установки"});
    comp.scan([&](dbf::Table& c) {
        if (!listed(c, marked)) {
            return;
        }
        const std::string id = c.getString("ID_");
        page.group(computerCaption(c) + " (" + htmlEscape(id) + ")");
        int n = 0;
        for (const uint32_t r : rowsOf(programs, id)) {
            soft.go(r);
            page.row({numberCell(++n), field(soft, "NAME_"), licences(soft.getString("ID_LIC")),
                      centred(field(soft, "DATE_"))});
        }
    });
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleLower));
}

void REPSOFTH(Context& ctx, const std::string& reportName) {
    dbf::Table& soft = ctx.db.table("SOFT");
    struct Program {
        std::string name;
        long long count = 0;
    };
    std::vector<Program> programs;
    std::unordered_map<std::string, size_t> byName;
    scanInTableOrder(soft, [&](dbf::Table& s) {
        const std::string name = s.getString("NAME_");
        const auto [it, added] = byName.try_emplace(text::rtrim(name), programs.size());
        if (added) {
            programs.push_back({field(s, "NAME_"), 0});
        }
        ++programs[it->second].count;
    });

    FixedRegister page({30, 450, 100}, "Реестр установленного ПО по организации ",
                       {"№№", "Наименование ПО", "Количество"});
    int n = 0;
    for (const Program& p : programs) {
        page.row({numberCell(++n), p.name, centred(text::padLeft(std::to_string(p.count), 10))});
    }
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleLower));
}

void REPSOFTCOMPH(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::RecordPointerGuard keep(comp);
    // The name of the first computer of each identifier that a search of COMP from its first
    // record through the list's filter finds, looked up once for all SOFT rows.
    std::unordered_map<std::string, std::string> names;
    comp.scan([&](dbf::Table& c) {
        names.try_emplace(text::rtrim(c.getString("ID_")), field(c, "COMP_NAME"));
    });

    const PageNames licences(ctx.ASPISLIC);
    struct Installation {
        std::string computer, date, licence, folder;
    };
    struct Program {
        std::string name;
        std::vector<Installation> installations;
    };
    std::vector<Program> programs;
    std::unordered_map<std::string, size_t> byName;
    scanInTableOrder(soft, [&](dbf::Table& s) {
        const std::string name = s.getString("NAME_");
        const auto [it, added] = byName.try_emplace(text::rtrim(name), programs.size());
        if (added) {
            programs.push_back({htmlEscape(text::trim(name)), {}});
        }
        const auto found = names.find(text::rtrim(s.getString("ID_COMP")));
        programs[it->second].installations.push_back(
            {found != names.end() ? found->second : std::string(), field(s, "DATE_"),
             licences(s.getString("ID_LIC")), htmlEscape(text::trim(s.getString("PATH_")))});
    });

    FixedRegister page({30, 150, 100, 120, 280}, "Реестр установленного ПО по компьютерам",
                       {"№№", "Компьютер", "Дата установ", "Лицензия", "Место установки"});
    for (const Program& p : programs) {
        page.group(p.name);
        int n = 0;
        for (const Installation& i : p.installations) {
            page.row({numberCell(++n), i.computer, i.date, i.licence, i.folder});
        }
    }
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleLower));
}

void REPCOMPDOPO(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& dopo = ctx.db.table("DOPO");
    dbf::RecordPointerGuard keep(comp);
    const bool marked = onlyMarked(comp);
    const PageNames types(reflists::SPISTOARRAY(ctx, "DOPT"));
    const PageNames models(reflists::SPISTOARRAY(ctx, "DOPM"));
    // One pass over DOPO in its current order instead of one per computer.
    const RowIndex devices = indexInCurrentOrder(dopo, "ID_COMP");

    FixedRegister page({30, 200, 200, 100, 100},
                       "Реестр компьютеров с дополнительным оборудованием",
                       {"№№", "Тип оборудования", "Модель", "Инв.номер", "Дата установки"});
    comp.scan([&](dbf::Table& c) {
        if (!listed(c, marked)) {
            return;
        }
        page.group(computerCaption(c) + " (<u>Инв.№ " +
                   htmlEscape(text::rtrim(c.getString("INV_N"))) + "</u>)");
        int n = 0;
        for (const uint32_t r : rowsOf(devices, c.getString("ID_"))) {
            dopo.go(r);
            page.row({numberCell(++n), types(dopo.getString("ID_T")),
                      models(dopo.getString("ID_M")), centred(field(dopo, "INV_N")),
                      centred(field(dopo, "DATE_"))});
        }
    });
    documents::writeReportPage(ctx, reportName, std::move(page).finish(kRuleUpper));
}

}  // namespace kvq::reports
