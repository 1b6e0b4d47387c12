// Copy and delete of computers: what lands in COMP, SOFT, DOPO and SRVC.
#include <gtest/gtest.h>

#include "platform/text/TextUtil.h"
#include "register/ComputerOps.h"
#include "support/Workstation.h"

namespace kvq::reg {
namespace {

// Each test starts from two computers: src, marked and commented, with picture fields, a read
// date, two programs, two devices and a service; and a second, unmarked one with one program.
class OpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        // The inventory number carries trailing blanks; the copy test expects the caption to show
        // it as COMP stores it, padded right to 50 characters.
        src = ws.addComputer({"c4000000001", "INV-7  ", "ws-a", "0001", "0001", 1, "comment"});
        auto& comp = ws.ctx.db.table("COMP");
        // PICT_, PICT_HW and PICT_ROT are expected blank or zero on a copy, while PICT_ROW keeps
        // its 10.
        comp.set("PICT_", std::string("PICT3"));
        comp.set("PICT_HW", 64.0);
        comp.set("PICT_ROT", 90.0);
        comp.set("PICT_ROW", 10.0);
        comp.set("D_READ", std::string("01.02.2024"));
        // The second computer and its program let the delete test show that other computers' rows
        // stay.
        ws.addComputer({"c4000000002", "INV-8", "ws-b", "0001", "", 0, ""});
        ws.addSoft("c4000000001", "editor");
        ws.addSoft("c4000000001", "browser");
        ws.addSoft("c4000000002", "other");
        // Two devices on src: a copy takes neither, and deleting src keeps both with a blank
        // ID_COMP.
        ws.addDevice("d4000000001", "c4000000001");
        ws.addDevice("d4000000002", "c4000000001");
        // Deleting src removes its own service row but keeps the one keyed by the device
        // identifier.
        ws.addService("c4000000001", "9999");
        ws.addService("d4000000001", "0001");
        // The adds moved COMP, and the operations act on the current record, so each test starts
        // on src.
        comp.go(src);
    }
    test::Workstation ws;
    uint32_t src = 0;
};

TEST_F(OpsTest, CopyTakesEverythingButPlaceAndIdentifier) {
    // A form answer of true copies the installed programs, false copies the computer alone, and no
    // answer cancels with no new record.
    struct Case {
        FormResult answer;
        bool copied;
        uint32_t softRows;  // rows of the copy
    } cases[] = {
        {std::vector<FormValue>{true}, true, 2},
        {std::vector<FormValue>{false}, true, 0},
        {std::nullopt, false, 0},
    };
    int minute = 0;
    for (const Case& c : cases) {
        // Each case runs a minute after the last: 37815470 plus 60000 times the count, so the
        // first runs at 37875470 and the third at 37995470.
        ws.clock->set(LocalTime{dbf::Date{2024, 2, 14}, 37815470 + 60000L * ++minute});
        auto& comp = ws.ctx.db.table("COMP");
        // A successful copy leaves COMP on the new record, so each case goes back to the source
        // first.
        comp.go(src);
        const uint32_t before = comp.recCount();
        ws.dialogs->answerForm(c.answer);
        EXPECT_EQ(copyComputer(ws.ctx), c.copied);
        EXPECT_EQ(ws.dialogs->boxes.back().caption,
                  "Копирование данных Инв №" + text::padRight("INV-7", 50));  // as stored
        EXPECT_EQ(ws.dialogs->boxes.back().text,
                  "Копировать установленное программное обеспечение");
        if (!c.copied) {
            EXPECT_EQ(comp.recCount(), before);
            continue;
        }
        ASSERT_EQ(comp.recCount(), before + 1);
        EXPECT_EQ(comp.recno(), before + 1);  // last record in record order
        const std::string id = comp.getTrimmed("ID_");
        // The new identifier has the source's length of 11 characters but a different value.
        EXPECT_EQ(id.size(), 11u);
        EXPECT_NE(id, "c4000000001");
        EXPECT_EQ(comp.getTrimmed("INV_N"), "INV-7");
        EXPECT_EQ(comp.getNumber("M_"), 1);
        EXPECT_EQ(comp.getTrimmed("D_READ"), "01.02.2024");
        EXPECT_EQ(comp.getTrimmed("COMNT_"), "comment");
        EXPECT_EQ(comp.getTrimmed("PICT_"), "");
        EXPECT_EQ(comp.getNumber("PICT_HW"), 0);
        EXPECT_EQ(comp.getNumber("PICT_ROT"), 0);
        EXPECT_EQ(comp.getNumber("PICT_ROW"), 10);
        // Programs are copied only when the form said so; devices never go with the copy.
        EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", id), c.softRows);
        EXPECT_EQ(ws.countWhere("DOPO", "ID_COMP", id), 0u);
        if (c.softRows > 0) {
            auto& soft = ws.ctx.db.table("SOFT");
            // locate leaves SOFT on the matching row, so the checks below read the copied
            // program's fields.
            ASSERT_TRUE(soft.locate([&](const dbf::Table& t) {
                return t.getTrimmed("ID_COMP") == id && t.getTrimmed("NAME_") == "browser";
            }));
            EXPECT_EQ(soft.getTrimmed("PUBLISH_"), "Publisher of browser");
            EXPECT_EQ(soft.getTrimmed("ID_LIC"), "0000");
            EXPECT_EQ(soft.getDate("DATE_"), (dbf::Date{2023, 5, 1}));
            EXPECT_EQ(soft.getTrimmed("PATH_"), "/opt/browser");
            EXPECT_EQ(soft.getTrimmed("COMNT_"), "note browser");
            EXPECT_EQ(soft.getNumber("COUNT_"), 1);
        }
    }
    // The source keeps its place and its rows.
    auto& comp = ws.ctx.db.table("COMP");
    comp.go(src);
    EXPECT_EQ(comp.getTrimmed("PICT_"), "PICT3");
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", "c4000000001"), 2u);
    EXPECT_EQ(ws.countWhere("DOPO", "ID_COMP", "c4000000001"), 2u);
}

