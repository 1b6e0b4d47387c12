#include "shell/Tables.h"

#include <system_error>
#include <vector>

#include "platform/errors/ErrorHandler.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"
#include "shell/ShippedTables.h"
#include "shell/TableCheck.h"

namespace kvq::shell {

namespace fs = std::filesystem;

namespace {

const std::string kReadOnlyHint =
    "Переносной режим записывает рабочие копии таблиц в папку DATA: программа должна лежать на "
    "носителе, доступном для записи.";

// A start whose pack met a full disk goes on with the tables as they are.
std::string packLeftText(const std::string& file) {
    return "Недостаточно места на диске для файла " + file +
           ": удаленные записи не убраны из таблиц при запуске.\nТаблицы не изменены, программа "
           "продолжит работу с ними. Освободите место на диске: таблицы будут сжаты при следующем "
           "запуске.";
}

}  // namespace

bool OPENAPPDATA(Context& ctx, const fs::path& dataFolder) {
    const bool portable = ctx.APPTYPE == AppType::Portable;
    // The working copies this start made: a start that fails takes them back (on a full stick
    // they hold the room the user needs).
    std::vector<fs::path> made;
    const auto fail = [&](const std::string& text) {
        ctx.db.closeAll();
        for (const fs::path& copy : made) {
            std::error_code ec;
            fs::remove(copy, ec);
        }
        ctx.dialogs->stop(ctx.CNAMEAPP, text);
        return false;
    };
    std::string openError;
    std::string packLeft;  // the table a full disk left unpacked
    const auto open = [&](const fs::path& file, const char* alias, const std::string& shown) {
        try {
            return &ctx.db.open(file, alias, dbf::Access::Exclusive);
        } catch (const dbf::DbfError& e) {
            ctx.db.clearNetworkError();
            openError = shell::openingFault(e, shown, shell::Advice::DataTable);
            return static_cast<dbf::Table*>(nullptr);
        }
    };

    // Every opening of the tables first undoes a card save that a crash cut short.
    if (!shell::rollBackUnfinishedSave(ctx)) {
        ctx.db.closeAll();
        return false;
    }
    try {
        for (const auto& t : shell::dataTables()) {
            const std::string alias = t.alias;
            const bool computerTable = alias == "COMP" || alias == "SOFT" || alias == "DOPO";
            if (portable && (alias == "SSRVC" || alias == "SRVC")) {
                continue;
            }
            // The name as shipped, else the same name in another case (as a case-blind file
            // system finds it); something other than a file under the name, or a name that
            // cannot be looked at (a folder out of reach), is opened, so that it is told apart
            // from a missing table.
            fs::path file = dataFolder / t.file;
            std::error_code ec;
            const bool seen = fs::exists(fs::symlink_status(file, ec));
            if (!seen && (!ec || ec == std::errc::no_such_file_or_directory)) {
                file = files::findNoCase(dataFolder, t.file);
            }
            if (file.empty()) {
                return fail("Не найдена таблица " + (dataFolder / t.file).string() + ".\n" +
                            shell::kDamagedHint);
            }
            const std::string shown = file.string();
            if (portable && computerTable) {
                const fs::path copy = dataFolder / (fs::path(t.file).stem().string() + "a.dbf");
                std::string error;
                std::error_code cause;
                if (!files::copyFileAtomically(file, copy, error, &cause)) {
                    if (files::isDiskFull(cause)) {
                        return fail(files::diskFullText(copy.string(),
                                                        "рабочая копия таблицы не записана"));
                    }
                    return fail("Нельзя записать рабочую копию " + copy.string() + ": " + error +
                                "\n" + kReadOnlyHint);
                }
                made.push_back(copy);
                file = copy;
            }
            dbf::Table* tab = open(file, t.alias, shown);
            if (!tab) {
                return fail(openError);
            }
            if (std::string fault =
                    shell::tableFault(*tab, shown, shell::Advice::DataTable, t.alias);
                !fault.empty()) {
                return fail(fault);
            }
            if (portable && computerTable) {
                tab->zap();
            } else if (alias != "COMPSTRU") {
                if (alias == "SOFT" || alias == "DOPO") {
                    // A card finds its computer's rows by ID_COMP: taken in the pack's pass.
                    tab->holdRecordsOf("ID_COMP");
                } else if (alias == "COMP") {
                    // An import looks its computer up by ID_.
                    tab->holdRecordsOf("ID_");
                }
                if (packLeft.empty()) {
                    try {
                        tab->pack();
                    } catch (const dbf::DiskFullError& e) {
                        // The pack only tidies: the table is as it was, the deleted records stay
                        // hidden, and the next start packs again. The tables after it are left
                        // as they are too: the disk has no room for their new files either.
                        packLeft = e.file().empty() ? file.string() : e.file();
                        errors::ErrorHandler::noteShown(packLeftText(packLeft), e.what(),
                                                        "kvq::dbf::DiskFullError");
                    }
                }
            }
            if (!portable && alias == "COMP") {
                // Only the marked records are written: an unmarked register costs no writes.
                tab->replaceAll("M_", 0.0,
                                [](const dbf::Table& r) { return r.getNumber("M_") != 0; });
            }
        }
    } catch (const dbf::DbfError& e) {
        // Packing or emptying could not write the file (a folder out of reach; in the portable
        // mode a full disk too).
        return fail(shell::writeFault(e, portable ? "рабочая копия таблицы не очищена"
                                                  : "таблица не сжата при запуске") +
                    (portable ? dynamic_cast<const dbf::DiskFullError*>(&e) == nullptr
                                    ? "\n" + kReadOnlyHint
                                    : std::string()
                              : "\nТаблицы не изменены."));
    }
    if (!packLeft.empty()) {
        ctx.dialogs->exclamation(ctx.CNAMEAPP, packLeftText(packLeft));
    }
    ctx.db.select("COMP").goTop();
    return true;
}

void INITARRAYCOMP(Context& ctx, CardState& card) {
    card.ACOMPDATA.clear();
    card.ACOMPOS.clear();
    card.ACOMPUCH.clear();
    dbf::Table& dict = ctx.db.table("COMPSTRU");
    const dbf::RecordPointerGuard keep(dict);
    std::vector<CardRow>* sections[] = {&card.ACOMPDATA, &card.ACOMPOS, &card.ACOMPUCH};
    // Record order, whatever order or filter the column chooser left on the table.
    dict.scanRecords([&sections](dbf::Table& r) {
        const auto s = static_cast<int>(r.getNumber("SECT_"));
        if (s >= 1 && s <= 3) {
            sections[s - 1]->push_back(CardRow{text::trim(r.getString("NAME_")), " ",
                                               text::trim(r.getString("FIELD_")), ""});
        }
    });
}

}  // namespace kvq::shell
