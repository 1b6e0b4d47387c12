// The device window's logic: what opening and closing do to the tables, the cells of the list,
// header orders, deletion, marks and the device filter.
#include <gtest/gtest.h>

#include "EquipmentFixture.h"
#include "equipment/DeviceFilter.h"
#include "equipment/DeviceList.h"
#include "register/ComputerOps.h"

namespace kvq::equipment {
namespace {

class DeviceListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addReferenceLists();
        ws.addComputers();
        auto& comp = ws.ctx.db.table("COMP");
        comp.go(1);
        comp.set("S_BLOK", std::string("Блок А"));
        comp.go(2);
        comp.set("S_BLOK", std::string("Блок Б"));
        // 1: printer of computer 2 in cabinet 0002; 2: monitor standalone in 0001; 3: a type and
        // model deleted since; 4: a model deleted since, cabinet and person too.
        ws.addDevice({"d4000000001", "0001", "0003", "D-3", "0002", "0002", "c4000000002",
                      dbf::Date{2023, 3, 1}, 1, "первый"});
        ws.addDevice({"d4000000002", "0002", "0002", "D-1", "0001", "0001", "",
                      dbf::Date{2022, 1, 5}, 1, ""});
        ws.addDevice({"d4000000003", "0009", "0009", "D-2", "0001", "0001", "c4000000001",
                      dbf::Date{}, 0, ""});
        ws.addDevice({"d4000000004", "0001", "0009", "D-4", "0009", "0009", "",
                      dbf::Date{2024, 1, 1}, 0, ""});
        reg::loadReferenceLists(ws.ctx);
    }

    std::vector<std::string> column(DeviceList& list, DeviceColumn c) {
        std::vector<std::string> r;
        for (int i = 0; i < list.rowCount(); ++i) {
            r.push_back(list.cellText(i, c));
        }
        return r;
    }

    test::EquipmentWorkstation ws;
};

// A device added without a mark (a blank M_) is given 0 like a marked one.
TEST_F(DeviceListTest, OpeningSetsEveryMarkToZero) {
    dbf::Table& dopo = ws.ctx.db.table("DOPO");
    dopo.appendBlank();
    dopo.set("ID_DEV", std::string("d4000000005"));
    ASSERT_EQ(dopo.getString("M_").find_first_not_of(' '), std::string::npos);
    openDevices(ws.ctx);
    std::vector<std::string> marks;
    for (uint32_t r = 1; r <= dopo.recCount(); ++r) {
        dopo.go(r);
        marks.push_back(dopo.getTrimmed("M_"));
    }
    EXPECT_EQ(marks, std::vector<std::string>(5, "0"));
}

TEST_F(DeviceListTest, OpeningClearsMarksAndBuildsTheLists) {
    auto& comp = ws.ctx.db.table("COMP");
    // The computer filter (cabinet "Склад", 0001) hides computer 2, the current one.
    reg::applyFilter(ws.ctx, reg::FilterChoice{reg::FilterOption::Cabinet, 2});
    ASSERT_EQ(ws.shown().size(), 4u);  // DOPO is not filtered by it
    comp.go(2);
    ws.ctx.db.select("COMP");

    const uint32_t remembered = openDevices(ws.ctx);
    EXPECT_EQ(remembered, 2u);
    EXPECT_EQ(ws.ctx.db.current().alias(), "DOPO");
    EXPECT_EQ(ws.ctx.db.table("DOPO").recno(), 1u);
    EXPECT_EQ(ws.countWhere("DOPO", "M_", "1"), 0u);
    EXPECT_EQ(ws.ctx.ASPISOBT,
              (RefList{{"0002", "Монитор"}, {"0001", "Принтер"}, {"0003", "Сканер"}}));
    EXPECT_EQ(ws.ctx.ASPISOBM.size(), 3u);
    EXPECT_EQ(ws.ctx.ASPISCOM, (RefList{{"", ""}, {"c4000000001", "Блок А Инв.№ INV-C1"}}));
    ASSERT_EQ(ws.ctx.AISP.size(), 2u);
    EXPECT_EQ(ws.ctx.AISP[0], "C компьютером");
    EXPECT_EQ(ws.ctx.AISP[0][0], 'C');  // Latin
    EXPECT_EQ(ws.ctx.AISP[1], "Автономно");

    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Cabinet, 2, 0, 0});
    ASSERT_EQ(ws.shown().size(), 2u);
    closeDevices(ws.ctx, remembered);
    EXPECT_TRUE(ws.ctx.ASPISCOM.empty());
    EXPECT_EQ(ws.ctx.db.current().alias(), "COMP");
    EXPECT_EQ(comp.recno(), 2u);
    EXPECT_FALSE(ws.ctx.db.table("DOPO").hasFilter());
    EXPECT_TRUE(comp.hasFilter());  // the computer filter is untouched
}

