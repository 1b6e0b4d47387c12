// The summary table: made in the scratch folder, opened under its alias, gone on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/Context.h"
#include "documents/SummaryTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kvq::documents {
namespace {

namespace fs = std::filesystem;
using dbf::FieldType;
using dbf::Table;

// soft.dbf holds three rows, two of them under licence 0001. PATHTMP is the scratch folder.
class SummaryTableTest : public ::testing::Test {
  protected:
    SummaryTableTest() {
        ctx.PATHTMP = dir / "tmp";
        fs::create_directories(ctx.PATHTMP);
        auto d = std::make_unique<test::ScriptedDialogs>();
        dialogs = d.get();
        ctx.dialogs = std::move(d);
        const fs::path soft = dir / "soft.dbf";
        dbf::Workspace::create(soft, {{"ID_LIC", FieldType::Character, 4, 0},
                                      {"NAME_", FieldType::Character, 20, 0},
                                      {"COUNT_", FieldType::Numeric, 5, 0}});
        Table& t = ctx.db.open(soft);
        for (const auto& [lic, name] : {std::pair{"0001", "A"}, {"0001", "A"}, {"0002", "B"}}) {
            t.appendBlank();
            t.set("ID_LIC", std::string(lic));
            t.set("NAME_", std::string(name));
            t.set("COUNT_", 1.0);
        }
    }

    // Groups the SOFT rows by ID_LIC and sums the listed numeric fields into a table opened under
    // the alias SLI in the scratch folder. It returns null on failure. The default sum field is
    // COUNT_.
    std::unique_ptr<SummaryTable> make(const std::vector<std::string>& sums = {"COUNT_"}) {
        return SummaryTable::make(
            ctx, ctx.db.table("SOFT"), "SLI", [](const Table& x) { return x.getString("ID_LIC"); },
            sums);
    }

    bool scratchEmpty() const { return fs::is_empty(ctx.PATHTMP); }

    test::TempDir dir;
    Context ctx;
    test::ScriptedDialogs* dialogs = nullptr;
};

// One row per key, in key order: 0001 sums 1 + 1 = 2 and 0002 gives 1. Destroying the object
// closes SLI and erases its file, and leaves SOFT open.
TEST_F(SummaryTableTest, ReadThenClosedAndErased) {
    fs::path file;
    {
        auto sum = make();
        ASSERT_TRUE(sum);
        file = sum->path();
        EXPECT_EQ(file.parent_path(), ctx.PATHTMP);
        EXPECT_TRUE(fs::is_regular_file(file));
        Table& s = sum->table();
        EXPECT_EQ(&ctx.db.table("SLI"), &s);
        EXPECT_FALSE(s.readOnly());  // a register may rewrite codes in its summary
        std::vector<std::string> rows;
        for (s.goTop(); !s.eof(); s.skip())
            rows.push_back(s.getTrimmed("ID_LIC") + "|" + s.getTrimmed("COUNT_"));
        EXPECT_EQ(rows, (std::vector<std::string>{"0001|2", "0002|1"}));
    }
    EXPECT_FALSE(ctx.db.isOpen("SLI"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(scratchEmpty());
    EXPECT_TRUE(ctx.db.isOpen("SOFT"));
}

// Destruction during stack unwinding must also close and erase.
TEST_F(SummaryTableTest, ErasedWhenTheReadingThrows) {
    try {
        auto sum = make();
        ASSERT_TRUE(sum);
        throw std::runtime_error("page cannot be written");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ctx.db.isOpen("SLI"));
    EXPECT_TRUE(scratchEmpty());
}

// Each failure returns null, opens nothing under SLI, leaves nothing in the scratch folder and
// shows no box.
TEST_F(SummaryTableTest, FailedCreationLeavesNothingAndShowsNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> sums;
        bool scratchGone = false;
    };
    const Case cases[] = {
        {"sum field not numeric", {"NAME_"}},
        {"sum field missing", {"NOPE"}},
        {"scratch folder gone", {"COUNT_"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is empty here because the earlier cases left nothing, so removal succeeds.
        // The last case then sees it gone.
        if (c.scratchGone)
            fs::remove(ctx.PATHTMP);
        EXPECT_FALSE(make(c.sums));
        EXPECT_FALSE(ctx.db.isOpen("SLI"));
        // When the folder is gone, exists is false, which matches !true.
        EXPECT_EQ(fs::exists(ctx.PATHTMP) && scratchEmpty(), !c.scratchGone);
    }
    EXPECT_TRUE(dialogs->boxes.empty());
}

// A table already under SLI makes creation fail. That table keeps the alias and no scratch file
// remains.
TEST_F(SummaryTableTest, AliasInUseFailsWithoutClosingTheOtherTable) {
    const fs::path other = dir / "other.dbf";
    dbf::Workspace::create(other, {{"X", FieldType::Character, 1, 0}});
    Table& held = ctx.db.open(other, "SLI");
    EXPECT_FALSE(make());
    EXPECT_EQ(&ctx.db.table("SLI"), &held);
    EXPECT_TRUE(scratchEmpty());
}

// The caller closes SLI and reopens another table under the same alias. Destruction still erases
// the summary's own file but leaves the new table open.
TEST_F(SummaryTableTest, AliasClosedAndReusedByTheCallerIsLeftAlone) {
    const fs::path other = dir / "other.dbf";
    dbf::Workspace::create(other, {{"X", FieldType::Character, 1, 0}});
    {
        auto sum = make();
        ASSERT_TRUE(sum);
        ctx.db.close("SLI");
        ctx.db.open(other, "SLI");
    }
    EXPECT_TRUE(ctx.db.isOpen("SLI"));
    EXPECT_EQ(ctx.db.table("SLI").path(), other);
    EXPECT_TRUE(scratchEmpty());
}

}  // namespace
}  // namespace kvq::documents
