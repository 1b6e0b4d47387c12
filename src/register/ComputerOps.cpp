#include "register/ComputerOps.h"

#include <vector>

#include "common/FunArr.h"
#include "common/Ident.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"

namespace kvq::reg {

namespace {

// Record numbers of the visible records of a table whose field equals the identifier.
std::vector<uint32_t> recordsOf(dbf::Table& t, const char* field, const std::string& id) {
    std::vector<uint32_t> found;
    if (t.fieldIndex(field) < 0) {
        return found;
    }
    t.scan([&](dbf::Table& r) { found.push_back(r.recno()); },
           [&](const dbf::Table& r) { return text::equalTrimmed(r.getString(field), id); });
    return found;
}

}  // namespace

void loadReferenceLists(Context& ctx) {
    ctx.ASPISLIC = reflists::SPISTOARRAY(ctx, "SLIC");
    ctx.ASPISCAB = reflists::SPISTOARRAY(ctx, "SCAB");
    ctx.ASPISOTL = reflists::SPISTOARRAY(ctx, "SOTL");
}

std::string applyFilter(Context& ctx, const std::optional<FilterChoice>& choice) {
    dbf::Table& comp = ctx.db.select("COMP");
    comp.setFilter({});
    ctx.CABOTLFILTER.clear();
    std::string status;
    if (choice) {
        const bool cabinet = choice->option != 2;
        const RefList& list = cabinet ? ctx.ASPISCAB : ctx.ASPISOTL;
        if (choice->index >= 0 && choice->index < static_cast<int>(list.size())) {
            const RefRow& row = list[static_cast<size_t>(choice->index)];
            const std::string field = cabinet ? "CABIN_" : "OTV_L";
            const std::string code = row.code;
            ctx.CABOTLFILTER = field + " = \"" + code + "\"";
            status = (cabinet ? "  Выбрано по кабинету - " : "  Выбрано по отв.лицу - ") + row.name;
            comp.setFilter([field, code](const dbf::Table& t) {
                return text::equalTrimmed(t.getString(field), code);
            });
        }
    }
    comp.goTop();
    return status;
}

bool hasCurrentComputer(Context& ctx) {
    if (!ctx.db.isOpen("COMP")) {
        return false;
    }
    dbf::Table& comp = ctx.db.table("COMP");
    return !comp.eof() && comp.recno() >= 1 && comp.recno() <= comp.recCount() && !comp.deleted();
}

bool copyComputer(Context& ctx) {
    if (!hasCurrentComputer(ctx)) {
        return false;
    }
    dbf::Table& comp = ctx.db.select("COMP");
    const common::Row values = common::REC2ARRAY(ctx.db, "COMP");
    const std::string sourceId = comp.getString("ID_");
    const std::string newId = common::CREATEID(*ctx.clock, "c");

    FormRequest form;
    form.title = "Копирование данных Инв №" + comp.getString("INV_N");
    form.fields.push_back({"Копировать установленное программное обеспечение", FormValue{true}});
    form.okCaption = "Продолжить";
    form.cancelCaption = "Отмена";
    const FormResult answer = ctx.dialogs->inputForm(form);
    if (!answer) {
        return false;
    }
    const bool withSoftware = !answer->empty() && std::holds_alternative<bool>(answer->front()) &&
                              std::get<bool>(answer->front());

    comp.appendBlank();
    common::ARRAY2REC(ctx.db, "COMP", values);
    comp.set("ID_", newId);
    if (comp.fieldIndex("PICT_") >= 0) {
        comp.set("PICT_", std::string());
    }
    if (comp.fieldIndex("PICT_HW") >= 0) {
        comp.set("PICT_HW", 0.0);
    }
    if (comp.fieldIndex("PICT_ROT") >= 0) {
        comp.set("PICT_ROT", 0.0);
    }

    // An empty identifier would take the rows of no computer at all.
    if (withSoftware && !text::trim(sourceId).empty()) {
        dbf::Table& soft = ctx.db.table("SOFT");
        struct Row {
            dbf::Value name, publisher, licence, date, folder, comment;
        };
        std::vector<Row> rows;
        for (uint32_t r : recordsOf(soft, "ID_COMP", sourceId)) {
            soft.go(r);
            rows.push_back({soft.get("NAME_"), soft.get("PUBLISH_"), soft.get("ID_LIC"),
                            soft.get("DATE_"), soft.get("PATH_"), soft.get("COMNT_")});
        }
        for (const Row& row : rows) {
            soft.appendBlank();
            soft.set("ID_COMP", newId);
            soft.set("NAME_", row.name);
            soft.set("PUBLISH_", row.publisher);
            soft.set("ID_LIC", row.licence);
            soft.set("DATE_", row.date);
            soft.set("PATH_", row.folder);
            soft.set("COMNT_", row.comment);
            soft.set("COUNT_", 1.0);
        }
    }
    ctx.db.select("COMP");
    comp.goBottom();
    return true;
}

bool deleteComputer(Context& ctx) {
    if (!hasCurrentComputer(ctx)) {
        return false;
    }
    dbf::Table& comp = ctx.db.select("COMP");
    const std::string question = "Удалить компьютер " + text::trim(comp.getString("COMP_NAME")) +
                                 " Инв № " + text::trim(comp.getString("INV_N")) + " из базы ?";
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    const std::string id = comp.getString("ID_");
    // Dependent rows are found by the identifier; a blank one would match unrelated rows.
    if (!text::trim(id).empty()) {
        if (ctx.db.isOpen("SOFT")) {
            dbf::Table& soft = ctx.db.table("SOFT");
            for (uint32_t r : recordsOf(soft, "ID_COMP", id)) {
                soft.go(r);
                soft.deleteRecord();
            }
        }
        if (ctx.db.isOpen("DOPO")) {
            dbf::Table& dopo = ctx.db.table("DOPO");
            for (uint32_t r : recordsOf(dopo, "ID_COMP", id)) {
                dopo.go(r);
                dopo.set("ID_COMP", std::string());
            }
        }
        if (ctx.db.isOpen("SRVC")) {
            dbf::Table& srvc = ctx.db.table("SRVC");
            for (uint32_t r : recordsOf(srvc, "ID_COMP", id)) {
                srvc.go(r);
                srvc.deleteRecord();
            }
        }
    }
    ctx.db.select("COMP");
    comp.deleteRecord();
    comp.goTop();
    return true;
}

}  // namespace kvq::reg
