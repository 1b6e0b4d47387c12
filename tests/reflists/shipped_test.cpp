// The list operations on the tables as they ship, with their real structures and reserved
// entries.
#include <gtest/gtest.h>

#include "reflists/CabinLogic.h"
#include "reflists/ListsLogic.h"
#include "reflists/RefFixture.h"
#include "reflists/RefList.h"
#include "reflists/TypesLogic.h"
#include "shell/ShippedTables.h"

namespace kvq::test {
namespace {

using namespace reflists;

TEST(ShippedTables, ReservedEntriesFirstAndEveryAddLands) {
    RefFixture f;
    shell::writeShippedData(f.ctx.PATHDATA);
    for (const shell::DataTable& t : shell::dataTables()) {
        f.ctx.db.open(f.ctx.PATHDATA / t.file, t.alias);
    }
    for (const char* alias : {"SOTL", "SLIC", "SSRVC", "SCAB"}) {
        const RefList list = SPISTOARRAY(f.ctx, alias);
        ASSERT_EQ(list.size(), 1u) << alias;
        EXPECT_FALSE(NAMESPR(list, list[0].code).empty()) << alias;
    }
    EXPECT_TRUE(SPISTOARRAY(f.ctx, "DOPT").empty());

    // A person code that a computer already holds is not handed out.
    dbf::Table& comp = f.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("OTV_L", std::string("0001"));
    f.dialogs->answerForm(RefFixture::texts({"Иванов И.И."}));
    ASSERT_TRUE(EDITSPIS(f.ctx, "SOTL", EditMode::Add));
    EXPECT_EQ(f.dump("SOTL").back(), "0002|Иванов И.И.");
    const RefList persons = SPISTOARRAY(f.ctx, "SOTL");
    EXPECT_EQ(persons.front().code, "0000") << "the reserved entry stays the fallback row";

    f.dialogs->answerForm(RefFixture::texts({"205", "Серверная"}));
    ASSERT_TRUE(EDITCABIN(f.ctx, EditMode::Add));
    dbf::Table& scab = f.ctx.db.table("SCAB");
    EXPECT_EQ(scab.getTrimmed("ID_") + "|" + scab.getTrimmed("DESCR_"), "0001|Серверная");
    EXPECT_EQ(scab.getNumber("SIZE_W"), 400);
    EXPECT_EQ(scab.getNumber("SIZE_H"), 300);

    f.dialogs->answerForm(RefFixture::texts({"Принтер"}));
    ASSERT_TRUE(EDITDOPT(f.ctx, EditMode::Add));
    ModelsList models = DOPTCHANGE(f.ctx);
    f.dialogs->answerForm(RefFixture::texts({"HP 1020"}));
    ASSERT_TRUE(EDITDOPM(f.ctx, EditMode::Add, models));
    EXPECT_EQ(DOPTCHANGE(f.ctx).rows, (std::vector<ModelRow>{{"HP 1020", "0001"}}));
    EXPECT_TRUE(f.dialogs->allAnswered());
}

}  // namespace
}  // namespace kvq::test
