// "Копия" and "Удалить" ended at every step between their writes: a child process starts the
// program on a folder, copies or deletes a computer and ends at the point; then the program's
// own start-up runs on the same folder. The tables must hold what they held before or what the
// whole operation makes of them, be sound dBase III files, and no journal may be left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "faults/support/Register.h"
#include "platform/dbf/Table.h"
#include "platform/fault/FaultPoint.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"
#include "support/ScriptedDialogs.h"

using namespace kvq;
namespace fs = std::filesystem;
using test::Installation;

namespace {

// "Копия" with the programs, or "Удалить", of the first computer, in a context started on the
// installation: true when it was done.
bool runIn(Context& ctx, bool copy) {
    auto& boxes = static_cast<test::ScriptedDialogs&>(*ctx.dialogs);
    dbf::Table& comp = ctx.db.select("COMP");
    if (!comp.locate(
            [](const dbf::Table& t) { return t.getTrimmed("ID_") == test::kStoredComputer; })) {
        throw std::runtime_error("no stored computer");
    }
    if (copy) {
        boxes.answerForm(std::vector<FormValue>{true});
    } else {
        boxes.answer(true);
    }
    return copy ? reg::copyComputer(ctx) : reg::deleteComputer(ctx);
}

void run(const Installation& in, bool copy) {
    Context ctx;
    test::startOn(ctx, in);
    if (!runIn(ctx, copy)) {
        throw std::runtime_error("nothing done");
    }
}

// The live records of every table (what a deleted-marked one held does not count).
Installation::Contents liveContents(const Installation& in) {
    Installation::Contents live = in.contents();
    for (auto& [file, rows] : live) {
        std::erase_if(rows, [](const std::string& row) { return row.starts_with("*"); });
    }
    return live;
}

Installation::Contents startAndLook(const Installation& in) {
    EXPECT_EQ(in.start(), std::vector<std::string>{});
    EXPECT_EQ(in.tableFaults(), std::vector<std::string>{});
    EXPECT_EQ(in.leftovers(), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(in.app() / "savekart.jnl"));
    return in.contents();
}

}  // namespace

TEST(ComputerOpsKillPoints, TheNextStartShowsTheComputerBeforeOrAfterTheWholeOperation) {
    using P = fault::Point;
    struct Step {
        const char* what;
        P point;
        int passes;
    };
    struct Operation {
        const char* what;
        bool copy;
        std::vector<Step> steps;
    };
    const std::vector<Operation> operations = {
        {"copy",
         true,
         {
             {"journal written", P::JournalWritten, 0},
             {"computer appended, count not written", P::TableRecordsBeforeCount, 0},
             {"computer appended, programs not", P::ComputerCopyComputer, 0},
             {"programs appended, count not written", P::TableRecordsBeforeCount, 1},
             {"all written, journal left", P::JournalChangesMade, 0},
         }},
        {"delete",
         false,
         {
             {"journal written", P::JournalWritten, 0},
             {"first program marked", P::ComputerDeleteMarked, 0},
             {"all programs marked", P::ComputerDeleteMarked, 2},
             {"device detached", P::ComputerDeleteMarked, 3},
             {"first service record marked", P::ComputerDeleteMarked, 4},
             {"all written, journal left", P::JournalChangesMade, 0},
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        Installation::Contents before;
        Installation::Contents after;
        {
            Installation in;
            test::storeComputers(in);
            before = startAndLook(in);
            run(in, op.copy);
            after = startAndLook(in);
            ASSERT_NE(before, after);
        }
        for (const Step& s : op.steps) {
            SCOPED_TRACE(s.what);
            Installation in;
            test::storeComputers(in);
            if (!test::endsAtPoint(s.point, s.passes, [&] { run(in, op.copy); })) {
                ADD_FAILURE() << "the run did not end at the point";
                continue;
            }
            EXPECT_TRUE(fs::exists(in.app() / "savekart.jnl"));
            const Installation::Contents now = startAndLook(in);
            EXPECT_TRUE(now == before || now == after);
        }
    }
}

// A full disk in "Копия" or "Удалить": the box says so, naming the file and what was not done,
// what was written is undone, no journal is left, the program goes on, and once there is room
// the same operation is done.
TEST(ComputerOpsFullDisk, IsToldUndoneAndDoneOnceThereIsRoom) {
    struct Case {
        const char* what;
        bool copy;
        bool smallData;        // only DATA on the small disk, else the whole program folder
        bool fillAfterRecord;  // the disk fills once the copy's computer record is in
        const char* file;      // the file the box names, under the program folder
        const char* notDone;
        bool undone;  // the box says the tables stayed as they were
    };
    const Case cases[] = {
        {"copy, no room for the journal", true, false, false, "savekart.jnl",
         "компьютер не скопирован", false},
        {"copy, no room for the computer", true, true, false, "DATA/comp.dbf",
         "компьютер не скопирован", true},
        {"copy, no room for its programs", true, true, true, "DATA/soft.dbf",
         "компьютер не скопирован", true},
        {"delete, no room for the journal", false, false, false, "savekart.jnl",
         "компьютер не удален", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation in;
        test::storeComputers(in);
        std::string why;
        const auto result = test::inOwnMounts(
            [&]() -> std::string {
                const fs::path disk = c.smallData ? in.data() : in.app();
                std::string error;
                if (!test::mountSmallDiskHolding(disk, 1u << 20, error)) {
                    return "skip " + error;
                }
                const auto before = liveContents(in);
                Context ctx;
                test::startOn(ctx, in);
                if (c.fillAfterRecord) {
                    fault::armAction(fault::Point::ComputerCopyComputer,
                                     [&] { test::fillDisk(disk); });
                } else {
                    test::fillDisk(disk);
                }
                test::Checks note;
                const auto& boxes = static_cast<test::ScriptedDialogs&>(*ctx.dialogs).boxes;
                note("refused", !runIn(ctx, c.copy));
                fault::disarm();
                const std::string text = boxes.empty() ? std::string() : boxes.back().text;
                note("a stop box", !boxes.empty() && boxes.back().kind == "stop");
                note("says the disk is full",
                     text.rfind("Недостаточно места на диске для файла " +
                                    (in.app() / c.file).string() + ": " + c.notDone + ".",
                                0) == 0);
                note("says whether it was undone",
                     (text.find("\nТаблицы остались без изменений.") != std::string::npos) ==
                         c.undone);
                note("no journal left", !fs::exists(in.app() / "savekart.jnl"));
                note("tables open", ctx.db.isOpen("COMP") && ctx.db.isOpen("SOFT"));
                const uint32_t computers = ctx.db.table("COMP").count();
                ctx.db.closeAll();
                note("tables as they were", liveContents(in) == before);
                fs::remove(disk / "filler");
                Context again;
                test::startOn(again, in);
                note("done once there is room", runIn(again, c.copy));
                note("and kept", again.db.table("COMP").count() == computers + (c.copy ? 1 : -1));
                return note.text() + "box: " + text;
            },
            why);
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
        EXPECT_NE(result->find("and kept=yes"), std::string::npos) << *result;
    }
}

// The flush before the journal goes fails (a full disk, a failing drive), and so does the one
// after the undo: the box says so, the journal stays, and the next start undoes the operation.
TEST(ComputerOpsFullDisk, AFlushThatFailsLeavesTheUndoToTheNextStart) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "delete");
        Installation in;
        test::storeComputers(in);
        const Installation::Contents before = startAndLook(in);
        const std::string table = (in.data() / "comp.dbf").string();
        {
            Context ctx;
            test::startOn(ctx, in);
            fault::armAction(fault::Point::TableFlush, [&] {
                throw dbf::DiskFullError(table, table + ": cannot write the changes to the disk");
            });
            const bool done = runIn(ctx, copy);
            fault::disarm();
            EXPECT_FALSE(done);
            const auto& boxes = static_cast<test::ScriptedDialogs&>(*ctx.dialogs).boxes;
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().kind, "stop");
            EXPECT_TRUE(boxes.back().text.starts_with("Недостаточно места на диске для файла " +
                                                      table + ": компьютер не " +
                                                      (copy ? "скопирован." : "удален.")))
                << boxes.back().text;
            EXPECT_TRUE(boxes.back().text.ends_with("): ее отменит следующий запуск программы."))
                << boxes.back().text;
            EXPECT_TRUE(fs::exists(in.app() / "savekart.jnl"));
        }
        EXPECT_EQ(startAndLook(in), before);
    }
}

