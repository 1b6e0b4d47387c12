#include <gtest/gtest.h>

#include <cstdlib>

#include "core/CardState.h"
#include "platform/errors/ErrorHandler.h"
#include "shell/ErrorSections.h"
#include "shell/ShippedTables.h"
#include "support/TempDir.h"

TEST(ErrorSections, TablesAndVariablesWithoutSecrets) {
    kvq::test::TempDir dir;
    kvq::shell::writeShippedData(dir / "DATA");
    kvq::Context ctx;
    ctx.setProgramFolder(dir.path());
    ctx.APPTYPE = "R";
    ctx.db.open(dir / "DATA/comp.dbf", "COMP");
    ctx.db.open(dir / "DATA/sotl.dbf", "SOTL");
    // Values that must never reach the log: the environment (tokens, passwords of other
    // programs) and what was typed into the card.
    setenv("KVQ_TEST_SECRET", "s3cr3t-token", 1);
    kvq::CardState card;
    card.ACOMPUCH.push_back({"Пароль BIOS", "bios-pass-42", "INV_N", ""});
    const kvq::OpenCardScope open(ctx, card);

    kvq::errors::ErrorHandler h({dir / "ErrorLog.htm", "Kestrova-VQ 2.7", 3});
    h.setSections([&] { return kvq::errorSections(ctx); });
    const std::string html = h.record("сбой", "std::runtime_error");
    unsetenv("KVQ_TEST_SECRET");

    EXPECT_EQ(html.find("s3cr3t-token"), std::string::npos);
    EXPECT_EQ(html.find("bios-pass-42"), std::string::npos);
    for (const char* part :
         {"Настройки среды", "Открытые таблицы", "COMP", "SOTL (текущая)",
          "sotl.dbf, запись 1 из 1", "Переменные программы", "APPTYPE", "ACOMPUCH", "1 строк"}) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }
}
