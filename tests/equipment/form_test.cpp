// The device form's logic: what the boxes offer, the model box of a type, and what a save writes
// or refuses.
#include <gtest/gtest.h>

#include <regex>

#include "EquipmentFixture.h"
#include "equipment/DeviceForm.h"
#include "equipment/DeviceList.h"
#include "register/ComputerOps.h"

namespace kvq::equipment {
namespace {

// Each test starts from a workstation with the reference lists, the computers and one device in
// record 1. That device is a printer of model Epson 2 in cabinet Склад, person Андреев, attached
// to computer c4000000002, and it has a place on the plan. The lists are loaded and the device
// window is opened before the test body runs.
class DeviceFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addReferenceLists();
        ws.addComputers();
        ws.addDevice({"d4000000001", "0001", "0003", "D-1", "0001", "0002", "c4000000002",
                      dbf::Date{2023, 3, 1}, 0, "старый"});
        // The plan place gives the cabinet-change checks fields whose clearing or keeping can be
        // seen.
        placeOnPlan(1);
        reg::loadReferenceLists(ws.ctx);
        // Opening the devices builds the type, model and computer lists that the form's boxes draw
        // on.
        openDevices(ws.ctx);
    }

    // Each plan field gets a distinct non-zero value: PICT_ROW 40, PICT_COL 50, PICT_HW 64,
    // PICT_ROT 90, PICT_HO 1, PICT_VE 1. A value of 0 after a save therefore means the save
    // cleared that field.
    void placeOnPlan(uint32_t recno) {
        auto& t = ws.ctx.db.table("DOPO");
        t.go(recno);
        t.set("PICT_", std::string("PICT7"));
        t.set("PICT_ROW", 40.0);
        t.set("PICT_COL", 50.0);
        t.set("PICT_HW", 64.0);
        t.set("PICT_ROT", 90.0);
        t.set("PICT_HO", 1.0);
        t.set("PICT_VE", 1.0);
    }

    // Record 1 opened for editing.
    DeviceForm editFirst() {
        // prepareDeviceForm reads the current DOPO record in Edit mode, so the cursor is put on
        // record 1 first.
        ws.ctx.db.table("DOPO").go(1);
        return prepareDeviceForm(ws.ctx, EditMode::Edit);
    }