TEST_F(OpsTest, DeleteRemovesDependentsAndDetachesDevices) {
    // Refusing the confirmation deletes nothing and returns false.
    ws.dialogs->answer(false);
    EXPECT_FALSE(deleteComputer(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"yesno", "Kestrova-VQ",
                                 "Удалить компьютер ws-a Инв № INV-7 из базы ?"}));
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", "c4000000001"), 2u);

    ws.ctx.db.table("COMP").go(src);
    ws.dialogs->answer(true);
    EXPECT_TRUE(deleteComputer(ws.ctx));
    EXPECT_EQ(ws.ctx.db.table("COMP").count(), 1u);
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", "c4000000001"), 0u);
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", "c4000000002"), 1u);
    EXPECT_EQ(ws.ctx.db.table("DOPO").count(), 2u);  // devices stay, standalone
    EXPECT_EQ(ws.countWhere("DOPO", "ID_COMP", ""), 2u);
    EXPECT_EQ(ws.countWhere("SRVC", "ID_COMP", "c4000000001"), 0u);
    EXPECT_EQ(ws.countWhere("SRVC", "ID_COMP", "d4000000001"), 1u);  // a device's record stays
}

TEST_F(OpsTest, NothingHappensWithoutACurrentComputer) {
    auto& comp = ws.ctx.db.table("COMP");
    comp.go(comp.recCount() + 1);  // an empty list leaves the table at its end
    EXPECT_FALSE(copyComputer(ws.ctx));
    EXPECT_FALSE(deleteComputer(ws.ctx));
    // Neither operation asks anything when no record is current.
    EXPECT_TRUE(ws.dialogs->boxes.empty());
    EXPECT_EQ(comp.recCount(), 2u);
}

// The blank-identifier computer is appended last and so is current; deleting it must not match the
// other rows whose ID_COMP is blank.
TEST_F(OpsTest, DeleteOfABlankIdentifierTouchesNoOtherRows) {
    ws.addDevice("d4000000003", "");  // a standalone device
    ws.addSoft("", "orphan");
    ws.addComputer({"", "INV-0", "ws-0", "", "", 0, ""});
    ws.dialogs->answer(true);
    EXPECT_TRUE(deleteComputer(ws.ctx));
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", ""), 1u);
    EXPECT_EQ(ws.countWhere("DOPO", "ID_COMP", ""), 1u);
    // Both services remain, and COMP goes from three records to two.
    EXPECT_EQ(ws.ctx.db.table("SRVC").count(), 2u);
    EXPECT_EQ(ws.ctx.db.table("COMP").count(), 2u);
}

}  // namespace
}  // namespace kvq::reg
