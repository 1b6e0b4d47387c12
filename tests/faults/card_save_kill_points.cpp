// A card save ended at every step between its writes: a child process starts the program on a
// folder, saves a card and ends at the point; then the program's own start-up runs on the same
// folder. Every table must open and be a sound dBase III file, the tables must hold what they
// held before the save or what the whole save makes of them (the computer as saved with all its
// programs), and no journal or temporary file of the program may be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "faults/support/Register.h"
#include "platform/files/TempNames.h"
#include "shell/SaveJournal.h"

using namespace kvq;
namespace fs = std::filesystem;
using test::Installation;

namespace {

// The program's start on the folder, the tables it leaves, and what it must not leave.
Installation::Contents startAndLook(const Installation& in) {
    EXPECT_EQ(in.start(), std::vector<std::string>{});
    EXPECT_EQ(in.tableFaults(), std::vector<std::string>{});
    EXPECT_EQ(in.leftovers(), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(in.app() / "savekart.jnl"));
    for (const auto& e : fs::directory_iterator(in.app())) {
        EXPECT_FALSE(files::isOwnTemporary(e.path().filename().string())) << e.path();
    }
    return in.contents();
}

}  // namespace

TEST(CardSaveKillPoints, TheNextStartShowsTheComputerBeforeOrAfterTheWholeSave) {
    using P = fault::Point;
    struct Step {
        const char* what;
        P point;
        int passes;
    };
    // The old programs' marks come only with a stored computer; the computer's record is
    // appended (the second append of the engine) only with a new one.
    const std::vector<Step> common = {
        {"journal written", P::CardSaveAfterJournal, 0},
        {"program rows appended, count not written", P::TableRecordsBeforeCount, 0},
        {"programs replaced", P::CardSaveAfterPrograms, 0},
        {"all written, journal left", P::CardSaveAfterComputer, 0},
    };
    const std::vector<Step> stored = {
        {"first old program marked", P::CardSaveOldProgramMarked, 0},
        {"second old program marked", P::CardSaveOldProgramMarked, 1},
    };
    const std::vector<Step> fresh = {
        {"computer's record appended, count not written", P::TableRecordsBeforeCount, 1},
    };
    struct Mode {
        CardMode mode;
        bool portable;
        const std::vector<Step>* own;
    };
    for (const Mode& m :
         {Mode{CardMode::NewComputer, false, &fresh}, Mode{CardMode::Stored, false, &stored},
          Mode{CardMode::Portable, true, &fresh}}) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(m.mode)));
        const auto drive = m.portable ? Installation::Drive::Removable : Installation::Drive::Fixed;
        const auto prepared = [&](const Installation& in) {
            if (!m.portable) {
                test::storeComputers(in);
            }
        };
        const auto save = [&](const Installation& in) {
            Context ctx;
            test::startOn(ctx, in, m.portable);
            test::saveCard(ctx, m.mode);
        };
        // The tables before the save and after one that runs to its end.
        Installation::Contents before;
        Installation::Contents after;
        {
            Installation in(drive);
            prepared(in);
            before = startAndLook(in);
            save(in);
            if (m.portable) {
                EXPECT_FALSE(fs::is_empty(in.pxw()));  // the transfer file
            } else {
                after = startAndLook(in);
                ASSERT_NE(before, after);
                const std::string id =
                    m.mode == CardMode::Stored ? test::kStoredComputer : "c4045378154";
                const auto& programs = after["soft.dbf"];
                EXPECT_EQ(
                    std::count_if(programs.begin(), programs.end(),
                                  [&id](const std::string& r) { return r.starts_with(id + "|"); }),
                    2);
            }
        }
        std::vector<Step> steps = common;
        steps.insert(steps.end(), m.own->begin(), m.own->end());
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            Installation in(drive);
            prepared(in);
            ASSERT_TRUE(test::endsAtPoint(s.point, s.passes, [&] { save(in); }));
            EXPECT_TRUE(fs::exists(in.app() / "savekart.jnl"));
            // The portable start makes its working copies anew, whatever the save left in them.
            const Installation::Contents now = startAndLook(in);
            EXPECT_TRUE(now == before || now == after);
            std::error_code ec;
            EXPECT_TRUE(fs::is_empty(in.pxw(), ec));
        }
    }
}
