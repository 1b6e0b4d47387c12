#include "card/CardSave.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/Container.h"
#include "common/Ident.h"
#include "platform/files/SafeFileName.h"
#include "platform/files/ScratchFolder.h"
#include "platform/text/TextUtil.h"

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

void writeRows(const Card& card, dbf::Table& comp) {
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
    std::string text = "Не удалось записать файл данных компьютера\n" + file.string() + "\n" +
                       written.error + "\nДанные компьютера остались в папке " +
                       ctx.PATHDATA.string();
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
        return {false, merged.error};
    }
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

void SAVESOFT(Context& ctx, Card& card, const std::string& identifier) {
    // Rows are found by the identifier; a blank one would match unrelated rows.
    if (text::trim(identifier).empty()) {
        return;
    }
    dbf::Table& soft = ctx.db.table("SOFT");
    soft.scanRecords([](dbf::Table& r) { r.deleteRecord(); },
                     [&identifier](const dbf::Table& r) {
                         return !r.deleted() &&
                                text::equalTrimmed(r.getString("ID_COMP"), identifier);
                     });
    for (const SoftRow& row : card.ASOFT) {
        const auto date = Date::fromText(row.installDate);
        soft.appendBlank();
        soft.set("ID_COMP", identifier);
        soft.set("NAME_", row.name);
        soft.set("PUBLISH_", row.publisher);
        soft.set("DATE_", date ? *date : Date{});
        soft.set("PATH_", row.folder);
        soft.set("ID_LIC", row.licence);
        soft.set("COUNT_", 1.0);
        soft.set("COMNT_", row.comment);
    }
    card.LSAVESOFT = false;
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
    const bool creating = card.mode != 2 && id.empty();
    if (!creating && !goToComputer(comp, card, id)) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Компьютер " + id + " не найден в базе, данные не сохранены");
        return SaveOutcome::Refused;
    }
    if (card.LSAVECOMP || creating) {
        if (creating) {
            id = common::CREATEID(*ctx.clock, "c");
            comp.appendBlank();
            comp.set("ID_", id);
            comp.set("D_READ", ctx.clock->now().date.toText());
            comp.set("COUNT_", 1.0);
            comp.set("M_", 0.0);  // unmarked, never blank
            card.record = comp.recno();
            card.IDCOMP = id;
        }
        writeRows(card, comp);
        card.LSAVECOMP = false;
    }
    comp.set("COMNT_", comment);
    if (card.LSAVESOFT) {
        SAVESOFT(ctx, card, id);
    }
    comp.go(card.record);

    if (card.mode == 0) {
        return exportCard(ctx, id);
    }
    ctx.dialogs->information(ctx.CNAMEAPP, "Данные сохранены в базе");
    return SaveOutcome::Stored;
}

}  // namespace kvq::card
