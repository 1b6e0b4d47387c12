#include "card/CardSave.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/Container.h"
#include "common/Ident.h"
#include "platform/dbf/UndoJournal.h"
#include "platform/dbf/Workspace.h"
#include "platform/fault/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SafeFileName.h"
#include "platform/files/ScratchFolder.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"

namespace kvq::card {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Every card row names a field of COMP; a dictionary that names another field would leave a
// half-written record.
std::string missingField(const Card& card, dbf::Table& comp) {
    for (const char* field :
         {"ID_", "D_READ", "COUNT_", "M_", "COMNT_", "PICT_", "PICT_HW", "PICT_ROT"}) {
        if (comp.fieldIndex(field) < 0) {
            return field;
        }
    }
    for (const auto* rows : {&card.ACOMPDATA, &card.ACOMPOS, &card.ACOMPUCH}) {
        for (const CardRow& row : *rows) {
            if (comp.fieldIndex(text::trim(row.field)) < 0) {
                return text::trim(row.field);
            }
        }
    }
    return {};
}

// Puts COMP on the card's computer: the record it was opened on when that still carries the
// identifier, else the record that does.
bool goToComputer(dbf::Table& comp, Card& card, const std::string& id) {
    if (card.record >= 1 && card.record <= comp.recCount()) {
        comp.go(card.record);
        if (!comp.deleted() && text::equalTrimmed(comp.getString("ID_"), id)) {
            return true;
        }
    }
    uint32_t found = 0;
    comp.scanRecords(
        [&found](dbf::Table& r) {
            if (found == 0) {
                found = r.recno();
            }
        },
        [&id](const dbf::Table& r) {
            return !r.deleted() && text::equalTrimmed(r.getString("ID_"), id);
        });
    if (found == 0) {
        return false;
    }
    comp.go(found);
    card.record = found;
    return true;
}

void writeRows(const Card& card, dbf::Record& comp) {
    for (const CardRow& row : card.ACOMPDATA) {
        comp.set(text::trim(row.field), text::trim(row.value));
    }
    for (const CardRow& row : card.ACOMPOS) {
        comp.set(text::trim(row.field), row.code.empty() ? row.value : row.code);
    }
    for (const CardRow& row : card.ACOMPUCH) {
        const std::string field = text::trim(row.field);
        const std::string value = row.code.empty() ? row.value : row.code;
        if (fieldKey(field) == "CABIN_" && !text::equalTrimmed(comp.getString(field), value)) {
            // Off the plan of the old cabinet; position and mirroring stay.
            comp.set("PICT_", std::string());
            comp.set("PICT_HW", 0.0);
            comp.set("PICT_ROT", 0.0);
        }
        comp.set(field, value);
    }
}

// What a save writes, built in memory before the first write.
struct Changes {
    std::optional<dbf::Record> computer;  // the COMP record as it is to be
    bool newComputer = false;             // appended, else written over the current record
    bool software = false;                // the computer's SOFT rows replaced
    std::vector<uint32_t> oldPrograms;    // SOFT records to delete-mark
    std::vector<dbf::Record> programs;    // SOFT records to append
};

// SAVESOFT: the computer's SOFT rows to delete-mark and the card's programs as new records.
void SAVESOFT(Context& ctx, const Card& card, const std::string& identifier, Changes& changes) {
    // Rows are found by the identifier; a blank one would match unrelated rows.
    if (text::trim(identifier).empty()) {
        return;
    }
    dbf::Table& soft = ctx.db.table("SOFT");
    changes.software = true;
    for (const uint32_t r : soft.recordsHolding("ID_COMP", identifier)) {
        soft.go(r);
        if (!soft.deleted()) {
            changes.oldPrograms.push_back(r);
        }
    }
    soft.go(soft.recCount() + 1);
    for (const SoftRow& row : card.ASOFT) {
        const auto date = dbf::Date::fromText(row.installDate);
        dbf::Record r = soft.blankRecord();
        r.set("ID_COMP", identifier);
        r.set("NAME_", row.name);
        r.set("PUBLISH_", row.publisher);
        r.set("DATE_", date ? *date : dbf::Date{});
        r.set("PATH_", row.folder);
        r.set("ID_LIC", row.licence);
        r.set("COUNT_", 1.0);
        r.set("COMNT_", row.comment);
        changes.programs.push_back(std::move(r));
    }
}

// Writes the changes so that a crash at any moment leaves the computer as it was or as saved:
// under the journal that undoes them (shell/SaveJournal.h), the program rows first (old ones
// marked, new ones appended in one write), then the computer's record in one write. False,
// after a stop box, when nothing is written.
bool writeChanges(Context& ctx, const Changes& c) {
    dbf::Table& comp = ctx.db.table("COMP");
    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::UndoJournal journal;
    journal.noteTable(comp, c.newComputer ? 1 : 0);
    if (!c.newComputer) {
        journal.noteOverwrite(comp, comp.recno());
    }
    if (c.software) {
        journal.noteTable(soft, static_cast<uint32_t>(c.programs.size()));
        for (const uint32_t r : c.oldPrograms) {
            journal.noteDeleteMark(soft, r);
        }
    }
    return shell::changeUnderJournal(ctx, journal, "данные карточки не сохранены", [&] {
        KVQ_FAULT_POINT(fault::Point::CardSaveAfterJournal);
        if (c.software) {
            for (const uint32_t r : c.oldPrograms) {
                soft.go(r);
                soft.deleteRecord();
                KVQ_FAULT_POINT(fault::Point::CardSaveOldProgramMarked);
            }
            soft.append(c.programs);
            KVQ_FAULT_POINT(fault::Point::CardSaveAfterPrograms);
        }
        if (c.newComputer) {
            comp.append({*c.computer});
        } else {
            comp.overwrite(*c.computer);
        }
        KVQ_FAULT_POINT(fault::Point::CardSaveAfterComputer);
    });
}

bool reopenWorkingCopies(Context& ctx) {
    const std::pair<const char*, const char*> copies[] = {
        {"compa.dbf", "COMP"}, {"softa.dbf", "SOFT"}, {"dopoa.dbf", "DOPO"}};
    for (const auto& [file, alias] : copies) {
        if (ctx.db.tryOpen(ctx.PATHDATA / file, alias, dbf::Access::Exclusive) == nullptr) {
            return false;
        }
    }
    ctx.db.select("COMP");
    return true;
}

SaveOutcome exportCard(Context& ctx, const std::string& id) {
    ctx.db.closeAll();
    KVQ_FAULT_POINT(fault::Point::TransferBeforeWrite);
    const fs::path file = transferFileName(ctx, id);
    const TransferResult written = writeTransferFile(ctx, file, id);
    if (written.ok) {
        for (const char* member : kTransferMembers) {
            std::error_code ec;
            fs::remove(ctx.PATHDATA / member, ec);
        }
        ctx.dialogs->information(ctx.CNAMEAPP, "Данные сохранены в файле\n" + file.string());
        return SaveOutcome::Exported;
    }
    std::string text =
        (written.diskFull ? files::diskFullText(file.string(), "файл данных компьютера не записан")
                          : "Не удалось записать файл данных компьютера\n" + file.string() + "\n" +
                                written.error) +
        "\nДанные компьютера остались в папке " + ctx.PATHDATA.string();
    if (reopenWorkingCopies(ctx)) {
        // Closing ends the program, and the next start here empties the working copies.
        text +=
            "\nОсвободите место и нажмите \"Сохранить\" еще раз: после закрытия карточки "
            "следующий запуск программы с этого носителя заменит эти данные";
    } else {
        text += "\nТаблицы не удалось открыть снова: " + ctx.db.lastError();
    }
    ctx.dialogs->stop(ctx.CNAMEAPP, text);
    return SaveOutcome::NotExported;
}

}  // namespace

