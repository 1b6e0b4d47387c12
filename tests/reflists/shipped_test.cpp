// The list operations on the tables as they ship, with their real structures and reserved
// entries.
#include <gtest/gtest.h>

#include <functional>

#include "reflists/CabinLogic.h"
#include "reflists/ListsLogic.h"
#include "reflists/RefFixture.h"
#include "reflists/RefList.h"
#include "reflists/TypesLogic.h"
#include "shared/Files.h"
#include "shell/ShippedTables.h"
#include "support/OwnMounts.h"

namespace kvq::test {
namespace {

using namespace reflists;

TEST(ShippedTables, ReservedEntriesFirstAndEveryAddLands) {
    RefFixture f;
    // Each shipped data table is written to PATHDATA and opened under its own alias.
    shell::writeShippedData(f.ctx.PATHDATA);
    for (const shell::DataTable& t : shell::dataTables()) {
        f.ctx.db.open(f.ctx.PATHDATA / t.file, t.alias);
    }
    for (const char* alias : {"SOTL", "SLIC", "SSRVC", "SCAB"}) {
        const RefList list = SPISTOARRAY(f.ctx, alias);
        // Each of these four lists ships with exactly one row, a named reserved entry; the
        // equipment types ship empty.
        ASSERT_EQ(list.size(), 1u) << alias;
        EXPECT_FALSE(NAMESPR(list, list[0].code).empty()) << alias;
    }
    EXPECT_TRUE(SPISTOARRAY(f.ctx, "DOPT").empty());

    // A person code that a computer already holds is not handed out.
    dbf::Table& comp = f.ctx.db.table("COMP");
    comp.appendBlank();
    // A computer now holds person code 0001, so the add must pass it over.
    comp.set("OTV_L", std::string("0001"));
    f.dialogs->answerForm(RefFixture::texts({"Иванов И.И."}));
    ASSERT_TRUE(EDITSPIS(f.ctx, "SOTL", EditMode::Add));
    // The shipped reserved person code is 0000 and 0001 is held, so the new person gets 0002.
    EXPECT_EQ(f.dump("SOTL").back(), "0002|Иванов И.И.");
    const RefList persons = SPISTOARRAY(f.ctx, "SOTL");
    EXPECT_EQ(persons.front().code, "0000") << "the reserved entry stays the fallback row";

    f.dialogs->answerForm(RefFixture::texts({"205", "Серверная"}));
    ASSERT_TRUE(EDITCABIN(f.ctx, EditMode::Add));
    dbf::Table& scab = f.ctx.db.table("SCAB");
    // The first typed text is the cabin name and the second its description; the cabin gets 0001
    // and the default 400 by 300 size.
    EXPECT_EQ(scab.getTrimmed("ID_") + "|" + scab.getTrimmed("DESCR_"), "0001|Серверная");
    EXPECT_EQ(scab.getNumber("SIZE_W"), 400);
    EXPECT_EQ(scab.getNumber("SIZE_H"), 300);

    f.dialogs->answerForm(RefFixture::texts({"Принтер"}));
    ASSERT_TRUE(EDITDOPT(f.ctx, EditMode::Add));
    // DOPTCHANGE yields the models of the type just added; EDITDOPM adds into that list, and a
    // fresh DOPTCHANGE shows the model with code 0001.
    ModelsList models = DOPTCHANGE(f.ctx);
    f.dialogs->answerForm(RefFixture::texts({"HP 1020"}));
    ASSERT_TRUE(EDITDOPM(f.ctx, EditMode::Add, models));
    EXPECT_EQ(DOPTCHANGE(f.ctx).rows, (std::vector<ModelRow>{{"HP 1020", "0001"}}));
    // Every queued form answer was used.
    EXPECT_TRUE(f.dialogs->allAnswered());
}

// A full disk: each add says so, naming the table, and appends nothing; the list goes on, and
// once there is room the entry is added.
TEST(ShippedTables, AnAddOnAFullDiskIsToldAndAppendsNothing) {
    RefFixture f;
    struct Case {
        const char* table;
        const char* alias;
        std::vector<std::string> typed;
        // Runs one add through its edit routine and returns that routine's result.
        std::function<bool()> add;
    };
    // Declared outside the cases so the DOPM lambda sees the list loaded just before its add.
    ModelsList models;
    const Case cases[] = {
        {"sotl.dbf",
         "SOTL",
         {"Иванов И.И."},
         [&] { return EDITSPIS(f.ctx, "SOTL", EditMode::Add); }},
        {"scab.dbf", "SCAB", {"205", "Серверная"}, [&] { return EDITCABIN(f.ctx, EditMode::Add); }},
        {"dopt.dbf", "DOPT", {"Принтер"}, [&] { return EDITDOPT(f.ctx, EditMode::Add); }},
        {"dopm.dbf", "DOPM", {"HP 1020"}, [&] { return EDITDOPM(f.ctx, EditMode::Add, models); }},
    };
    std::string why;
    const auto result = inOwnMounts(
        [&]() -> std::string {
            std::string error;
            // 512u << 10 is 524288 bytes; when the disk cannot be mounted, the body reports a skip
            // instead of checks.
            if (!mountSmallDisk(f.ctx.PATHDATA, 512u << 10, error)) {
                return "skip " + error;
            }
            // Written after mounting, so the tables live on the small disk.
            shell::writeShippedData(f.ctx.PATHDATA);
            for (const shell::DataTable& t : shell::dataTables()) {
                f.ctx.db.open(f.ctx.PATHDATA / t.file, t.alias);
            }
            Checks note;
            for (const Case& c : cases) {
                {
                    // Records until the next one needs a page more, then every free page taken.
                    const std::filesystem::path file = f.ctx.PATHDATA / c.table;
                    dbf::Table& t = f.ctx.db.table(c.alias);
                    const auto size = [&] { return std::filesystem::file_size(file); };
                    const uintmax_t was = size();
                    t.appendBlank();
                    t.commit();
                    const uintmax_t record = size() - was;
                    // record is the growth from one append. Appends go on while another record
                    // still fits in the current 4096-byte page: with record at 100 and size % 4096
                    // at 4000, 4000 + 100 > 4096 ends the loop, so the next append needs a new
                    // page that the full disk cannot give.
                    while (size() % 4096 != 0 && size() % 4096 + record <= 4096) {
                        t.appendBlank();
                        t.commit();
                    }
                    fillDisk(f.ctx.PATHDATA);
                }
                // Taken only now, after the DOPT case has added a type for the model to belong to.
                if (std::string(c.table) == "dopm.dbf") {
                    models = DOPTCHANGE(f.ctx);
                }
                const std::string before = test::readFile(f.ctx.PATHDATA / c.table);
                f.dialogs->answerForm(RefFixture::texts(c.typed));
                const std::string what = c.table;
                note(what + " refused", !c.add());
                // The last box must be a stop box whose text names the table's full path.
                const std::string text = f.dialogs->boxes.back().text;
                note(what + " said",
                     f.dialogs->boxes.back().kind == "stop" &&
                         text.starts_with("Недостаточно места на диске для файла " +
                                          (f.ctx.PATHDATA / c.table).string() +
                                          ": запись не добавлена. Освободите место на диске и "
                                          "повторите."));
                // The refused add must leave the file byte for byte as it was.
                note(what + " unchanged", test::readFile(f.ctx.PATHDATA / c.table) == before);
                // Removing the filler file frees space on the disk, so the same add is tried again
                // and must land.
                std::filesystem::remove(f.ctx.PATHDATA / "filler");
                f.dialogs->answerForm(RefFixture::texts(c.typed));
                note(what + " added once there is room", c.add());
            }
            return note.text();
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    // Only the last case's final note is searched for, so this also fails when the loop stops
    // early.
    EXPECT_NE(result->find("dopm.dbf added once there is room=yes"), std::string::npos) << *result;
}

}  // namespace
}  // namespace kvq::test
