// Every field of the program rows a card save writes, in each mode, and as the workstation's
// import takes them from the transfer file.
#include <gtest/gtest.h>

#include <tuple>

#include "CardFixture.h"
#include "card/Card.h"
#include "card/CardSave.h"
#include "collect/WmiReading.h"
#include "common/Container.h"
#include "register/TransferImport.h"

namespace kvq::card {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNewId = "c4045378154";  // CREATEID of the fixed clock

struct Program {
    std::string computer, name, publisher;
    dbf::Date date;
    std::string folder, licence;
    double count;
    std::string comment;
    bool operator==(const Program&) const = default;
};

void PrintTo(const Program& p, std::ostream* os) {
    *os << "{" << p.computer << ", " << p.name << ", " << p.publisher << ", " << p.date.toText()
        << ", " << p.folder << ", " << p.licence << ", " << p.count << ", " << p.comment << "}";
}

// The visible rows of the table, every field the save writes.
std::vector<Program> programs(dbf::Table& t) {
    std::vector<Program> rows;
    t.scan([&](dbf::Table& r) {
        rows.push_back({r.getTrimmed("ID_COMP"), r.getTrimmed("NAME_"), r.getTrimmed("PUBLISH_"),
                        r.getDate("DATE_"), r.getTrimmed("PATH_"), r.getTrimmed("ID_LIC"),
                        r.getNumber("COUNT_"), r.getTrimmed("COMNT_")});
    });
    return rows;
}

// The card of this computer read portable or new, its programs replaced by two of known fields.
Card cardWithPrograms(test::CardSetup& s, CardMode mode) {
    auto card = prepareCard(s.ctx, mode);
    EXPECT_TRUE(card);
    collect::WMIINFO(s.ctx, *card, s.ctx.COMPNAME);
    afterReading(*card);
    fillGrids(s.ctx, *card);
    card->ASOFT = {{"Editor 2.1", "Editors Ltd", "0001", "03.04.2023", "/opt/editor"},
                   {"Viewer 1.5", "Viewers", "0000", "", "/opt/viewer"}};
    return *card;
}

std::vector<Program> expectedNew(const std::string& id) {
    return {{id, "Editor 2.1", "Editors Ltd", {2023, 4, 3}, "/opt/editor", "0001", 1, ""},
            {id, "Viewer 1.5", "Viewers", {}, "/opt/viewer", "0000", 1, ""}};
}

TEST(ProgramRows, ModeOneWritesEveryField) {
    test::CardSetup s;
    s.open();
    Card card = cardWithPrograms(s, CardMode::NewComputer);
    ASSERT_EQ(SAVEKART(s.ctx, card, "note"), SaveOutcome::Stored);
    EXPECT_EQ(programs(s.ctx.db.table("SOFT")), expectedNew(kNewId));
}

// Mode 2 rewrites the rows it keeps: every field as stored, the import's comment included.
TEST(ProgramRows, ModeTwoKeepsEveryFieldOfTheRowsLeft) {
    test::CardSetup s;
    s.open();
    s.addRef("SLIC", "0001", "Коммерческая");
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    comp.set("COUNT_", 1.0);
    auto& soft = s.ctx.db.table("SOFT");
    const Program stored = {"c4000000001", "Alpha", "Alpha Soft",    {2022, 11, 30}, "/opt/alpha",
                            "0001",        1,       "imported Alpha"};
    for (const char* name : {"Alpha", "Beta"}) {
        soft.appendBlank();
        soft.set("ID_COMP", stored.computer);
        soft.set("NAME_", std::string(name));
        soft.set("PUBLISH_", stored.publisher);
        soft.set("DATE_", stored.date);
        soft.set("PATH_", stored.folder);
        soft.set("ID_LIC", stored.licence);
        soft.set("COUNT_", 1.0);
        soft.set("COMNT_", stored.comment);
    }
    comp.go(1);
    auto card = prepareCard(s.ctx, CardMode::Stored);
    ASSERT_TRUE(card);
    fillGrids(s.ctx, *card);
    s.dialogs->answer(true);
    ASSERT_TRUE(DELSOFT(s.ctx, *card, 1));  // Beta goes, Alpha is written anew
    ASSERT_EQ(SAVEKART(s.ctx, *card, "note"), SaveOutcome::Stored);
    EXPECT_EQ(soft.recCount(), 3u);
    EXPECT_EQ(programs(soft), std::vector<Program>{stored});
}

// Mode 0: the rows in the transfer file's softa.dbf, and in SOFT after the import.
TEST(ProgramRows, ModeZeroAndTheImportCarryEveryField) {
    test::CardSetup portable(kvq::AppType::Portable);
    portable.open();
    Card card = cardWithPrograms(portable, CardMode::Portable);
    ASSERT_EQ(SAVEKART(portable.ctx, card, "note"), SaveOutcome::Exported);
    const fs::path file = portable.ctx.PATHPXW / ("WS-17_" + std::string(kNewId) + ".pxw");
    const fs::path out = portable.dir / "out";
    fs::create_directories(out);
    ASSERT_TRUE(common::EXTRFILE(file, std::vector<std::string>{"softa.dbf"}, true, out));
    {
        dbf::Workspace ws;
        EXPECT_EQ(programs(ws.open(out / "softa.dbf", "X")), expectedNew(kNewId));
    }

    test::CardSetup workstation(kvq::AppType::Workstation);
    workstation.open();
    ASSERT_EQ(reg::importTransfer(workstation.ctx, file), reg::ImportOutcome::Imported);
    EXPECT_EQ(programs(workstation.ctx.db.table("SOFT")), expectedNew(kNewId));
}

}  // namespace
}  // namespace kvq::card