    // Position of a text in a box.
    static int at(const reflists::CodeChoice& c, const std::string& text) {
        // A linear search for an exact match of the text. A miss records a non-fatal failure and
        // returns -1, so the test goes on with an index that points at no entry.
        for (size_t i = 0; i < c.texts.size(); ++i) {
            if (c.texts[i] == text) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no entry " << text;
        return -1;
    }

    dbf::Table& dopo() { return ws.ctx.db.table("DOPO"); }

    test::EquipmentWorkstation ws;
};

TEST_F(DeviceFormTest, AddOpensOnFirstEntriesAndTheFirstTypesModels) {
    dopo().go(1);  // a printer under the cursor: the form still opens on the first type
    const DeviceForm f = prepareDeviceForm(ws.ctx, EditMode::Add);
    EXPECT_EQ(f.caption, "Дополнительное оборудование ");
    EXPECT_EQ(f.type.texts, (std::vector<std::string>{"Монитор", "Принтер", "Сканер"}));
    EXPECT_EQ(f.type.index, 0);
    EXPECT_EQ(f.model.texts, (std::vector<std::string>{"Samsung 19"}));
    // Index 0 is the empty entry, meaning no computer. Entries 1 and 2 are computers 1 and 2.
    EXPECT_EQ(f.computer.texts, (std::vector<std::string>{"", " Инв.№ INV-C1", " Инв.№ INV-C2"}));
    EXPECT_EQ(f.computer.index, 0);
    EXPECT_EQ(f.cabinet.index, 0);
    // The date comes from the workstation's fixed clock.
    EXPECT_EQ(f.date, "14.02.2024");
    EXPECT_EQ(f.inv, "");

    // Another type: its models in the record order of the model table, the first shown.
    const reflists::CodeChoice printers = CHANGEOBT(ws.ctx, f, 1);
    EXPECT_EQ(printers.texts, (std::vector<std::string>{"LaserJet 1", "Epson 2"}));
    EXPECT_EQ(printers.codes, (std::vector<std::string>{"0001", "0003"}));  // ASELIDM
    EXPECT_EQ(printers.index, 0);
    EXPECT_TRUE(CHANGEOBT(ws.ctx, f, 2).texts.empty());  // "Сканер" has no models
}

TEST_F(DeviceFormTest, BlankInventoryNumberIsRefusedThenOneDeviceIsAdded) {
    DeviceForm f = prepareDeviceForm(ws.ctx, EditMode::Add);
    // Both an empty and an all-blank inventory number are refused with the same stop box. Each
    // refusal leaves the table at one record.
    for (const char* blank : {"", "   "}) {
        f.inv = blank;
        EXPECT_FALSE(DEVICESAVE(ws.ctx, f));
        EXPECT_EQ(ws.dialogs->boxes.back(),
                  (test::RecordedBox{"stop", "Kestrova-VQ", "Отсутствует инвентарный номер"}));
        EXPECT_EQ(dopo().recCount(), 1u);
    }
    f.inv = "NEW-1";
    f.type.index = 1;
    // The model box from prepareDeviceForm still holds the first type's models, so it is rebuilt
    // for Принтер before a model is picked.
    f.model = CHANGEOBT(ws.ctx, f, 1);
    f.model.index = 1;  // Epson 2
    f.cabinet.index = at(f.cabinet, "Бухгалтерия");
    f.person.index = at(f.person, "Петров");
    // Computer position 2 is INV-C2, stored as c4000000002.
    f.computer.index = 2;
    f.post = "Поставщик";
    f.comment = "новый";
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    ASSERT_EQ(dopo().recCount(), 2u);
    // The new record becomes the current one.
    EXPECT_EQ(dopo().recno(), 2u);
    EXPECT_TRUE(std::regex_match(dopo().getTrimmed("ID_DEV"), std::regex("d[0-9]{10}")));
    // The identifier is "d" followed by ten digits derived from the fixed clock.
    EXPECT_EQ(dopo().getTrimmed("ID_DEV"), "d4045378154");  // from the fixed clock
    EXPECT_EQ(dopo().getTrimmed("INV_N"), "NEW-1");
    EXPECT_EQ(dopo().getTrimmed("ID_T"), "0001");
    EXPECT_EQ(dopo().getTrimmed("ID_M"), "0003");
    EXPECT_EQ(dopo().getTrimmed("CABIN_"), "0002");
    EXPECT_EQ(dopo().getTrimmed("OTV_L"), "0001");
    EXPECT_EQ(dopo().getTrimmed("ID_COMP"), "c4000000002");
    EXPECT_EQ(dopo().getTrimmed("POST_"), "Поставщик");
    EXPECT_EQ(dopo().getTrimmed("COMNT_"), "новый");
    EXPECT_EQ(dopo().getDate("DATE_"), (dbf::Date{2024, 2, 14}));
    // A new device is stored with COUNT_ 1, no mark and no plan picture.
    EXPECT_EQ(dopo().getNumber("COUNT_"), 1);
    EXPECT_EQ(dopo().getNumber("M_"), 0);
    EXPECT_EQ(dopo().getTrimmed("PICT_"), "");
}

TEST_F(DeviceFormTest, EditOpensOnTheDeviceAndCabinetChangeClearsThePlanPlace) {
    DeviceForm f = editFirst();
    EXPECT_EQ(f.caption, "Дополнительное оборудование d4000000001");
    // Each box's index must point at the entry for the stored code, not only contain that entry.
    EXPECT_EQ(f.type.texts[static_cast<size_t>(f.type.index)], "Принтер");
    EXPECT_EQ(f.model.texts[static_cast<size_t>(f.model.index)], "Epson 2");
    EXPECT_EQ(f.cabinet.texts[static_cast<size_t>(f.cabinet.index)], "Склад");
    EXPECT_EQ(f.person.texts[static_cast<size_t>(f.person.index)], "Андреев");
    EXPECT_EQ(f.computer.index, 2);
    EXPECT_EQ(f.inv, "D-1");
    EXPECT_EQ(f.date, "01.03.2023");
    EXPECT_EQ(f.comment, "старый");

    // Unchanged cabinet: the placement stays.
    f.inv = "D-1a";
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    EXPECT_EQ(dopo().recCount(), 1u);
    EXPECT_EQ(dopo().getTrimmed("INV_N"), "D-1a");
    EXPECT_EQ(dopo().getTrimmed("PICT_"), "PICT7");
    EXPECT_EQ(dopo().getNumber("PICT_HW"), 64);

    // Another cabinet: exactly PICT_, PICT_HW and PICT_ROT are cleared.
    f = editFirst();
    f.cabinet.index = at(f.cabinet, "Бухгалтерия");
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    EXPECT_EQ(dopo().getTrimmed("CABIN_"), "0002");
    EXPECT_EQ(dopo().getTrimmed("PICT_"), "");
    EXPECT_EQ(dopo().getNumber("PICT_HW"), 0);
    EXPECT_EQ(dopo().getNumber("PICT_ROT"), 0);
    // PICT_ROW, PICT_COL, PICT_HO and PICT_VE keep their values of 40, 50, 1 and 1.
    EXPECT_EQ(dopo().getNumber("PICT_ROW"), 40);
    EXPECT_EQ(dopo().getNumber("PICT_COL"), 50);
    EXPECT_EQ(dopo().getNumber("PICT_HO"), 1);
    EXPECT_EQ(dopo().getNumber("PICT_VE"), 1);
}

TEST_F(DeviceFormTest, CodesNotInTheirListsAreKeptUnlessAnotherEntryIsPicked) {
    // Type and model, cabinet and person deleted since; the computer hidden by the computer
    // filter (cabinet 0001 shows computer 1 only).
    dopo().go(1);
    dopo().set("ID_T", std::string("0009"));
    dopo().set("ID_M", std::string("0008"));
    dopo().set("CABIN_", std::string("0007"));
    dopo().set("OTV_L", std::string("0006"));
    // Cabinet position 2 of the computer filter is cabinet 0001, which shows only computer 1 and
    // hides the device's computer 2.
    reg::applyFilter(ws.ctx, reg::FilterChoice{reg::FilterOption::Cabinet, 2});
    buildDeviceLists(ws.ctx);
    // The device table is made current again before the form is prepared from it.
    ws.ctx.db.select("DOPO");

    DeviceForm f = editFirst();
    // A code missing from its list gets a placeholder entry put first, and the box opens on it at
    // index 0.
    EXPECT_EQ(f.type.texts.front(), "(код 0009 нет в списке)");
    EXPECT_EQ(f.model.texts, (std::vector<std::string>{"(код 0008 нет в списке)"}));
    EXPECT_EQ(f.cabinet.texts.front(), "(код 0007 нет в списке)");
    EXPECT_EQ(f.person.texts.front(), "(код 0006 нет в списке)");
    // The hidden computer's entry comes first, ahead of the empty entry and the one computer the
    // filter shows.
    EXPECT_EQ(f.computer.texts, (std::vector<std::string>{" Инв.№ INV-C2", "", " Инв.№ INV-C1"}));
    for (const auto* c : {&f.type, &f.model, &f.cabinet, &f.person, &f.computer}) {
        EXPECT_EQ(c->index, 0);
    }
    // Saving with every index on a placeholder writes the old codes back unchanged.
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    EXPECT_EQ(dopo().getTrimmed("ID_T"), "0009");
    EXPECT_EQ(dopo().getTrimmed("ID_M"), "0008");
    EXPECT_EQ(dopo().getTrimmed("CABIN_"), "0007");
    EXPECT_EQ(dopo().getTrimmed("OTV_L"), "0006");
    EXPECT_EQ(dopo().getTrimmed("ID_COMP"), "c4000000002");
    EXPECT_EQ(dopo().getTrimmed("PICT_"), "PICT7");  // the cabinet did not change

    // Picking the empty computer entry and another type drops the old codes.
    f = editFirst();
    // With the kept entry first, the empty computer entry has moved to index 1.
    f.computer.index = 1;
    f.type.index = at(f.type, "Монитор");
    f.model = CHANGEOBT(ws.ctx, f, f.type.index);
    EXPECT_EQ(f.model.texts, (std::vector<std::string>{"Samsung 19"}));
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    EXPECT_EQ(dopo().getTrimmed("ID_COMP"), "");
    EXPECT_EQ(dopo().getTrimmed("ID_T"), "0002");
    EXPECT_EQ(dopo().getTrimmed("ID_M"), "0002");
}

// The computer entry of a device whose computer the list does not offer: the computer's name
// while it exists (hidden by the computer filter), its code once it is gone.
TEST_F(DeviceFormTest, AComputerHiddenByTheFilterShowsItsName) {
    // Computer 2 gets a block name so the shown text can be told apart from the bare "Инв.№" form.
    dbf::Table& comp = ws.ctx.db.table("COMP");
    comp.go(2);
    comp.set("S_BLOK", std::string("Блок Б"));
    // Computer 3 is appended and then deleted, so it exists only as a deleted record.
    ws.addComputer({"c4000000003", "INV-C3", "ws-c", "0002", "0002", 0, ""});
    comp.goLastPhysical();
    comp.deleteRecord();
    reg::applyFilter(
        ws.ctx, reg::FilterChoice{reg::FilterOption::Cabinet, 2});  // cabinet 0001: computer 1 only
    buildDeviceLists(ws.ctx);
    const struct {
        const char* id;
        const char* shown;
    } cases[] = {
        {"c4000000002", "Блок Б Инв.№ INV-C2"},
        {"c4000000003", "(код c4000000003 нет в списке)"},  // deleted
        {"c4000000009", "(код c4000000009 нет в списке)"},  // never there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        dopo().go(1);
        dopo().set("ID_COMP", std::string(c.id));
        // Looking up a hidden computer's name must leave the COMP cursor where it was.
        const uint32_t current = comp.recno();
        DeviceForm f = editFirst();
        EXPECT_EQ(comp.recno(), current);
        ASSERT_FALSE(f.computer.texts.empty());
        EXPECT_EQ(f.computer.texts.front(), c.shown);
        // Each kept computer entry is first and is selected, so the save writes the same
        // identifier back.
        EXPECT_EQ(f.computer.index, 0);
        ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
        EXPECT_EQ(dopo().getTrimmed("ID_COMP"), c.id);  // kept
    }
}

// Every refusal case runs in both Add and Edit mode. It must show its stop message, add no record,
// and leave record 1's inventory number D-1.
TEST_F(DeviceFormTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(DeviceForm&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"type without models",
         [&](DeviceForm& f) {
             f.type.index = at(f.type, "Сканер");
             f.model = CHANGEOBT(ws.ctx, f, f.type.index);
         },
         kNoModel},
        {"no type at all",
         [&](DeviceForm& f) {
             // An empty type choice leaves no type to pick. The model box is rebuilt from position
             // 0 of that empty list.
             f.type = reflists::codeChoice({}, "");
             f.model = CHANGEOBT(ws.ctx, f, 0);
         },
         kNoType},
        {"impossible date", [](DeviceForm& f) { f.date = "31.02.2024"; }, kBadDate},
        {"half a date", [](DeviceForm& f) { f.date = "12.  .    "; }, kBadDate},
    };
    for (const Case& c : cases) {
        for (EditMode mode : {EditMode::Add, EditMode::Edit}) {
            dopo().go(1);
            DeviceForm f = prepareDeviceForm(ws.ctx, mode);
            f.inv = "X-1";
            c.change(f);
            EXPECT_FALSE(DEVICESAVE(ws.ctx, f)) << c.what;
            EXPECT_EQ(ws.dialogs->boxes.back(),
                      (test::RecordedBox{"stop", "Kestrova-VQ", c.message}))
                << c.what;
            EXPECT_EQ(dopo().recCount(), 1u) << c.what;
            // Record 1 is checked after each Edit refusal to show that nothing was written to it.
            dopo().go(1);
            EXPECT_EQ(dopo().getTrimmed("INV_N"), "D-1") << c.what;
        }
    }
    // An empty date box stores no date.
    DeviceForm f = editFirst();
    // A date box whose fields are all blank is accepted and stores an empty date.
    f.date = "  .  .    ";
    ASSERT_TRUE(DEVICESAVE(ws.ctx, f));
    EXPECT_TRUE(dopo().getDate("DATE_").empty());
}

}  // namespace
}  // namespace kvq::equipment