TEST_F(DeviceListTest, CellsShowNamesAndEmptyNamesForUnknownCodes) {
    openDevices(ws.ctx);
    DeviceList list(ws.ctx);
    list.refresh();
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(column(list, DeviceColumn::Mark), (std::vector<std::string>(4, "")));
    EXPECT_EQ(column(list, DeviceColumn::Inv),
              (std::vector<std::string>{"D-3", "D-1", "D-2", "D-4"}));
    EXPECT_EQ(column(list, DeviceColumn::TypeModel),
              (std::vector<std::string>{"Принтер Epson 2", "Монитор Samsung 19", " ", "Принтер "}));
    EXPECT_EQ(column(list, DeviceColumn::Cabinet),
              (std::vector<std::string>{"Бухгалтерия", "Склад", "Склад", ""}));
    EXPECT_EQ(column(list, DeviceColumn::Person),
              (std::vector<std::string>{"Андреев", "Петров", "Петров", ""}));
    EXPECT_EQ(column(list, DeviceColumn::Date),
              (std::vector<std::string>{"01.03.2023", "05.01.2022", "  .  .    ", "01.01.2024"}));
    EXPECT_EQ(
        column(list, DeviceColumn::Usage),
        (std::vector<std::string>{"C компьютером", "Автономно", "C компьютером", "Автономно"}));
    EXPECT_EQ(list.commentOf(1), "первый");

    list.toggleMark(2);
    EXPECT_TRUE(list.marked(2));
    list.toggleMark(2);
    EXPECT_FALSE(list.marked(2));
    EXPECT_EQ(ws.ctx.db.table("DOPO").recno(), 1u);  // reading cells keeps the current device
}

TEST_F(DeviceListTest, HeaderClickOrdersByTheStoredCodes) {
    openDevices(ws.ctx);
    auto& dopo = ws.ctx.db.table("DOPO");
    dopo.go(1);
    dopo.set("M_", 1.0);
    struct Case {
        int column;
        std::vector<uint32_t> order;
    };
    const std::vector<Case> cases = {
        {1, {2, 3, 4, 1}},                     // unmarked first
        {2, {2, 3, 1, 4}}, {3, {1, 4, 2, 3}},  // 0001+0003, 0001+0009, 0002+0002, 0009+0009
        {4, {2, 3, 1, 4}},  // cabinet code, not the name ("Бухгалтерия" is 0002)
        {5, {2, 3, 1, 4}}, {6, {3, 2, 1, 4}},  // the empty date first
        {7, {2, 4, 3, 1}},                     // standalone first, then by computer identifier
    };
    for (const Case& c : cases) {
        dopo.go(2);
        HCLICKDOPO(ws.ctx, c.column);
        EXPECT_EQ(dopo.currentOrder(), "itmp") << c.column;
        EXPECT_EQ(dopo.recno(), 2u) << c.column;
        EXPECT_EQ(ws.shown(), c.order) << c.column;
    }
    HCLICKDOPO(ws.ctx, 8);  // no such column: the order stays
    EXPECT_EQ(ws.shown(), cases.back().order);
}

