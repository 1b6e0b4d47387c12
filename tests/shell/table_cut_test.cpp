// A data table cut short by another process while the program runs: the program ends through
// its error handler with the error log written and a Russian box that says what happened, not
// through the signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/text/Cp1251.h"
#include "shell/TableCheck.h"
#include "support/TempDir.h"

using namespace kvq;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A read that the program does not catch: the exception leaves a noexcept function, as one
// leaves the window toolkit's event dispatch.
void readLastRecord(dbf::Table& t) noexcept {
    t.go(t.recCount());
    t.getString("NAME_");
}

}  // namespace

TEST(TableCutDeathTest, TheProgramEndsWithTheLogWrittenAndSaysTheFileIsOutOfReach) {
    test::TempDir dir;
    const fs::path table = dir / "soft.dbf";
    const fs::path log = dir / "ErrorLog.htm";
    const fs::path shown = dir / "shown.txt";
    dbf::Workspace::create(table, {{"NAME_", dbf::FieldType::Character, 100, 0}});
    {
        dbf::Workspace ws;
        dbf::Table& t = ws.open(table);
        std::vector<dbf::Record> rows(2000, t.blankRecord());
        t.append(rows);
    }
    EXPECT_EXIT(
        {
            errors::ErrorHandler h({log, "Kestrova-VQ 2.7", 3});
            h.setStopBox([&](const std::string& text) { std::ofstream(shown) << text; });
            h.setExplain(&shell::fatalText);
            dbf::Workspace ws;
            dbf::Table& t = ws.open(table, "SOFT");
            const pid_t pid = fork();
            if (pid == 0) {
                _exit(::truncate(table.c_str(), 100) == 0 ? 0 : 1);
            }
            waitpid(pid, nullptr, 0);
            readLastRecord(t);
        },
        testing::ExitedWithCode(3), "");
    const std::string box = readAll(shown);
    EXPECT_TRUE(box.starts_with("Нет доступа к файлу " + table.string() +
                                ": во время работы программы файл укоротила другая программа"))
        << box;
    EXPECT_EQ(box.find("cut short"), std::string::npos) << box;
    const std::string entry = text::fromCp1251(readAll(log));
    EXPECT_NE(entry.find("Нет доступа к файлу"), std::string::npos);
    EXPECT_NE(entry.find("TableLostError"), std::string::npos);
    EXPECT_NE(entry.find(table.string() + ": "), std::string::npos) << "the engine's own text";
    EXPECT_EQ(fs::file_size(table), 100u);
}

TEST(TableCut, OnlyATableGoneOutOfReachHasWordsOfItsOwn) {
    EXPECT_EQ(shell::fatalText(dbf::DbfError("comp.dbf: no field M_")), "");
    EXPECT_EQ(shell::fatalText(dbf::TableAccessError("comp.dbf: no access")), "");
    EXPECT_EQ(shell::fatalText(std::runtime_error("other")), "");
    const std::string said = shell::fatalText(dbf::TableLostError("/data/comp.dbf", "lost"));
    EXPECT_TRUE(said.starts_with("Нет доступа к файлу /data/comp.dbf: ")) << said;
    // The engine's own text goes to the error log, not into the box.
    EXPECT_EQ(said.find("lost"), std::string::npos) << said;
}
