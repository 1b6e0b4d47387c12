// The computer list without its window: columns from the dictionary, the stored layout, rows
// under filter and order, marks, and the filter of the list.
#include <gtest/gtest.h>

#include "register/ComputerList.h"
#include "register/ComputerOps.h"
#include "register/ListColumns.h"
#include "support/Workstation.h"

namespace kvq::reg {
namespace {

using test::Computer;

// Shows exactly the named dictionary records, at the given positions and widths.
void showColumns(dbf::Table& stru, const std::vector<std::tuple<std::string, int, int>>& shown) {
    stru.replaceAll("M_", 0.0);
    for (const auto& [name, position, width] : shown) {
        const std::string& field = name;  // clang 14 cannot capture a structured binding
        ASSERT_TRUE(stru.locate([&](const dbf::Table& t) {
            return t.getTrimmed("FIELD_") == field;
        })) << field;
        stru.set("M_", 1.0);
        stru.set("NOM_COL", static_cast<double>(position));
        stru.set("WIDTH_COL", static_cast<double>(width));
    }
}

std::vector<std::string> headers(const std::vector<ListColumn>& cols) {
    std::vector<std::string> h;
    for (const auto& c : cols) {
        h.push_back(c.header);
    }
    return h;
}

class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addRef("SCAB", "0001", "Яшма");
        ws.addRef("SCAB", "0002", "Агат");
        ws.addRef("SOTL", "0001", "Иванов");
        // Records 1-4; cabinet 0001 is named "Яшма", 0002 "Агат".
        ws.addComputer({"c4000000001", "INV-3", "ws-a", "0002", "0001", 0, "first"});
        ws.addComputer({"c4000000002", "INV-1", "ws-b", "0001", "", 1, "second"});
        ws.addComputer({"c4000000003", "INV-2", "ws-c", "0002", "0001", 2, "third"});
        ws.addComputer({"c4000000004", "INV-4", "ws-d", "0009", "", 0, ""});
        showColumns(ws.ctx.db.table("COMPSTRU"),
                    {{"INV_N", 2, 70}, {"CABIN_", 3, 0}, {"OTV_L", 99, 0}, {"COMP_NAME", 99, 55}});
    }
    test::Workstation ws;
};

TEST_F(ListTest, ColumnsFollowTheDictionary) {
    ComputerList list(ws.ctx);
    EXPECT_EQ(list.rebuild(), 4);
    const auto& cols = list.columns();
    // Mark column first; placed columns by position; the unplaced (99) in dictionary order.
    EXPECT_EQ(headers(cols), (std::vector<std::string>{"", "Инвентарный номер", "Кабинет",
                                                       "Сетевое имя", "Ответственный"}));
    EXPECT_TRUE(cols[0].mark);
    EXPECT_EQ(cols[0].width, 20);
    EXPECT_EQ(cols[1].width, 70);
    EXPECT_EQ(cols[2].width, 7 * 9);  // no stored width: caption length x 9 x KWIDHT
    EXPECT_EQ(cols[3].width, 55);
    EXPECT_EQ(ws.ctx.AFLD,
              (std::vector<std::string>{"m_", "INV_N", "NameSpr(aSpisCab,COMP->CABIN_)",
                                        "COMP_NAME", "NameSpr(aSpisOtL,COMP->OTV_L)"}));

    ws.ctx.KWIDHT = 1.5;
    EXPECT_EQ(buildColumns(ws.ctx.db.table("COMPSTRU"), 1.5)[2].width, 95);  // 7 x 9 x 1.5, rounded
}

TEST_F(ListTest, CellsShowNamesForCodes) {
    ComputerList list(ws.ctx);
    list.rebuild();
    EXPECT_EQ(list.cellText(0, 1), "INV-3");
    EXPECT_EQ(list.cellText(0, 2), "Агат");
    EXPECT_EQ(list.cellText(0, 4), "Иванов");
    EXPECT_EQ(list.cellText(3, 2), "");  // a code the list lacks shows an empty name
    EXPECT_EQ(list.cellText(0, 0), "");  // the mark column has an image, no text
    EXPECT_EQ(list.commentOf(list.recnoAt(1)), " second");
    // Reading cells leaves the current record alone.
    ws.ctx.db.table("COMP").go(3);
    list.cellText(0, 1);
    EXPECT_EQ(ws.ctx.db.table("COMP").recno(), 3u);
}

