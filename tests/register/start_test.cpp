// The start handler without the window: password, the "V" start and the opening of the tables.
#include <gtest/gtest.h>

#include "register/Start.h"
#include "shell/Password.h"
#include "support/Workstation.h"

namespace kvq::reg {
namespace {

// Writes the encoded password into P_32 of the first INI record through a workspace of its own,
// leaving ctx.db without an INI table.
void setPassword(test::Workstation& ws, const std::string& password) {
    dbf::Workspace w;
    auto& ini = w.open(ws.ctx.PATHAPP / "ini.dbf", "INI");
    ini.goTop();
    ini.set("P_32", shell::makePasswordValue(password));
}

TEST(StartWork, PasswordAndArgument) {
    const std::string refused = "Неверно проведена авторизация\r\nВам в доступе отказано";
    // Each case gives a stored password, what is typed, the start argument and how the backup
    // callback behaves, with the expected outcome and stop texts.
    struct Case {
        const char* what;
        std::string password;              // empty: none set
        std::optional<std::string> typed;  // nothing: "Отмена"
        std::string argument;
        int backup;  // -1 none given, 0 no restore, 1 restored, 2 a backup made but no restore
        StartOutcome outcome;
        std::vector<std::string> stops;
    } cases[] = {
        {"no password", "", {}, "", -1, StartOutcome::Work, {}},
        {"right password with blanks", "секрет 1", "  секрет 1 ", "", -1, StartOutcome::Work, {}},
        {"wrong password", "секрет 1", "Секрет 1", "", -1, StartOutcome::End, {refused}},
        {"cancelled", "секрет 1", std::nullopt, "", -1, StartOutcome::End, {}},
        {"lower-case v", "", {}, "v", -1, StartOutcome::Work, {}},
        {"blank before V", "", {}, " V", -1, StartOutcome::Work, {}},
        {"V, no backup window given",
         "",
         {},
         "V",
         -1,
         StartOutcome::End,
         {"Востановление данных прервано."}},
        {"V, a backup made but nothing restored",
         "",
         {},
         "V",
         2,
         StartOutcome::End,
         {"Востановление данных прервано."}},
        {"V without a restore",
         "",
         {},
         "V",
         0,
         StartOutcome::End,
         {"Востановление данных прервано."}},
        {"V with a restore", "", {}, "V", 1, StartOutcome::Work, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Workstation ws;
        // The password dialog gets an answer only when a password is stored; a missing typed text
        // queues an empty result, the same as Отмена.
        if (!c.password.empty()) {
            setPassword(ws, c.password);
            ws.dialogs->answerInput(c.typed ? InputRecordResult(std::vector<InputValue>{*c.typed})
                                            : InputRecordResult());
        }
        bool backupRan = false;
        std::function<bool(Context&)> backup;
        // With backup at -1 the callback stays empty, and a V start without a callback ends with
        // the same stop as a failed restore.
        if (c.backup >= 0) {
            backup = [&](Context& ctx) {
                backupRan = true;
                EXPECT_TRUE(ctx.db.aliases().empty());  // before any table is open
                // For 2 the data is opened, yet the callback reports no restore, and the start
                // must still end with no table open.
                const bool opened = c.backup >= 1 && shell::OPENAPPDATA(ctx, ctx.PATHDATA);
                return c.backup == 1 && opened;
            };
        }
        EXPECT_EQ(startWork(ws.ctx, c.argument, backup), c.outcome);
        if (c.outcome == StartOutcome::End) {
            EXPECT_TRUE(ws.ctx.db.aliases().empty());  // the program ends with no table open
        }
        // The callback runs only when one is given and the argument is exactly V.
        EXPECT_EQ(backupRan, c.backup >= 0 && c.argument == "V");
        std::vector<std::string> stops;
        // Only stop boxes are gathered, and each must carry the program caption.
        for (const auto& b : ws.dialogs->boxes) {
            if (b.kind == "stop") {
                EXPECT_EQ(b.caption, "Kestrova-VQ");
                stops.push_back(b.text);
            }
        }
        EXPECT_EQ(stops, c.stops);
        // A stored password brings exactly one input request with a single row, whose format *
        // masks the typed text.
        if (!c.password.empty()) {
            ASSERT_EQ(ws.dialogs->inputRequests.size(), 1u);
            const auto& r = ws.dialogs->inputRequests[0];
            EXPECT_EQ(r.title, "Вход с паролем");
            EXPECT_EQ(r.okCaption, "Войти");
            EXPECT_EQ(r.cancelCaption, "Отмена");
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_EQ(r.rows[0].label, "Введите пароль");
            EXPECT_EQ(std::get<std::string>(r.rows[0].format), "*");
        } else {
            EXPECT_TRUE(ws.dialogs->inputRequests.empty());
        }
        // A refused start never holds a data table.
        EXPECT_EQ(ws.ctx.db.isOpen("COMP"), c.outcome == StartOutcome::Work);
        EXPECT_FALSE(ws.ctx.db.isOpen("INI"));
    }
}

}  // namespace
}  // namespace kvq::reg
