#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "core/CardState.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/text/Cp1251.h"
#include "shared/Files.h"
#include "shell/ErrorSections.h"
#include "shell/ShippedTables.h"
#include "support/TempDir.h"

TEST(ErrorSections, TablesAndVariablesWithoutSecrets) {
    kvq::test::TempDir dir;
    kvq::shell::writeShippedData(dir / "DATA");
    kvq::Context ctx;
    ctx.setProgramFolder(dir.path());
    ctx.APPTYPE = kvq::AppType::Workstation;
    ctx.db.open(dir / "DATA/comp.dbf", "COMP");
    ctx.db.open(dir / "DATA/sotl.dbf", "SOTL");
    // Values that must never reach the log: the environment (tokens, passwords of other
    // programs) and what was typed into the card.
    setenv("KVQ_TEST_SECRET", "s3cr3t-token", 1);
    kvq::CardState card;
    card.ACOMPUCH.push_back({"Пароль BIOS", "bios-pass-42", "INV_N", ""});
    const kvq::OpenCardScope open(ctx, card);

    kvq::errors::ErrorHandler h({dir / "ErrorLog.htm", "Kestrova-VQ 2.7", 3});
    h.setSections([&] { return kvq::shell::errorSections(ctx); });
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

// The entry a fatal signal writes was made ahead; it lists the tables opened after the handler
// was set up and the card loaded since, not the state of the start.
TEST(ErrorSectionsDeathTest, SignalEntryFollowsTablesAndTheLoadedCard) {
    kvq::test::TempDir dir;
    kvq::shell::writeShippedData(dir / "DATA");
    const std::filesystem::path log = dir / "ErrorLog.htm";
    EXPECT_EXIT(
        {
            kvq::errors::ErrorHandler h({log, "Kestrova-VQ 2.7", 3});
            kvq::Context ctx;
            ctx.setProgramFolder(dir.path());
            kvq::shell::keepErrorSectionsCurrent(ctx, h);
            ctx.db.open(dir / "DATA/comp.dbf", "COMP");
            ctx.db.open(dir / "DATA/sotl.dbf", "SOTL");
            ctx.db.open(dir / "DATA/slic.dbf", "SLIC");
            ctx.db.close("SLIC");
            kvq::CardState card;
            card.ACOMPDATA.assign(14, kvq::CardRow{});
            const kvq::OpenCardScope open(ctx, card);
            ctx.stateChanged();  // as the card window does once its card is loaded
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = kvq::text::fromCp1251(kvq::test::readFile(log));
    for (const char* part : {"SIGSEGV", "comp.dbf", "sotl.dbf", "ACOMPDATA", "14 строк"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(text.find("slic.dbf"), std::string::npos);
}