TEST_F(DeviceListTest, DeleteAsksAndMarksTheDeviceDeleted) {
    openDevices(ws.ctx);
    auto& dopo = ws.ctx.db.table("DOPO");
    DeviceList list(ws.ctx);
    list.refresh();
    dopo.go(1);
    ws.dialogs->answer(false);
    EXPECT_FALSE(DEVICEDEL(ws.ctx));
    ws.dialogs->answer(true);
    EXPECT_TRUE(DEVICEDEL(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"yesno", "Kestrova-VQ",
                                 "Удалить Принтер Epson 2  Инв № D-3 из базы ?"}));
    EXPECT_EQ(ws.dialogs->boxes.size(), 2u);
    EXPECT_EQ(ws.shown(), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(dopo.recno(), 2u);  // the next device is under the cursor

    // Unknown type and model: empty names.
    dopo.go(3);
    ws.dialogs->answer(true);
    EXPECT_TRUE(DEVICEDEL(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back().text, "Удалить    Инв № D-2 из базы ?");
    EXPECT_EQ(ws.shown(), (std::vector<uint32_t>{2, 4}));
}

TEST_F(DeviceListTest, NothingUnderTheCursorWhenTheFilterHidesEveryDevice) {
    openDevices(ws.ctx);
    // Type 0003 has no device.
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Type, 0, 0, 2});
    DeviceList list(ws.ctx);
    list.refresh();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(list.hasCurrent());
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "ID_T = \"0003\"");
}

TEST_F(DeviceListTest, FilterRestrictsListAndMarkRule) {
    openDevices(ws.ctx);
    auto& dopo = ws.ctx.db.table("DOPO");
    struct Case {
        DeviceFilterChoice choice;
        std::string condition;
        std::vector<uint32_t> shown;
    };
    const std::vector<Case> cases = {
        // Positions in name order: cabinets {0000 reserved, 0002, 0001}, persons {0000, 0002,
        // 0001}, types {0002, 0001, 0003}.
        {{DeviceFilterOption::Cabinet, 2, 1, 1}, "CABIN_ = \"0001\"", {2, 3}},
        {{DeviceFilterOption::Person, 2, 1, 1}, "OTV_L = \"0002\"", {1}},
        {{DeviceFilterOption::Type, 2, 1, 1}, "ID_T = \"0001\"", {1, 4}},
        // The position remembered for the option's own box counts, not the others.
        {{DeviceFilterOption::Cabinet, 0, 1, 1}, "CABIN_ = \"0000\"", {}},
    };
    for (const Case& c : cases) {
        applyDeviceFilter(ws.ctx, c.choice);
        EXPECT_EQ(ws.ctx.CABOTLFILTER, c.condition);
        EXPECT_EQ(ws.shown(), c.shown) << c.condition;
    }
    // "Отмена" removes the filter in force.
    applyDeviceFilter(ws.ctx, std::nullopt);
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    EXPECT_EQ(ws.shown().size(), 4u);

    // Marked devices outside the filter do not count.
    dopo.go(1);
    dopo.set("M_", 1.0);
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Cabinet, 2, 0, 0});
    EXPECT_EQ(dopo.recno(), 2u);
    EXPECT_FALSE(IFMETKADEV(dopo, 3));
    EXPECT_EQ(dopo.recno(), 3u);
    dopo.go(3);
    dopo.set("M_", 1.0);
    EXPECT_TRUE(IFMETKADEV(dopo, 2));
    EXPECT_EQ(dopo.recno(), 3u);
}

TEST_F(DeviceListTest, FilterSelectsTheFirstStoredDeviceWhenItPasses) {
    openDevices(ws.ctx);
    auto& dopo = ws.ctx.db.table("DOPO");
    HCLICKDOPO(ws.ctx, 2);  // inventory order: 2, 3, 1, 4
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Type, 0, 0, 1});
    EXPECT_EQ(ws.shown(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(dopo.recno(), 1u);
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Cabinet, 2, 0, 0});
    EXPECT_EQ(dopo.recno(), 2u);  // record 1 is filtered out: the first shown

    // No equipment type at all: "Тип оборуд." sets no filter.
    ws.ctx.ASPISOBT.clear();
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Type, 0, 0, 0});
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    EXPECT_FALSE(dopo.hasFilter());
}

}  // namespace
}  // namespace kvq::equipment
