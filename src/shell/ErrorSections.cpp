/*
 * Builds the sections an error-log entry shows: environment settings, every open table with its
 * path, position, order and filter, and the program's variables. errorSections reads all of them
 * from ctx each time it is called. keepErrorSectionsCurrent gives the handler that function and
 * hooks ctx's state-change callback and the workspace's open/close listener, so the entry kept
 * ready for a fatal signal is rebuilt after each such change. Both lambdas capture by reference.
 */
#include "shell/ErrorSections.h"

#include <clocale>
#include <system_error>

#include "core/CardState.h"

namespace kvq::shell {

std::vector<errors::Section> errorSections(Context& ctx) {
    std::vector<errors::Section> out;

    errors::Section env{"Настройки среды", {}};
    // A failure of current_path is ignored and shows as an empty folder.
    std::error_code ec;
    env.rows = {
        {"Формат даты", "dd.mm.yyyy"},
        {"Удалённые записи", ctx.db.hideDeleted() ? "скрыты" : "видны"},
        {"Сравнение строк", "точное"},
        {"Режим вставки", ctx.insertMode ? "вкл" : "выкл"},
        {"Текущая папка", std::filesystem::current_path(ec).string()},
    };
    out.push_back(std::move(env));

    errors::Section tables{"Открытые таблицы", {}};
    for (const auto& alias : ctx.db.aliases()) {
        try {
            auto& t = ctx.db.table(alias);
            // The current table is found by comparing addresses with the one ctx.db.current()
            // returns, and only when the workspace has a current table at all.
            const bool current = ctx.db.hasCurrent() && &ctx.db.current() == &t;
            tables.rows.push_back(
                {alias + (current ? " (текущая)" : ""),
                 t.path().string() + ", запись " + std::to_string(t.recno()) + " из " +
                     std::to_string(t.recCount()) +
                     (t.currentOrder().empty() ? "" : ", порядок " + t.currentOrder()) +
                     (t.hasFilter() ? ", фильтр" : "")});
        } catch (...) {
            tables.rows.push_back({alias, "недоступна"});
        }
    }
    out.push_back(std::move(tables));

    // The values of the open card; a program without one shows those of an empty card.
    const CardState none;
    // A default-constructed CardState gives the card fields their empty values.
    const CardState& card = ctx.openCard != nullptr ? *ctx.openCard : none;
    errors::Section vars{"Переменные программы", {}};
    vars.rows = {
        {"CNAMEAPP", ctx.CNAMEAPP},
        {"CVER", ctx.CVER},
        {"APPTYPE", appTypeLetter(ctx.APPTYPE)},
        {"PATHAPP", ctx.PATHAPP.string()},
        {"PATHDATA", ctx.PATHDATA.string()},
        {"PATHTMP", ctx.PATHTMP.string()},
        {"PATHRPT", ctx.PATHRPT.string()},
        {"PATHPXW", ctx.PATHPXW.string()},
        {"PATHBLANK", ctx.PATHBLANK.string()},
        {"PATHBACK", ctx.PATHBACK.string()},
        {"PATHCAB", ctx.PATHCAB.string()},
        {"COMPNAME", ctx.COMPNAME},
        {"IDCOMP", card.IDCOMP},
        {"LSAVECOMP", card.LSAVECOMP ? ".T." : ".F."},
        {"LSAVESOFT", card.LSAVESOFT ? ".T." : ".F."},
        {"ACOMPDATA", std::to_string(card.ACOMPDATA.size()) + " строк"},
        {"ACOMPOS", std::to_string(card.ACOMPOS.size()) + " строк"},
        {"ACOMPUCH", std::to_string(card.ACOMPUCH.size()) + " строк"},
        {"ASOFT", std::to_string(card.ASOFT.size()) + " строк"},
        {"CABOTLFILTER", ctx.CABOTLFILTER},
    };
    out.push_back(std::move(vars));
    return out;
}

void keepErrorSectionsCurrent(Context& ctx, errors::ErrorHandler& handler) {
    handler.setSections([&ctx] { return errorSections(ctx); });
    ctx.stateChanged = [&handler] { handler.refreshSignalEntry(); };
    ctx.db.setOpenOrCloseListener([&handler] { handler.refreshSignalEntry(); });
}

}  // namespace kvq::shell
