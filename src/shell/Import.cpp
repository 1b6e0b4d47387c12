#include "shell/Import.h"

#include <system_error>

#include "platform/dbf/Workspace.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/files/GroupReplace.h"
#include "platform/text/Cp1251.h"
#include "shell/SaveJournal.h"
#include "shell/ShippedTables.h"
#include "shell/TableCheck.h"
#include "shell/Tables.h"

namespace kvq::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotMoved = "данные не перенесены";

// Lower case for the comparison of paths as Windows compares them (Latin and Cyrillic).
std::u32string folded(const fs::path& p) {
    std::u32string s = text::toU32(p.lexically_normal().generic_string());
    while (s.size() > 1 && s.back() == U'/') {
        s.pop_back();
    }
    for (char32_t& c : s) {
        if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я')) {
            c += 32;
        } else if (c == U'Ё') {
            c = U'ё';
        }
    }
    return s;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return folded(a) == folded(b) || fs::equivalent(a, b, ec);
}

}  // namespace

void COPYOLDVER(Context& ctx, const std::function<void()>& refreshList) {
    const auto folder = ctx.dialogs->chooseFolder(
        {"Выбор папки с программой предыдущей версии для переноса данных", ctx.PATHAPP, {}});
    if (!folder || folder->empty()) {
        return;
    }
    const fs::path source = *folder / "DATA";
    const std::string shown = folder->string();
    if (sameFolder(source, ctx.PATHDATA)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Нельзя копировать");
        return;
    }
    if (files::findNoCase(source, "comp.dbf").empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Отсутствуют данные в " + shown);
        return;
    }
    if (!ctx.dialogs->okCancel(ctx.CNAMEAPP,
                               "Перенос данных из " + shown +
                                   "\r\nПри переносе данных будут заменены база данных "
                                   "оборудования и все справочники.")) {
        return;
    }
    const auto refuse = [&](const std::string& why) {
        ctx.dialogs->stop(ctx.CNAMEAPP, why + "\nДанные не перенесены.");
    };

    // Every source table must be there and readable, and every current table open, before
    // anything is emptied.
    std::vector<fs::path> sources;
    std::vector<fs::path> targets;
    {
        for (const auto& t : shell::dataTables()) {
            const fs::path file = files::findNoCase(source, t.file);
            if (file.empty()) {
                refuse("Отсутствует таблица " + (source / t.file).string());
                return;
            }
            // Checked as the start checks its own tables: nothing comes from a damaged one, nor
            // from one without the fields the program needs (an older one lacks the plans').
            if (const std::string fault = shell::checkTableFile(
                    file, file.string(), shell::Advice::None, t.alias, shell::Lacking::PlanFields);
                !fault.empty()) {
                refuse(fault);
                return;
            }
            if (!ctx.db.isOpen(t.alias)) {
                refuse("Таблица " + std::string(t.alias) + " не открыта");
                return;
            }
            sources.push_back(file);
            targets.push_back(ctx.db.table(t.alias).path());
        }
    }
    std::vector<const dbf::Table*> written;
    for (const auto& t : shell::dataTables()) {
        written.push_back(&ctx.db.table(t.alias));
    }
    if (!tablesInPlace(ctx, written, kNotMoved)) {
        return;
    }
    // Copies of the current tables beside them, under a journal written before the first table
    // is emptied: a run that ends part way is put back by the next start, and a failure here
    // puts them back at once.
    files::GroupReplace previous(ctx.PATHDATA);
    std::string error;
    std::error_code cause;
    // A full disk is told as such, naming the file that did not fit.
    const auto refuseKeeping = [&](const fs::path& file) {
        if (files::isDiskFull(cause)) {
            ctx.dialogs->stop(ctx.CNAMEAPP, files::diskFullText(file.string(), kNotMoved));
        } else {
            refuse("Не удалось сохранить текущие таблицы: " + error);
        }
    };
    try {
        ctx.db.commit();
    } catch (const dbf::DbfError& e) {
        refuse("Не удалось сохранить текущие таблицы (" + causeOfFailure(e) + ")");
        return;
    }
    for (const fs::path& target : targets) {
        if (!previous.stage(target, target, error, &cause)) {
            refuseKeeping(target);
            return;
        }
    }
    if (!previous.writeJournal(error, &cause)) {
        refuseKeeping(ctx.PATHDATA / files::kGroupReplaceJournal);
        return;
    }

    try {
        for (size_t i = 0; i < shell::dataTables().size(); ++i) {
            const char* alias = shell::dataTables()[i].alias;
            dbf::Table& t = ctx.db.table(alias);
            t.zap();
            t.appendFrom(sources[i]);
            if (std::string_view(alias) == "SCAB") {
                // Every cabinet plan starts again at 400 x 300.
                t.replaceAll("SIZE_W", 400.0);
                t.replaceAll("SIZE_H", 300.0);
            }
        }
        // The copies go only once the imported tables are on the disk.
        ctx.db.flush();
    } catch (const std::exception& e) {
        // Back to the tables as they were: closed, put back whole, opened again.
        ctx.db.closeAll();
        const bool restored = previous.commit(error);
        const auto* failed = dynamic_cast<const dbf::DbfError*>(&e);
        if (failed == nullptr) {
            errors::ErrorHandler::noteShown("Ошибка переноса данных", e.what(), "std::exception");
        }
        ctx.dialogs->stop(
            ctx.CNAMEAPP,
            (failed != nullptr ? writeFault(*failed, kNotMoved)
                               : "Ошибка переноса данных: " + std::string(kNotMoved) + ".") +
                (restored ? "\nТаблицы восстановлены в прежнем виде."
                          : "\nТаблицы не удалось восстановить."));
        OPENAPPDATA(ctx, ctx.PATHDATA);
        if (refreshList && ctx.db.isOpen("COMP")) {
            refreshList();
        }
        return;
    }

    previous.discard();
    ctx.dialogs->information(ctx.CNAMEAPP, "Данные перенесены в версию " + ctx.CVER);
    ctx.db.select("COMP").go(1);
    if (refreshList) {
        refreshList();
    }
}

}  // namespace kvq::shell