TEST_F(ListTest, HeaderClickOrdersOnComp) {
    ComputerList list(ws.ctx);
    list.rebuild();
    auto order = [&] {
        std::vector<uint32_t> r;
        for (int i = 0; i < list.rowCount(); ++i) {
            r.push_back(list.recnoAt(i));
        }
        return r;
    };
    struct Case {
        int column;
        std::vector<uint32_t> rows;
    } cases[] = {
        {1, {2, 3, 1, 4}},  // inventory number
        {2, {2, 1, 3, 4}},  // cabinet: by code, not by the name shown
        {0, {1, 4, 2, 3}},  // mark: unmarked first, equal keys in record order
    };
    for (const Case& c : cases) {
        list.headerClick(c.column);
        EXPECT_EQ(order(), c.rows) << "column " << c.column;
        EXPECT_EQ(ws.ctx.db.table("COMP").currentOrder(), "itmp");
    }
}

TEST_F(ListTest, DoubleClickTogglesMark) {
    ComputerList list(ws.ctx);
    list.rebuild();
    auto& comp = ws.ctx.db.table("COMP");
    for (int row : {0, 1, 2}) {
        list.toggleMark(row);
    }
    std::vector<double> marks;
    for (uint32_t r = 1; r <= 3; ++r) {
        comp.go(r);
        marks.push_back(comp.getNumber("M_"));
    }
    EXPECT_EQ(marks, (std::vector<double>{1, 0, 0}));  // 0 -> 1, 1 -> 0, 2 -> 0
}

TEST_F(ListTest, FilterRestrictsRowsAndMarkSearch) {
    ComputerList list(ws.ctx);
    list.rebuild();
    // ASPISCAB sorted by name: the reserved entry, "Агат" (0002), "Яшма" (0001).
    ASSERT_EQ(ws.ctx.ASPISCAB.size(), 3u);
    EXPECT_EQ(applyFilter(ws.ctx, FilterChoice{FilterOption::Cabinet, 1}),
              "  Выбрано по кабинету - Агат");
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "CABIN_ = \"0002\"");
    list.refresh();
    EXPECT_EQ(list.rowCount(), 2);
    auto& comp = ws.ctx.db.table("COMP");
    // Record 2 is the only M_ = 1 and the filter hides it.
    EXPECT_FALSE(IFMETKACOMP(comp, 3));
    EXPECT_EQ(comp.recno(), 3u);

    EXPECT_EQ(applyFilter(ws.ctx, FilterChoice{FilterOption::Person, 1}),
              "  Выбрано по отв.лицу - Иванов");
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "OTV_L = \"0001\"");

    EXPECT_EQ(applyFilter(ws.ctx, std::nullopt), "");
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    list.refresh();
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_TRUE(IFMETKACOMP(comp, 1));
    EXPECT_EQ(comp.recno(), 2u);
}

TEST_F(ListTest, LayoutStoredAndRestored) {
    ComputerList list(ws.ctx);
    list.rebuild();
    auto& stru = ws.ctx.db.table("COMPSTRU");
    // The user dragged "Сетевое имя" before the mark column and widened it.
    storeLayout(stru, {{"Сетевое имя", 120, false},
                       {"", 20, true},
                       {"Инвентарный номер", 70, false},
                       {"Кабинет", 63, false},
                       {"Ответственный", 117, false}});
    auto field = [&](const char* f, const char* what) {
        EXPECT_TRUE(stru.locate([&](const dbf::Table& t) { return t.getTrimmed("FIELD_") == f; }));
        return stru.getNumber(what);
    };
    EXPECT_EQ(field("COMP_NAME", "NOM_COL"), 1);
    EXPECT_EQ(field("COMP_NAME", "WIDTH_COL"), 120);
    EXPECT_EQ(field("INV_N", "NOM_COL"), 3);
    EXPECT_EQ(field("OTV_L", "NOM_COL"), 5);
    EXPECT_EQ(field("CPU_", "NOM_COL"), 99);  // not shown
    EXPECT_EQ(headers(buildColumns(stru, 1.0)),
              (std::vector<std::string>{"", "Сетевое имя", "Инвентарный номер", "Кабинет",
                                        "Ответственный"}));
}

TEST(SectionColour, ByDictionarySection) {
    struct Case {
        double section;
        uint32_t colour;
    } cases[] = {{1, 14479600}, {2, 14479580}, {3, 14474480}, {0, 15132390}, {4, 15132390}};
    for (const Case& c : cases) {
        EXPECT_EQ(BACKCLRSTRU(c.section), c.colour) << c.section;
    }
}

}  // namespace
}  // namespace kvq::reg
