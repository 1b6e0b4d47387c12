// "Копия" and "Удалить" ended at every step between their writes: a child process starts the
// program on a folder, copies or deletes a computer and ends at the point; then the program's
// own start-up runs on the same folder. The tables must hold what they held before or what the
// whole operation makes of them, be sound dBase III files, and no journal may be left.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "faults/support/Register.h"
#include "register/ComputerOps.h"
#include "support/ScriptedDialogs.h"

using namespace kvq;
namespace fs = std::filesystem;
using test::Installation;

namespace {

// "Копия" with the programs, or "Удалить", of the first computer.
void run(const Installation& in, bool copy) {
    Context ctx;
    test::startOn(ctx, in);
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
    if (!(copy ? reg::copyComputer(ctx) : reg::deleteComputer(ctx))) {
        throw std::runtime_error("nothing done");
    }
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
