#include "shell/Tables.h"

#include <system_error>

#include "platform/files/AtomicFile.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"
#include "shell/ShippedTables.h"

namespace kvq {

namespace fs = std::filesystem;

namespace {

const std::string kReadOnlyHint =
    "Переносной режим записывает рабочие копии таблиц в папку DATA: программа должна лежать на "
    "носителе, доступном для записи.";

// What the user can do about a table that is missing or cannot be read; the file is left as it is.
const std::string kDamagedHint =
    "Восстановите данные из резервной копии (запуск программы с ключом V или меню "
    "\"Служебные\" - \"Резервные копии\") или исправьте файл, затем запустите программу снова. "
    "Файл не изменен.";

}  // namespace

bool OPENAPPDATA(Context& ctx, const fs::path& dataFolder) {
    const bool portable = ctx.APPTYPE == AppType::Portable;
    const auto fail = [&](const std::string& text) {
        ctx.db.closeAll();
        ctx.dialogs->stop(ctx.CNAMEAPP, text);
        return false;
    };
    const auto open = [&](const fs::path& file, const char* alias) -> dbf::Table* {
        try {
            return &ctx.db.open(file, alias, dbf::Access::Exclusive);
        } catch (const dbf::DbfError&) {
            return nullptr;
        }
    };
    // `shown` is the file the user knows (the table, not its working copy).
    const auto openFailed = [&](const fs::path& shown) {
        if (ctx.db.networkError()) {
            ctx.db.clearNetworkError();
            return fail("Таблица " + shown.string() +
                        " занята другой программой. Закройте ее и запустите программу снова.\n\n" +
                        ctx.db.lastError());
        }
        return fail("Таблица " + shown.string() +
                    " повреждена: ее нельзя прочитать как таблицу dBase.\n" + kDamagedHint +
                    "\n\n" + ctx.db.lastError());
    };
    const auto damaged = [&](const fs::path& shown, const dbf::Table& t) {
        return fail("Таблица " + shown.string() +
                    " повреждена: файл обрывается раньше последней записи, которую называет его "
                    "заголовок.\n" +
                    kDamagedHint + "\n\nЦелых записей в файле: " + std::to_string(t.recCount()) +
                    ".");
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
            fs::path file = dataFolder / t.file;
            const fs::path shown = file;
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                return fail("Не найдена таблица " + file.string() + ".\n" + kDamagedHint);
            }
            if (portable && computerTable) {
                const fs::path copy = dataFolder / (fs::path(t.file).stem().string() + "a.dbf");
                std::string error;
                if (!files::copyFileAtomically(file, copy, error)) {
                    return fail("Нельзя записать рабочую копию " + copy.string() + ": " + error +
                                "\n" + kReadOnlyHint);
                }
                file = copy;
            }
            dbf::Table* tab = open(file, t.alias);
            if (!tab) {
                return openFailed(shown);
            }
            if (tab->damaged()) {
                return damaged(shown, *tab);
            }
            if (portable && computerTable) {
                tab->zap();
            } else if (alias != "COMPSTRU") {
                tab->pack();
            }
            if (!portable && alias == "COMP") {
                // Only the marked records are written: an unmarked register costs no writes.
                tab->replaceAll("M_", 0.0,
                                [](const dbf::Table& r) { return r.getNumber("M_") != 0; });
            }
        }
    } catch (const dbf::DbfError& e) {
        // Packing or emptying could not write the file.
        return fail(std::string(e.what()) + (portable ? "\n" + kReadOnlyHint : std::string()));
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

}  // namespace kvq