void endPortableRun(Context& ctx) {
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        ctx.db.close(alias);
    }
    bool holdsData = false;
    for (const char* member : kTransferMembers) {
        const fs::path file = ctx.PATHDATA / member;
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            continue;
        }
        dbf::Workspace ws;
        dbf::Table* t = ws.tryOpen(file, "COPY", dbf::Access::SharedReadOnly);
        // A copy that cannot be read is left for the user to look at.
        holdsData = holdsData || t == nullptr || t->count() > 0;
    }
    if (holdsData) {
        return;
    }
    for (const char* member : kTransferMembers) {
        std::error_code ec;
        fs::remove(ctx.PATHDATA / member, ec);
    }
}

fs::path transferFileName(const Context& ctx, const std::string& identifier) {
    return ctx.PATHPXW /
           (files::safeFileName(ctx.COMPNAME, "computer") + "_" + text::trim(identifier) + ".pxw");
}

TransferResult writeTransferFile(const Context& ctx, const fs::path& file,
                                 const std::string& identifier) {
    const std::string id = text::trim(identifier);
    std::vector<fs::path> members;
    for (const char* member : kTransferMembers) {
        members.push_back(ctx.PATHDATA / member);
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const common::MergeResult merged = common::MERGEFILE(ctx.PATHTMP, file, members, true, id);
    if (!merged) {
        return {false, merged.error, merged.diskFull};
    }
    KVQ_FAULT_POINT(fault::Point::TransferAfterRename);
    const auto fail = [&](const std::string& why) {
        std::error_code rc;
        fs::remove(file, rc);
        return TransferResult{false, why};
    };
    // Read back: the comment, the members in their order, and each member's bytes.
    if (common::EXTRFILE(file) != id) {
        return fail("Файл прочитан с другим комментарием");
    }
    {
        std::ifstream in(file, std::ios::binary);
        const auto length = common::readDescriptorLength(in);
        const auto entries = length ? common::READDESCR(in, *length) : std::nullopt;
        if (!entries || entries->size() != std::size(kTransferMembers) + 1) {
            return fail("Оглавление файла не прочитано");
        }
        for (size_t i = 0; i < std::size(kTransferMembers); ++i) {
            if ((*entries)[i + 1].name != kTransferMembers[i]) {
                return fail("Оглавление файла не прочитано");
            }
        }
    }
    std::error_code tempError;
    const files::ScratchFolder check(
        ctx.PATHTMP.empty() ? fs::temp_directory_path(tempError) : ctx.PATHTMP, "kartcheck-");
    if (check.path().empty()) {
        return fail("Не удалось создать временную папку для проверки файла");
    }
    if (!common::EXTRFILE(file, std::nullopt, true, check.path())) {
        return fail("Файл не читается");
    }
    for (const char* member : kTransferMembers) {
        const auto original = readBytes(ctx.PATHDATA / member);
        const auto back = readBytes(check.path() / member);
        if (!original || !back || *original != *back) {
            return fail(std::string("Файл не совпадает с таблицей ") + member);
        }
    }
    return {true, {}};
}

SaveOutcome SAVEKART(Context& ctx, Card& card, const std::string& comment) {
    if (!ctx.db.isOpen("COMP") || !ctx.db.isOpen("SOFT")) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Таблицы компьютеров не открыты, данные не сохранены");
        return SaveOutcome::Refused;
    }
    dbf::Table& comp = ctx.db.select("COMP");
    if (const std::string field = missingField(card, comp); !field.empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "В таблице компьютеров нет поля " + field + "\nДанные не сохранены");
        return SaveOutcome::Refused;
    }
    std::string id = text::trim(card.IDCOMP);
    const bool creating = card.mode != CardMode::Stored && id.empty();
    if (!creating && !goToComputer(comp, card, id)) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Компьютер " + id + " не найден в базе, данные не сохранены");
        return SaveOutcome::Refused;
    }
    Changes changes;
    changes.newComputer = creating;
    changes.computer = creating ? comp.blankRecord() : comp.currentRecord();
    dbf::Record& record = *changes.computer;
    if (creating) {
        id = common::CREATEID(*ctx.clock, "c");
        record.set("ID_", id);
        record.set("D_READ", ctx.clock->now().date.toText());
        record.set("COUNT_", 1.0);
        record.set("M_", 0.0);  // unmarked, never blank
    }
    if (card.LSAVECOMP || creating) {
        writeRows(card, record);
    }
    record.set("COMNT_", comment);
    if (card.LSAVESOFT) {
        SAVESOFT(ctx, card, id, changes);
    }
    if (!writeChanges(ctx, changes)) {
        // A write that failed part way (a full disk) is undone: the card keeps what was typed,
        // and the user can make room and save again.
        if (!creating) {
            comp.go(card.record);
        }
        return SaveOutcome::Refused;
    }
    if (creating) {
        card.record = comp.recno();
        card.IDCOMP = id;
    }
    card.LSAVECOMP = false;
    if (changes.software) {
        card.LSAVESOFT = false;
    }
    comp.go(card.record);

    if (card.mode == CardMode::Portable) {
        return exportCard(ctx, id);
    }
    ctx.dialogs->information(ctx.CNAMEAPP, "Данные сохранены в базе");
    return SaveOutcome::Stored;
}

}  // namespace kvq::card
