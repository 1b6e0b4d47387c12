/*
 * Runs the entry and the exit. startWork reads the stored password and, when one is set, asks for
 * it once. It then either runs the restore callback for argument "V" or opens the data tables.
 * finishWork writes the column layout into COMPSTRU when that table is open, then closes every
 * table.
 */
#include "register/Start.h"

#include "shell/Password.h"
#include "shell/Tables.h"

namespace kvq::reg {

StartOutcome startWork(Context& ctx, const std::string& argument,
                       const std::function<bool(Context&)>& backup) {
    const std::optional<std::string> stored = shell::readPasswordValue(ctx);
    if (!stored) {
        return StartOutcome::End;
    }
    if (shell::passwordIsSet(*stored)) {
        InputRecordRequest request;
        request.title = "Вход с паролем";
        InputRow row;
        row.label = "Введите пароль";
        row.value = std::string();
        row.format = std::string("*");
        request.rows.push_back(std::move(row));
        request.okCaption = "Войти";
        request.cancelCaption = "Отмена";
        request.factor = 1.3;
        const InputRecordResult answer = ctx.dialogs->inputRecord(request);
        if (!answer) {
            return StartOutcome::End;
        }
        // An empty answer, or a first value that is not text, is treated like a wrong password.
        const auto* typed = answer->empty() ? nullptr : std::get_if<std::string>(&answer->front());
        if (typed == nullptr || !shell::passwordAccepted(*stored, *typed)) {
            ctx.dialogs->stop(ctx.CNAMEAPP,
                              "Неверно проведена авторизация\r\nВам в доступе отказано");
            return StartOutcome::End;
        }
    }
    if (argument == "V") {
        // An empty backup function counts as no restore, so the start ends with the interruption
        // box.
        const bool restored = backup && backup(ctx);
        if (!restored) {
            // A backup made in the window opened the tables; the program ends without them.
            ctx.db.closeAll();
            ctx.dialogs->stop(ctx.CNAMEAPP, "Востановление данных прервано.");
            return StartOutcome::End;
        }
        return StartOutcome::Work;
    }
    return shell::OPENAPPDATA(ctx, ctx.PATHDATA) ? StartOutcome::Work : StartOutcome::End;
}

void finishWork(Context& ctx, const std::vector<ShownColumn>& displayOrder) {
    // An empty displayOrder skips storeLayout, which would otherwise set every record's position
    // to 99 and lose the stored order.
    if (ctx.db.isOpen("COMPSTRU") && !displayOrder.empty()) {
        storeLayout(ctx.db.table("COMPSTRU"), displayOrder);
    }
    ctx.db.closeAll();
}

}  // namespace kvq::reg