// A table outside the operation cut short underneath while the copy is written: found lost by
// the flush before the journal goes and again by the one after the undo. The box says so, the
// journal stays for the next start, and the failure does not leave the undo.
TEST(ComputerOpsFullDisk, ATableLostDuringTheCopyLeavesTheUndoToTheNextStart) {
    Installation in;
    test::storeComputers(in);
    const Installation::Contents before = startAndLook(in);
    const fs::path devices = in.data() / "dopo.dbf";
    const std::string deviceBytes = test::readFile(devices);
    {
        Context ctx;
        test::startOn(ctx, in);
        dbf::Table& dopo = ctx.db.table("DOPO");
        dopo.go(1);
        dopo.set("COMNT_", dopo.getString("COMNT_"));  // written, not yet flushed
        fault::armAction(fault::Point::JournalChangesMade, [&] { fs::resize_file(devices, 32); });
        bool done = true;
        EXPECT_NO_THROW(done = runIn(ctx, true));
        fault::disarm();
        EXPECT_FALSE(done);
        const auto& boxes = static_cast<test::ScriptedDialogs&>(*ctx.dialogs).boxes;
        ASSERT_FALSE(boxes.empty());
        // The file was cut, not refused: nothing blames the rights, nothing says it is unchanged.
        EXPECT_TRUE(boxes.back().text.starts_with(
            "Файл " + devices.string() + " стал недоступен: компьютер не скопирован.\nПричина: "
            "во время работы программы файл укоротила другая программа или отключился носитель, "
            "на котором он лежит."))
            << boxes.back().text;
        EXPECT_EQ(boxes.back().text.find("Файл не изменен"), std::string::npos)
            << boxes.back().text;
        EXPECT_EQ(boxes.back().text.find("права"), std::string::npos) << boxes.back().text;
        EXPECT_TRUE(boxes.back().text.ends_with("): ее отменит следующий запуск программы."))
            << boxes.back().text;
        EXPECT_TRUE(fs::exists(in.app() / "savekart.jnl"));
    }
    test::writeFile(devices, deviceBytes);
    EXPECT_EQ(startAndLook(in), before);
}
