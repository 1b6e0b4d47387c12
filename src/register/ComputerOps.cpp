/*
 * Operations on the computer table COMP. They load the three reference lists into the context,
 * filter COMP by cabinet or responsible person, check for a current computer, copy a computer with
 * or without its programs, and delete a computer with its dependent rows. Copy and delete first
 * gather every change in memory, then note it in an UndoJournal and apply it inside
 * shell::changeUnderJournal. A run that stops part way can then be undone, and fault points mark
 * the gaps between writes. Every operation that reaches its writes leaves COMP as the selected
 * table.
 */
#include "register/ComputerOps.h"

#include <vector>

#include "common/Ident.h"
#include "platform/dbf/UndoJournal.h"
#include "platform/fault/FaultPoint.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "shell/SaveJournal.h"

namespace kvq::reg {

namespace {

// Record numbers of the visible records of a table whose field equals the identifier.
std::vector<uint32_t> recordsOf(dbf::Table& t, const char* field, const std::string& id) {
    std::vector<uint32_t> found;
    if (t.fieldIndex(field) < 0) {
        return found;
    }
    // Only records passing scan's selection are collected, and the comparison is on trimmed
    // values.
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
    // The old filter is cleared first. A choice whose index is out of range (index 5 on a 3-row
    // list) leaves COMP unfiltered with an empty status.
    comp.setFilter({});
    ctx.CABOTLFILTER.clear();
    std::string status;
    if (choice) {
        const bool cabinet = choice->option == FilterOption::Cabinet;
        const RefList& list = cabinet ? ctx.ASPISCAB : ctx.ASPISOTL;
        if (choice->index >= 0 && choice->index < static_cast<int>(list.size())) {
            const RefRow& row = list[static_cast<size_t>(choice->index)];
            const std::string field = cabinet ? "CABIN_" : "OTV_L";
            const std::string code = row.code;
            // CABOTLFILTER keeps a text form of the same condition, such as CABIN_ = "code", while
            // the predicate below does the actual filtering.
            ctx.CABOTLFILTER = field + " = \"" + code + "\"";
            status = (cabinet ? "  Выбрано по кабинету - " : "  Выбрано по отв.лицу - ") + row.name;
            // field and code are captured by value because the predicate outlives this call.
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
    // A current computer needs COMP open, not at eof, a record number within 1..recCount, and no
    // delete mark.
    return !comp.eof() && comp.recno() >= 1 && comp.recno() <= comp.recCount() && !comp.deleted();
}

bool copyComputer(Context& ctx) {
    if (!hasCurrentComputer(ctx)) {
        return false;
    }
    dbf::Table& comp = ctx.db.select("COMP");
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
    // Software is copied only when the first answer is a bool set to true; an empty answer or
    // another type means no.
    const bool withSoftware = !answer->empty() && std::holds_alternative<bool>(answer->front()) &&
                              std::get<bool>(answer->front());

    // The copy is built whole in memory: every field of the source, then its own identifier
    // and no place on a cabinet plan.
    dbf::Record copy = comp.currentRecord();
    copy.set("ID_", newId);
    // Each plan field is reset only when COMP has it.
    if (comp.fieldIndex("PICT_") >= 0) {
        copy.set("PICT_", std::string());
    }
    if (comp.fieldIndex("PICT_HW") >= 0) {
        copy.set("PICT_HW", 0.0);
    }
    if (comp.fieldIndex("PICT_ROT") >= 0) {
        copy.set("PICT_ROT", 0.0);
    }
    std::vector<dbf::Record> programs;
    dbf::Table* soft = nullptr;
    // An empty identifier would take the rows of no computer at all.
    if (withSoftware && !text::trim(sourceId).empty()) {
        soft = &ctx.db.table("SOFT");
        for (uint32_t r : recordsOf(*soft, "ID_COMP", sourceId)) {
            soft->go(r);
            // Each program row starts blank, gets the listed fields from the source row and the
            // new computer's identifier, and has COUNT_ set to 1.
            dbf::Record row = soft->blankRecord();
            row.set("ID_COMP", newId);
            for (const char* field : {"NAME_", "PUBLISH_", "ID_LIC", "DATE_", "PATH_", "COMNT_"}) {
                row.set(field, soft->get(field));
            }
            row.set("COUNT_", 1.0);
            programs.push_back(std::move(row));
        }
    }

    // The computer and its programs go in together: a run that ends part way is undone by the
    // next start.
    dbf::UndoJournal journal;
    // The second argument matches the number of records this change appends: one computer and
    // programs.size() program rows. Delete passes 0 because it appends nothing.
    journal.noteTable(comp, 1);
    if (soft != nullptr) {
        journal.noteTable(*soft, static_cast<uint32_t>(programs.size()));
    }
    const bool written = shell::changeUnderJournal(ctx, journal, "компьютер не скопирован", [&] {
        comp.append({copy});
        KVQ_FAULT_POINT(fault::Point::ComputerCopyComputer);
        if (soft != nullptr) {
            soft->append(programs);
        }
    });
    // COMP is made the selected table again, whatever the write selected.
    ctx.db.select("COMP");
    if (written) {
        // Only a successful copy moves COMP to its bottom record; after a failure its position is
        // left as it was.
        comp.goBottom();
    }
    return written;
}

bool deleteComputer(Context& ctx) {
    if (!hasCurrentComputer(ctx)) {
        return false;
    }
    dbf::Table& comp = ctx.db.select("COMP");
    const std::string question = "Удалить компьютер " + text::trim(comp.getString("COMP_NAME")) +
                                 " Инв № " + text::trim(comp.getString("INV_N")) + " из базы ?";
    // Answering no returns before anything is gathered or written.
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    const uint32_t computer = comp.recno();
    const std::string id = comp.getString("ID_");
    // What goes with the computer: its programs and service records are marked, its devices
    // detached. Dependent rows are found by the identifier; a blank one would match unrelated
    // rows.
    struct Rows {
        dbf::Table* table;
        std::vector<uint32_t> records;
        bool detach;  // ID_COMP emptied, else marked as deleted
    };
    std::vector<Rows> dependent;
    // A blank identifier gathers no dependents, so only the computer itself is marked.
    if (!text::trim(id).empty()) {
        for (const auto& [alias, detach] :
             {std::pair{"SOFT", false}, {"DOPO", true}, {"SRVC", false}}) {
            if (ctx.db.isOpen(alias)) {
                dbf::Table& t = ctx.db.table(alias);
                dependent.push_back({&t, recordsOf(t, "ID_COMP", id), detach});
            }
        }
    }
    dbf::UndoJournal journal;
    for (const Rows& rows : dependent) {
        // Detached rows are noted as overwrites so their old ID_COMP can be restored, and marked
        // rows as delete marks. The computer is noted last.
        journal.noteTable(*rows.table, 0);
        for (const uint32_t r : rows.records) {
            if (rows.detach) {
                journal.noteOverwrite(*rows.table, r);
            } else {
                journal.noteDeleteMark(*rows.table, r);
            }
        }
    }
    journal.noteTable(comp, 0);
    journal.noteDeleteMark(comp, computer);
    // The writes follow the order of the notes, so the computer's delete mark is the last change
    // made.
    const bool written = shell::changeUnderJournal(ctx, journal, "компьютер не удален", [&] {
        for (const Rows& rows : dependent) {
            for (const uint32_t r : rows.records) {
                rows.table->go(r);
                if (rows.detach) {
                    rows.table->set("ID_COMP", std::string());
                } else {
                    rows.table->deleteRecord();
                }
                KVQ_FAULT_POINT(fault::Point::ComputerDeleteMarked);
            }
        }
        comp.go(computer);
        comp.deleteRecord();
    });
    ctx.db.select("COMP");
    // COMP goes to its top record after the attempt, whether or not the delete was written.
    comp.goTop();
    return written;
}

}  // namespace kvq::reg
