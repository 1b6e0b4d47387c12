// Records built in memory and written whole, and the undo of a group of changes from the text
// of its journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/UndoJournal.h"
#include "platform/dbf/Workspace.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::dbf;
namespace fs = std::filesystem;

namespace {

const Structure kShape = {{"C_", FieldType::Character, 10, 0}, {"N_", FieldType::Numeric, 5, 0}};

// Every record: its text, its number, a leading '*' when deleted.
std::vector<std::string> contentOf(const fs::path& p) {
    Workspace ws;
    Table& t = ws.open(p);
    std::vector<std::string> c;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.go(r);
        c.push_back((t.deleted() ? "*" : "") + t.getTrimmed("C_") + "/" + t.getTrimmed("N_"));
    }
    return c;
}

void makeTable(const fs::path& p) {
    Workspace::create(p, kShape);
    Workspace ws;
    Table& t = ws.open(p);
    for (int i = 1; i <= 4; ++i) {
        t.appendBlank();
        t.set("C_", "r" + std::to_string(i));
        t.set("N_", static_cast<double>(i));
    }
}

}  // namespace

TEST(DbfRecord, BuiltInMemoryAndWrittenWhole) {
    test::TempDir dir;
    const fs::path p = dir / "t.dbf";
    makeTable(p);
    {
        Workspace ws;
        Table& t = ws.open(p);
        Record a = t.blankRecord();
        a.set("C_", std::string("a very long text"));
        a.set("N_", 7.0);
        EXPECT_EQ(a.getString("C_"), "a very lon");  // cut to the field as set() cuts
        Record b = t.blankRecord();
        b.set("C_", std::string("b"));
        t.append({a, b});
        EXPECT_EQ(t.recno(), 6u);
        t.go(2);
        Record changed = t.currentRecord();
        changed.set("N_", 22.0);
        EXPECT_EQ(t.getNumber("N_"), 2);  // nothing written before overwrite
        t.overwrite(changed);
        Workspace::create(dir / "o.dbf", kShape);
        const Record other = ws.open(dir / "o.dbf").blankRecord();
        EXPECT_THROW(t.overwrite(other), DbfError);  // built for another table
        EXPECT_THROW(t.append({other}), DbfError);
    }
    EXPECT_EQ(contentOf(p),
              (std::vector<std::string>{"r1/1", "r2/22", "r3/3", "r4/4", "a very lon/7", "b/"}));
}

// The changes a journal notes, cut short after each step, then undone (twice, as a start cut
// short in its undo does it again): the table shows what it showed before.
TEST(UndoJournal, UndoPutsTheTableBackFromAnyStep) {
    using Step = std::function<void(Table&)>;
    const std::vector<Step> steps = {
        [](Table& t) {
            t.go(2);
            t.deleteRecord();
        },
        [](Table& t) {
            Record a = t.blankRecord();
            a.set("C_", std::string("new"));
            t.append({a, a});
        },
        [](Table& t) {
            t.go(3);
            Record r = t.currentRecord();
            r.set("C_", std::string("changed"));
            t.overwrite(r);
        },
    };
    for (size_t done = 0; done <= steps.size(); ++done) {
        SCOPED_TRACE(std::to_string(done) + " steps done");
        test::TempDir dir;
        const fs::path p = dir / "t.dbf";
        makeTable(p);
        const auto before = contentOf(p);
        std::string text;
        {
            Workspace ws;
            Table& t = ws.open(p);
            UndoJournal j;
            j.noteTable(t, 2);
            j.noteDeleteMark(t, 2);
            t.go(1);
            j.noteOverwrite(t, 3);
            EXPECT_EQ(t.recno(), 1u);  // noting moves no pointer
            text = j.text();
            for (size_t i = 0; i < done; ++i) {
                steps[i](t);
            }
        }
        std::string error;
        const auto parsed = UndoJournal::parse(text, error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->text(), text);
        for (int again = 0; again < 2; ++again) {
            parsed->undo(dir.path());
            auto now = contentOf(p);
            // Appended records stay, delete-marked, until the next pack.
            EXPECT_EQ(now.size(), done >= 2 ? 6u : 4u);
            now.resize(4);
            EXPECT_EQ(now, before);
        }
    }
}

// A table the changes cannot have left as it is now (replaced or grown since), or a table that
// is gone, is left alone.
TEST(UndoJournal, ATableThatNoLongerFitsIsLeftAlone) {
    test::TempDir dir;
    const fs::path p = dir / "t.dbf";
    makeTable(p);
    std::string text;
    {
        Workspace ws;
        Table& t = ws.open(p);
        UndoJournal j;
        j.noteTable(t, 1);
        j.noteDeleteMark(t, 1);
        text = j.text();
        t.go(1);
        t.deleteRecord();
        for (int i = 0; i < 2; ++i) {  // one more than the changes append
            t.appendBlank();
        }
    }
    const std::string grown = test::readFile(p);
    std::string error;
    auto j = UndoJournal::parse(text, error);
    ASSERT_TRUE(j);
    j->undo(dir.path());
    EXPECT_EQ(test::readFile(p), grown);

    Workspace::create(p, {{"C_", FieldType::Character, 11, 0}});  // another record length
    const std::string replaced = test::readFile(p);
    j->undo(dir.path());
    EXPECT_EQ(test::readFile(p), replaced);

    fs::remove(p);
    EXPECT_NO_THROW(j->undo(dir.path()));
    EXPECT_FALSE(fs::exists(p));
}

TEST(UndoJournal, ATextThatIsNotAWholeJournalIsRefused) {
    const std::string good =
        "kvq-undo 1\ntable t.dbf 16 4 2\nrecall 2\nrestore 3 " + std::string(32, '2') + "\nend\n";
    std::string error;
    ASSERT_TRUE(UndoJournal::parse(good, error)) << error;
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"empty", ""},
        {"cut before its end", good.substr(0, good.size() - 4)},
        {"last line cut", good.substr(0, good.size() - 1)},
        {"another head", "kvq-undo 2\nend\n"},
        {"a path for a name", "kvq-undo 1\ntable ../t.dbf 16 4 2\nend\n"},
        {"a change before its table", "kvq-undo 1\nrecall 2\nend\n"},
        {"record 0", "kvq-undo 1\ntable t.dbf 16 4 2\nrecall 0\nend\n"},
        {"a record appended later", "kvq-undo 1\ntable t.dbf 16 4 2\nrecall 5\nend\n"},
        {"bytes of another length",
         "kvq-undo 1\ntable t.dbf 16 4 2\nrestore 3 " + std::string(30, '2') + "\nend\n"},
        {"bytes not in hex",
         "kvq-undo 1\ntable t.dbf 16 4 2\nrestore 3 " + std::string(32, 'g') + "\nend\n"},
        {"a number with a sign", "kvq-undo 1\ntable t.dbf 16 -4 2\nend\n"},
        {"appends past the largest count", "kvq-undo 1\ntable t.dbf 16 4 4294967295\nend\n"},
        {"an unknown change", "kvq-undo 1\ntable t.dbf 16 4 2\nzap 1\nend\n"},
    };
    for (const auto& [what, text] : bad) {
        SCOPED_TRACE(what);
        error.clear();
        EXPECT_FALSE(UndoJournal::parse(text, error));
        EXPECT_FALSE(error.empty());
    }
}
