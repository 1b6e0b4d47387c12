#include "reports/SoftwareRegisters.h"

#include <vector>

#include "documents/HtmlPage.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/FirstMetGroups.h"
#include "reports/RegisterPage.h"
#include "reports/TablePasses.h"

namespace kvq::reports {

namespace {

using documents::PageWriter;
using documents::Stored;

// "Компьютер - " and the name without trailing blanks.
PageWriter& computerCaption(PageWriter& out, const dbf::Table& comp, int name) {
    return out << "Компьютер - " << Stored{text::rtrimView(comp.stored(name))};
}

// Puts a table back on the record a register last read, as reading it there left it.
void goLast(dbf::Table& table, uint32_t recno) {
    if (recno != 0) {
        table.go(recno);
    }
}

}  // namespace

void REPKESTROVAH(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::RecordPointerGuard keep(comp);
    const bool marked = onlyMarked(comp);
    // A computer's rows in table order: through the records of ID_COMP the table holds in
    // memory; under a filter of SOFT (which they do not follow), one pass over SOFT instead.
    const int held = soft.fieldIndex("ID_COMP");
    const bool byHeld =
        held >= 0 && soft.field(held).type == dbf::FieldType::Character && !soft.hasFilter();
    const FieldGroups programs(soft, byHeld ? "" : "ID_COMP", FieldGroups::Pass::RecordOrder);
    const auto rowsOf = [&](std::string_view computerId) {
        if (byHeld) {
            return soft.recordsHoldingStored("ID_COMP", computerId);
        }
        std::vector<uint32_t> rows;
        for (const uint32_t r : programs.records(programs.find(computerId))) {
            rows.push_back(r);
        }
        return rows;
    };
    const PageNames licences(ctx.ASPISLIC);
    const int id = comp.fieldIndex("ID_");
    const int compName = comp.fieldIndex("COMP_NAME");
    const int name = soft.fieldIndex("NAME_");
    const int licence = soft.fieldIndex("ID_LIC");
    const int date = soft.fieldIndex("DATE_");

    FixedRegister page(reportName, ctx, {30, 380, 150, 100},
                       "Реестр компьютеров с установленным ПО",
                       {"№№", "Наименование ПО", "Лицензия", "Дата установки"});
    uint32_t last = 0;
    comp.scan([&](dbf::Table& c) {
        if (!listed(c, marked)) {
            return;
        }
        computerCaption(page.openGroup(), c, compName) << " (" << Stored{c.stored(id)} << ")";
        page.closeGroup();
        int n = 0;
        for (const uint32_t r : rowsOf(c.stored(id))) {
            page.beginRow();
            page.number(++n);
            page.cell().value(soft, r, name);
            page.cell() << licences.ofStored(soft.storedAt(r, licence));
            page.cell().markup("<center> ");
            page.out().value(soft, r, date).markup(" </center>");
            page.endRow();
            last = r;
        }
    });
    goLast(soft, last);
    page.finish(ctx, kRuleLower);
}

void REPSOFTH(Context& ctx, const std::string& reportName) {
    writeSoftwareTotals(ctx, reportName, FirstMetGroups::kRoom);
}

void writeSoftwareTotals(Context& ctx, const std::string& reportName, size_t room) {
    dbf::Table& soft = ctx.db.table("SOFT");
    // The programs by name, in the order their names are first met in record order.
    FirstMetGroups programs(ctx.PATHRPT, FirstMetGroups::Keep::CountsOnly, room);
    if (!groupInRecordOrder(soft, "NAME_", programs)) {
        scratchFailed(ctx, ctx.PATHRPT);
        return;
    }
    const int name = soft.fieldIndex("NAME_");

    FixedRegister page(reportName, ctx, {30, 450, 100}, "Реестр установленного ПО по организации ",
                       {"№№", "Наименование ПО", "Количество"});
    // Each name lies in the record that first had it, far apart: asked for some way ahead.
    FirstMetGroups::Reader ahead = programs.read();
    const auto askAhead = [&] {
        uint32_t first = 0;
        uint32_t count = 0;
        if (ahead.next(first, count)) {
            readAhead(soft, first, name);
        }
    };
    for (uint32_t i = 0; i < kReadAhead; ++i) {
        askAhead();
    }
    FirstMetGroups::Reader rows = programs.read();
    uint32_t first = 0;
    uint32_t count = 0;
    for (int n = 1; rows.next(first, count); ++n) {
        askAhead();
        page.beginRow();
        page.number(n);
        page.cell().value(soft, first, name);
        page.cell() << centred(text::padLeft(std::to_string(count), 10));
        page.endRow();
    }
    if (programs.failed()) {
        scratchFailed(ctx, ctx.PATHRPT);
        return;
    }
    page.finish(ctx, kRuleLower);
}

void REPSOFTCOMPH(Context& ctx, const std::string& reportName) {
    writeSoftwareByComputer(ctx, reportName, FirstMetGroups::kRoom);
}

void writeSoftwareByComputer(Context& ctx, const std::string& reportName, size_t room) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::RecordPointerGuard keep(comp);
    // The first computer of each identifier that a search of COMP from its first record
    // through the list's filter finds, looked up once for all SOFT rows.
    const FieldGroups computers(comp, "ID_", FieldGroups::Pass::CurrentOrder,
                                FieldGroups::Keep::CountsOnly);
    const PageNames licences(ctx.ASPISLIC);
    const int compName = comp.fieldIndex("COMP_NAME");
    const int name = soft.fieldIndex("NAME_");
    const int computer = soft.fieldIndex("ID_COMP");
    const int date = soft.fieldIndex("DATE_");
    const int licence = soft.fieldIndex("ID_LIC");
    const int folder = soft.fieldIndex("PATH_");

