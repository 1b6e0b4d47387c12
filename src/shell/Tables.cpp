#include "shell/Tables.h"

#include <system_error>

#include "platform/files/AtomicFile.h"
#include "platform/text/TextUtil.h"
#include "shell/ShippedTables.h"

namespace kvq {

namespace fs = std::filesystem;

namespace {

const std::string kReadOnlyHint =
    "Переносной режим записывает рабочие копии таблиц в папку DATA: программа должна лежать на "
    "носителе, доступном для записи.";

}  // namespace

bool OPENAPPDATA(Context& ctx, const fs::path& dataFolder) {
    const bool portable = ctx.APPTYPE == "K";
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
    const auto openFailed = [&](const fs::path& file) {
        return fail("Не удалось открыть таблицу " + file.string() + "\n" + ctx.db.lastError());
    };

    try {
        for (const auto& t : shell::dataTables()) {
            const std::string alias = t.alias;
            const bool computerTable = alias == "COMP" || alias == "SOFT" || alias == "DOPO";
            if (portable && (alias == "SSRVC" || alias == "SRVC")) {
                continue;
            }
            fs::path file = dataFolder / t.file;
            if (portable && computerTable) {
                const fs::path copy = dataFolder / (fs::path(t.file).stem().string() + "a.dbf");
                std::string error;
                if (!fs::exists(file)) {
                    return fail("Не найдена таблица " + file.string());
                }
                if (!files::copyFileAtomically(file, copy, error)) {
                    return fail("Нельзя записать рабочую копию " + copy.string() + ": " + error +
                                "\n" + kReadOnlyHint);
                }
                file = copy;
            }
            dbf::Table* tab = open(file, t.alias);
            if (!tab) {
                return openFailed(file);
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
