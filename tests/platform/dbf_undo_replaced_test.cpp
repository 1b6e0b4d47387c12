// The undo of a journal leaves alone a table replaced since by one of another record length,
// even when the replacement holds as many records as the changes could have left.
#include <gtest/gtest.h>

#include <string>

#include "platform/dbf/UndoJournal.h"
#include "platform/dbf/Workspace.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::dbf {
namespace {

namespace fs = std::filesystem;

void fill(const fs::path& p, const Structure& shape, int records) {
    Workspace::create(p, shape);
    Workspace ws;
    Table& t = ws.open(p);
    for (int i = 1; i <= records; ++i) {
        t.appendBlank();
        t.set("C_", "r" + std::to_string(i));
        if (i == 2) {
            t.deleteRecord();
        }
    }
}

TEST(UndoJournal, ATableReplacedByOneOfAnotherRecordLengthIsLeftAlone) {
    test::TempDir dir;
    const fs::path p = dir / "t.dbf";
    fill(p, {{"C_", FieldType::Character, 10, 0}, {"N_", FieldType::Numeric, 5, 0}}, 4);
    std::string text;
    {
        Workspace ws;
        Table& t = ws.open(p);
        UndoJournal j;
        j.noteTable(t, 1);
        j.noteDeleteMark(t, 1);
        j.noteOverwrite(t, 3);
        text = j.text();
    }
    // Replaced by hand: five records (as many as the changes could leave), another length,
    // the second marked deleted as the journal's record 1 is live.
    fill(p, {{"C_", FieldType::Character, 11, 0}}, 5);
    const std::string replaced = test::readFile(p);
    std::string error;
    const auto j = UndoJournal::parse(text, error);
    ASSERT_TRUE(j) << error;
    j->undo(dir.path());
    EXPECT_EQ(test::readFile(p), replaced);
}

}  // namespace
}  // namespace kvq::dbf