    // A computer's programs follow one another in SOFT: the pass that groups the programs
    // looks a computer up once a run of its rows, and the rows find it by record number. Rows
    // of computers mixed in every order keep no runs and look each one up.
    RecordRuns computerRuns(soft.recCount() / 4 + 1);
    std::string lastId;
    bool anyId = false;
    FirstMetGroups programs(ctx.PATHRPT, FirstMetGroups::Keep::Records, room);
    if (!groupInRecordOrder(soft, "NAME_", programs, [&](const dbf::Table& t, uint32_t r) {
            const std::string_view id = t.storedAt(r, computer);
            if (!anyId || id != lastId) {
                anyId = true;
                lastId.assign(id);
                computerRuns.open(r, computers.find(id));
            }
        })) {
        scratchFailed(ctx, ctx.PATHRPT);
        return;
    }
    const auto computerOf = [&](uint32_t r, size_t& cursor) {
        return computerRuns.held() ? computerRuns.at(r, cursor)
                                   : computers.find(soft.storedAt(r, computer));
    };

    // The rows come by program, out of record order: the SOFT bytes of a row some way ahead,
    // its program's name and its computer's name, are asked for early.
    FirstMetGroups::Reader ahead = programs.read();
    uint32_t aheadFirst = 0;
    size_t aheadRun = 0;
    const auto askAhead = [&] {
        uint32_t first = 0;
        uint32_t r = 0;
        if (!ahead.next(first, r)) {
            return;
        }
        if (first != aheadFirst) {
            aheadFirst = first;
            readAhead(soft, first, name);
        }
        for (const int f : {date, licence, folder}) {
            readAhead(soft, r, f);
        }
        if (const uint32_t c = computerOf(r, aheadRun); c != KeyNumbers::kNone) {
            readAhead(comp, computers.firstRecord(c), compName);
        }
    };
    for (uint32_t i = 0; i < kReadAhead; ++i) {
        askAhead();
    }

    FixedRegister page(reportName, ctx, {30, 150, 100, 120, 280},
                       "Реестр установленного ПО по компьютерам",
                       {"№№", "Компьютер", "Дата установ", "Лицензия", "Место установки"});
    FirstMetGroups::Reader rows = programs.read();
    size_t run = 0;
    uint32_t group = 0;  // the first record of the group being written; records start at 1
    uint32_t first = 0;
    uint32_t r = 0;
    int n = 0;
    while (rows.next(first, r)) {
        if (first != group) {
            group = first;
            page.openGroup().storedText(soft.storedAt(first, name));
            page.closeGroup();
            n = 0;
        }
        askAhead();
        page.beginRow();
        page.number(++n);
        const uint32_t c = computerOf(r, run);
        PageWriter& cell = page.cell();
        if (c != KeyNumbers::kNone) {
            cell.value(comp, computers.firstRecord(c), compName);
        }
        page.cell().value(soft, r, date);
        page.cell() << licences.ofStored(soft.storedAt(r, licence));
        page.cell().storedText(soft.storedAt(r, folder));
        page.endRow();
    }
    if (programs.failed()) {
        scratchFailed(ctx, ctx.PATHRPT);
        return;
    }
    page.finish(ctx, kRuleLower);
}

void REPCOMPDOPO(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& dopo = ctx.db.table("DOPO");
    dbf::RecordPointerGuard keep(comp);
    const bool marked = onlyMarked(comp);
    const PageNames types(reflists::SPISTOARRAY(ctx, "DOPT"));
    const PageNames models(reflists::SPISTOARRAY(ctx, "DOPM"));
    // One pass over DOPO in its current order instead of one per computer.
    const FieldGroups devices(dopo, "ID_COMP", FieldGroups::Pass::CurrentOrder);
    const int id = comp.fieldIndex("ID_");
    const int compName = comp.fieldIndex("COMP_NAME");
    const int compInv = comp.fieldIndex("INV_N");
    const int type = dopo.fieldIndex("ID_T");
    const int model = dopo.fieldIndex("ID_M");
    const int inv = dopo.fieldIndex("INV_N");
    const int date = dopo.fieldIndex("DATE_");

    FixedRegister page(reportName, ctx, {30, 200, 200, 100, 100},
                       "Реестр компьютеров с дополнительным оборудованием",
                       {"№№", "Тип оборудования", "Модель", "Инв.номер", "Дата установки"});
    uint32_t last = 0;
    comp.scan([&](dbf::Table& c) {
        if (!listed(c, marked)) {
            return;
        }
        computerCaption(page.openGroup(), c, compName)
            << " (<u>Инв.№ " << Stored{text::rtrimView(c.stored(compInv))} << "</u>)";
        page.closeGroup();
        int n = 0;
        for (const uint32_t r : devices.records(devices.find(c.stored(id)))) {
            page.beginRow();
            page.number(++n);
            page.cell() << types.ofStored(dopo.storedAt(r, type));
            page.cell() << models.ofStored(dopo.storedAt(r, model));
            page.cell().markup("<center> ");
            page.out().value(dopo, r, inv).markup(" </center>");
            page.cell().markup("<center> ");
            page.out().value(dopo, r, date).markup(" </center>");
            page.endRow();
            last = r;
        }
    });
    goLast(dopo, last);
    page.finish(ctx, kRuleUpper);
}

}  // namespace kvq::reports
