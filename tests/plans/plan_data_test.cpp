// Plan entries from the tables, the stored placement after the closing questions, and the page.
#include <gtest/gtest.h>

#include "PlanFixture.h"
#include "plans/Picker.h"
#include "plans/PlanReport.h"
#include "plans/PlanSave.h"
#include "support/OwnMounts.h"

namespace kvq::plans {
namespace {

// SetUp opens the workstation, adds the plan data and opens the picker, so every test starts from
// the same three cabinets and five items.
class PlanDataTest : public ::testing::Test, public test::PlanWorkstation {
  protected:
    void SetUp() override {
        open();
        addPlanData();
        picker = openPicker(ctx);
    }
    std::vector<PlanEntry> entriesOf(uint32_t scabRecno) {
        // Turns a SCAB record into its cabinet code and loads the entries of that cabinet.
        return loadPlanEntries(ctx, cabinet(scabRecno).code);
    }
    PickerState picker;
};

TEST_F(PlanDataTest, EntriesComputersFirstThenDevicesWithTheirTexts) {
    const auto e = entriesOf(3);
    ASSERT_EQ(e.size(), 3u);
    // An unplaced computer has an empty picture name and all placement numbers zero. The stored
    // D_VVOD text is shown as it is stored.
    EXPECT_EQ(e[0], (PlanEntry{"c4000000001", "", 0, 0, 0, 0, 0, 0, false, "Блок <A>", "INV-A",
                               "Петров", "01.02.2020", "первый"}));
    EXPECT_EQ(e[1], (PlanEntry{"c4000000002", "PICT2", 40, 50, 64, 90, 1, 0, false, "Блок B",
                               "INV-B", "Андреев", "03.04.2021", "второй & \"Б\""}));
    // A device is named by its model alone.
    EXPECT_EQ(e[2], (PlanEntry{"d4000000003", "PICT4", 120, 200, 56, 0, 0, 1, false, "Epson 2",
                               "INV-C", "Петров", "06.05.2022", "принтер"}));
    // Opening the picker makes the "CAB" folder under the report path. Record 1, the reserved one,
    // does not open a plan.
    EXPECT_EQ(ctx.PATHCAB, ctx.PATHRPT / "CAB");
    EXPECT_TRUE(std::filesystem::is_directory(ctx.PATHCAB));
    EXPECT_FALSE(opensPlan(1));
    EXPECT_TRUE(opensPlan(2));
}

TEST_F(PlanDataTest, TheComputerFilterAppliesToComputersOnly) {
    setField("DOPO", deviceC, "OTV_L", std::string("0002"));
    // The filter keeps only COMP records with OTV_L "0002", which drops computer A; device C is
    // still listed.
    ctx.db.table("COMP").setFilter(
        [](const dbf::Table& t) { return t.getTrimmed("OTV_L") == "0002"; });
    const auto e = entriesOf(3);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].id, "c4000000002");
    EXPECT_EQ(e[1].id, "d4000000003");
}

TEST_F(PlanDataTest, ImportedValuesThePlanCannotShow) {
    // PICT31 is out of range, so A counts as unplaced. B's stored side 61, rotation 450 and
    // PICT_HO 2 are shown as 64, 90 and 1.
    setPlacement("COMP", computerA, {"PICT31", 10, 10, 64, 0, 0, 0});
    setPlacement("COMP", computerB, {"PICT9", 40, 50, 61, 450, 2, 0});
    const auto e = entriesOf(3);
    EXPECT_FALSE(e[0].placed());
    EXPECT_EQ(e[1].pict, "PICT9");
    EXPECT_EQ(e[1].side, 64);
    EXPECT_EQ(e[1].rotation, 90);
    EXPECT_EQ(e[1].leftRight, 1);
    // Nothing is written back for an entry the user did not change.
    SAVEPLANCAB(ctx, cabinet(3), {650, 320}, e);
    EXPECT_EQ(placementOf("COMP", computerB), (test::Placement{"PICT9", 40, 50, 61, 450, 2, 0}));
    EXPECT_TRUE(dialogs->boxes.empty());
}

TEST_F(PlanDataTest, NameOfADeviceModel) {
    // The type name, a blank and the model name; trailing blanks in the code are ignored. An empty
    // or unknown code gives an empty string.
    EXPECT_EQ(NAMEDEVICE(ctx, "0003"), "Принтер Epson 2");
    EXPECT_EQ(NAMEDEVICE(ctx, "0003  "), "Принтер Epson 2");
    EXPECT_EQ(NAMEDEVICE(ctx, ""), "");
    EXPECT_EQ(NAMEDEVICE(ctx, "0099"), "");
    addModel("0004", "0077", "Безтипная");
    // A model whose type cannot be found keeps the leading blank.
    EXPECT_EQ(NAMEDEVICE(ctx, "0004"), " Безтипная");
}

// A size question is asked when the window was resized and a placement question when an entry is
// flagged as changed, in that order. Only a yes writes its part. No question means nothing is
// written.
TEST_F(PlanDataTest, ClosingQuestionsAndTheFieldsWritten) {
    struct Case {
        const char* what;
        bool resized;
        bool changed;
        std::vector<bool> answers;
        std::vector<std::string> asked;
        test::Placement b;  // COMP record of B afterwards
        double width, height;
    };
    const test::Placement storedB{"PICT2", 40, 50, 64, 90, 1, 0};
    const test::Placement movedB{"PICT2", 70, 80, 64, 90, 1, 0};
    const Case cases[] = {
        {"nothing changed", false, false, {}, {}, storedB, 650, 320},
        {"size yes", true, false, {true}, {kAskSize}, storedB, 700, 400},
        {"size no", true, false, {false}, {kAskSize}, storedB, 650, 320},
        {"placement yes", false, true, {true}, {kAskPlacement}, movedB, 650, 320},
        {"placement no", false, true, {false}, {kAskPlacement}, storedB, 650, 320},
        {"size no, placement yes",
         true,
         true,
         {false, true},
         {kAskSize, kAskPlacement},
         movedB,
         700,
         400},
        {"size yes, placement no",
         true,
         true,
         {true, false},
         {kAskSize, kAskPlacement},
         storedB,
         700,
         400},
        {"both no", true, true, {false, false}, {kAskSize, kAskPlacement}, storedB, 650, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets B's placement and the cabinet size, clears the recorded boxes and
        // queues its answers, so the cases do not depend on one another.
        setPlacement("COMP", computerB, storedB);
        setCabinetSize(3, 650, 320);
        dialogs->boxes.clear();
        for (bool a : c.answers) {
            dialogs->answer(a);
        }
        auto e = entriesOf(3);
        if (c.changed) {
            e[1].row = 70;
            e[1].col = 80;
            e[1].changed = true;
        }
        SAVEPLANCAB(ctx, cabinet(3), c.resized ? Size{700, 400} : Size{650, 320}, e);
        std::vector<std::string> asked;
        for (const auto& box : dialogs->boxes) {
            EXPECT_EQ(box.kind, "yesno");
            EXPECT_EQ(box.caption, "Kestrova-VQ");
            asked.push_back(box.text);
        }
        EXPECT_EQ(asked, c.asked);
        // Every queued answer must have been used, so no case may ask fewer questions than it
        // answers.
        EXPECT_TRUE(dialogs->allAnswered());
        EXPECT_EQ(placementOf("COMP", computerB), c.b);
        auto& scab = ctx.db.table("SCAB");
        scab.go(3);
        EXPECT_EQ(scab.getNumber("SIZE_W"), c.width);
        EXPECT_EQ(scab.getNumber("SIZE_H"), c.height);
    }
}

TEST_F(PlanDataTest, OnlyChangedEntriesAreWrittenARemovedOneAsEmpty) {
    auto e = entriesOf(3);
    // A removed entry is flagged and written with an empty name and zeros. Placing A at position 6
    // in a 650 × 320 window uses H = 160 and W = 325: row 160 − 112 + 336 = 384 and column 325 −
    // 112 = 213, with side 56.
    removeFromPlan(e[2]);           // device C removed
    place(e[0], 7, 6, {650, 320});  // computer A placed at position 6
    e[1].pict = "PICT5";            // B differs but is not flagged: not written
    PlanEntry stranger = e[0];
    // An id that is not in COMP is skipped, and no record is appended, so the count stays at 3.
    stranger.id = "c4999999999";  // not in COMP: skipped
    stranger.row = 1;
    e.push_back(stranger);
    // A single yes answers the placement question; the size is unchanged, so no size question is
    // asked.
    dialogs->answer(true);
    SAVEPLANCAB(ctx, cabinet(3), {650, 320}, e);
    EXPECT_EQ(placementOf("DOPO", deviceC), (test::Placement{"", 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(placementOf("COMP", computerA),
              (test::Placement{"PICT7", 160 - 112 + 336, 325 - 112, 56, 0, 0, 0}));
    EXPECT_EQ(placementOf("COMP", computerB), (test::Placement{"PICT2", 40, 50, 64, 90, 1, 0}));
    EXPECT_EQ(placementOf("COMP", computerD), (test::Placement{"", 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ctx.db.table("COMP").recCount(), 3u);
}

// No room for the journal: the box says so and names it, no record is written, the save says it
// failed (the window stays), and once there is room the same plan is saved.
TEST_F(PlanDataTest, AFullDiskIsToldAndThePlanSavedOnceThereIsRoom) {
    const test::Placement storedB{"PICT2", 40, 50, 64, 90, 1, 0};
    std::string why;
    // The lambda's checks come back as text of the form "name=yes"; a mount that cannot be made
    // returns "skip" with the reason instead.
    const auto result = test::inOwnMounts(
        [&]() -> std::string {
            const std::filesystem::path disk = dir / "small";
            std::string error;
            // The disk is 256 KiB (262144 bytes); fillDisk leaves no room for the journal, which
            // is written under PATHAPP.
            if (!test::mountSmallDisk(disk, 256u << 10, error)) {
                return "skip " + error;
            }
            ctx.PATHAPP = disk;  // where the journal goes
            test::fillDisk(disk);
            auto e = entriesOf(3);
            e[1].row = 70;
            e[1].col = 80;
            e[1].changed = true;
            test::Checks note;
            dialogs->answer(true);
            // Refused: the plan window stays open with what was placed.
            note("refused", !SAVEPLANCAB(ctx, cabinet(3), {650, 320}, e));
            const std::string text = dialogs->boxes.back().text;
            note("a stop box", dialogs->boxes.back().kind == "stop");
            note("says the disk is full",
                 text == "Недостаточно места на диске для файла " +
                             (disk / "savekart.jnl").string() +
                             ": план кабинета не сохранен. Освободите место на диске и "
                             "повторите.");
            note("nothing written", placementOf("COMP", computerB) == storedB);
            // Removing the filler file frees the space; the same entries, still flagged, are saved
            // again with a fresh yes.
            std::filesystem::remove(disk / "filler");
            dialogs->answer(true);
            note("told saved", SAVEPLANCAB(ctx, cabinet(3), {650, 320}, e));
            note("saved once there is room", placementOf("COMP", computerB).row == 70);
            note("no journal left", !std::filesystem::exists(disk / "savekart.jnl"));
            return note.text() + "box: " + text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    EXPECT_NE(result->find("saved once there is room=yes"), std::string::npos) << *result;
}

TEST_F(PlanDataTest, ThePageAgainstItsExpectedFile) {
    // Computers A (not placed) and B (placed), device C (placed): rows 1 for B and 2 for C.
    const auto e = entriesOf(3);
    // Only placed entries are shown, by their index in the list; the label puts the given number
    // before the entry's label.
    const auto shown = shownPictures(e);
    EXPECT_EQ(shown, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(pictureLabel(1, e[1]), "1. Блок B");
    const std::string page =
        cabinetPlanPage("Бухгалтерия <2>", "Бухгалтерия <2>.png", pageImageWidth(650), e);
    test::expectGolden(page, "plan_page.html");
    // The image width on the page is capped at 700; narrower cabinets keep their own width.
    EXPECT_EQ(pageImageWidth(800), 700);
    EXPECT_EQ(pageImageWidth(650), 650);
}

TEST_F(PlanDataTest, AnEmptyPlanPageHasTheHeaderRowOnly) {
    // Neither entry of cabinet 2 is placed, so there is no picture row, only the header ending
    // with the last column.
    const auto e = entriesOf(2);  // "Склад": D and E, neither placed
    const std::string page = cabinetPlanPage("Склад", "Склад.png", 400, e);
    EXPECT_EQ(page.find("class=\"f5\""), std::string::npos);
    EXPECT_NE(page.find("Примечание</td></tr>"), std::string::npos);
}

TEST_F(PlanDataTest, FileNamesOfTheReport) {
    // Characters a FAT or NTFS stick refuses, and control characters, become "_". A name that is
    // empty, "..", or only blanks and a slash falls back to "cab" plus the cabinet code, here
    // "cab0002".
    const std::pair<std::string, std::string> names[] = {
        {"Бухгалтерия", "Бухгалтерия"},
        {"a/b", "a_b"},
        {"", "cab0002"},
        {"..", "cab0002"},
        {" / ", "cab0002"},
        {"../x", "__x"},
        // What a FAT or NTFS stick refuses, so that the pictures copy to one.
        {"Каб_5:<b>x</b>", "Каб_5__b_x__b_"},
        {"a\"b|c?d*e", "a_b_c_d_e"},
        {"C:\\Отдел", "C__Отдел"},
        {"тел.\x01\x1f\x7f", "тел.___"},
    };
    for (const auto& [name, base] : names) {
        Cabinet c{3, "0002", name, {}};
        EXPECT_EQ(planFileBase(c), base) << name;
    }
}

}  // namespace
}  // namespace kvq::plans
