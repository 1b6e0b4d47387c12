// The register with chosen columns: the offered columns, the choice in the two grids, the
// cells of a computer and the whole page for each way of writing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ReportsFixture.h"
#include "platform/dbf/Workspace.h"
#include "reports/ChosenColumns.h"

namespace kvq::reports {
namespace {

namespace fs = std::filesystem;
using test::ReportsData;

std::vector<AvailableColumn> offered(ReportsData& d) {
    return availableColumns(d.ws.ctx.db.table("COMPSTRU"));
}

int columnOf(const std::vector<AvailableColumn>& columns, const std::string& caption) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].caption == caption) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no column " << caption;
    return -1;
}

void addDictionaryRow(ReportsData& d, const std::string& caption, const std::string& field,
                      double section) {
    auto& t = d.ws.ctx.db.table("COMPSTRU");
    t.appendBlank();
    t.set("NAME_", caption);
    t.set("FIELD_", field);
    t.set("SECT_", section);
}

TEST(AvailableColumns, DictionaryRowsAboveSectionZeroThenTheIdentifier) {
    ReportsData d;
    addDictionaryRow(d, "  Только список  ", "IP_ADDR", 0);
    addDictionaryRow(d, "  Своя графа ", " COUNT_ ", 5);
    const auto columns = offered(d);
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(columns.front(), (AvailableColumn{"0", "Производитель", "MANUFACT"}));
    EXPECT_EQ(columns[columns.size() - 2], (AvailableColumn{"0", "Своя графа", "COUNT_"}));
    EXPECT_EQ(columns.back(), (AvailableColumn{"0", "Идентиф", "id_"}));
    EXPECT_TRUE(std::none_of(columns.begin(), columns.end(), [](const AvailableColumn& c) {
        return c.caption == "Только список";
    }));
}

TEST(ColumnChoice, ChosenOnceRemovedAndChosenAgainAtTheEnd) {
    ReportsData d;
    ColumnChoice choice(offered(d));
    const int name = columnOf(choice.available(), "Сетевое имя");
    const int cab = columnOf(choice.available(), "Кабинет");
    EXPECT_TRUE(choice.GRID1CL(name));
    EXPECT_FALSE(choice.GRID1CL(name));  // twice: still once in the output
    EXPECT_TRUE(choice.GRID1CL(cab));
    EXPECT_FALSE(choice.GRID1CL(-1));
    ASSERT_EQ(choice.output().size(), 2u);
    EXPECT_EQ(choice.available()[static_cast<size_t>(name)].flag, "1");

    EXPECT_TRUE(choice.GRID2CL(0));
    EXPECT_EQ(choice.available()[static_cast<size_t>(name)].flag, "0");
    EXPECT_FALSE(choice.GRID2CL(5));
    EXPECT_TRUE(choice.GRID1CL(name));
    ASSERT_EQ(choice.output().size(), 2u);
    EXPECT_EQ(choice.output()[0].caption, "Кабинет");
    EXPECT_EQ(choice.output()[1].caption, "Сетевое имя");
    // The combo lists the dictionary's captions, not the identifier.
    const auto captions = choice.groupCaptions();
    EXPECT_EQ(captions.size(), choice.available().size() - 1);
    EXPECT_EQ(captions.back(), "Дата считывания");
}

TEST(ChosenRegister, NoColumnStopsAndWritesNothing) {
    ReportsData d;
    d.mark(3);
    auto& comp = d.ws.ctx.db.table("COMP");
    comp.go(2);
    int refreshed = 0;
    const auto file = d.page("Реестр компьютеров");
    EXPECT_FALSE(EXPTO(d.ws.ctx, file, offered(d), {}, [&] { ++refreshed; }));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(
        d.ws.dialogs->boxes,
        (std::vector<test::RecordedBox>{{"stop", "Kestrova-VQ", "Не выбраны колонки реестра !"}}));
    EXPECT_EQ(comp.recno(), 2u);
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(d.ws.desktop->opened.empty());
}

struct ChosenCase {
    const char* golden;
    std::vector<std::string> columns;  // captions in output order
    const char* groupBy;               // nullptr: not grouped
    std::function<void(ReportsData&)> setup;
    const char* order;  // COMP's order afterwards
};

class ChosenPages : public ::testing::TestWithParam<ChosenCase> {};

TEST_P(ChosenPages, PageIsTheExpectedFileAndCompStandsOnItsFirstRecord) {
    ReportsData d;
    addDictionaryRow(d, "Кол", "COUNT_", 4);
    addDictionaryRow(d, "Нет поля", "NOSUCH", 4);
    const ChosenCase& c = GetParam();
    if (c.setup) {
        c.setup(d);
    }
    ColumnChoice choice(offered(d));
    for (const std::string& caption : c.columns) {
        choice.GRID1CL(columnOf(choice.available(), caption));
    }
    RegisterLayout layout{choice.output(), c.groupBy != nullptr,
                          c.groupBy ? columnOf(choice.available(), c.groupBy) : 0};
    auto& comp = d.ws.ctx.db.table("COMP");
    comp.go(3);
    int refreshed = 0;
    const auto file = d.page("Реестр компьютеров");
    EXPECT_TRUE(EXPTO(d.ws.ctx, file, choice.available(), layout, [&] { ++refreshed; }));
    test::expectPage(file, c.golden);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(d.ws.desktop->opened.size(), 1u);
    EXPECT_EQ(comp.currentOrder(), c.order);
    const uint32_t after = comp.recno();
    comp.goTop();
    EXPECT_EQ(after, comp.recno());
}

const std::vector<std::string> kColumns = {"Сетевое имя", "Кабинет",  "Лицензия ОС",
                                           "Кол",         "Нет поля", "Идентиф"};

// COMP made again with a field of each other kind (date, logical, number with decimals) and
// offered in the dictionary; the computers keep their values, the new fields get some of
// their own, including text with blanks around it and codes the lists lack.
void withFieldKinds(ReportsData& d) {
    dbf::Workspace& db = d.ws.ctx.db;
    const fs::path file = db.table("COMP").path();
    const fs::path old = file.parent_path() / "comp_old.dbf";
    dbf::Structure s = db.table("COMP").structure();
    s.push_back({"D_X", dbf::FieldType::Date, 8, 0});
    s.push_back({"L_X", dbf::FieldType::Logical, 1, 0});
    s.push_back({"N_X", dbf::FieldType::Numeric, 8, 2});
    db.close("COMP");
    fs::rename(file, old);
    dbf::Workspace::create(file, s);
    dbf::Table& comp = db.open(file, "COMP");
    comp.appendFrom(old);
    addDictionaryRow(d, "Дата", "D_X", 4);
    addDictionaryRow(d, "Лог", "L_X", 4);
    addDictionaryRow(d, "Сумма", "N_X", 4);
    struct Row {
        dbf::Date date;
        bool logical;
        double number;
        const char* name;
        const char* cabinet;
    };
    const Row rows[] = {{{2020, 1, 2}, true, 1.5, "  PC \"A\" & co  ", "0002  "},
                        {{}, false, -0.001, "", "0009"},
                        {{2022, 12, 31}, true, 12345.678, "PC-GAMMA", " 0002"},
                        {{2023, 7, 8}, false, 1.50, "\tPC-DELTA ", ""}};
    for (uint32_t r = 1; r <= 4; ++r) {
        const Row& row = rows[r - 1];
        comp.go(r);
        comp.set("D_X", row.date);
        comp.set("L_X", row.logical);
        comp.set("N_X", row.number);
        comp.set("COMP_NAME", std::string(row.name));
        comp.set("CABIN_", std::string(row.cabinet));
    }
    comp.goTop();
}

// Operating systems that look alike on the page: the same name with a blank before it or
// blanks after it.
void withLookAlikeSystems(ReportsData& d) {
    auto& comp = d.ws.ctx.db.table("COMP");
    const char* systems[] = {"Linux", " Linux", "Windows", "Linux   "};
    for (uint32_t r = 1; r <= 4; ++r) {
        comp.go(r);
        comp.set("OS_NAME", std::string(systems[r - 1]));
    }
    comp.goTop();
}

const ChosenCase kChosen[] = {
    {"chosen_all.html", kColumns, nullptr, {}, ""},
    {"chosen_marked.html", kColumns, nullptr,
     [](ReportsData& d) {
         d.mark(2);
         d.mark(4);
     },
     ""},
    // The list's filter and order hold and stay.
    {"chosen_filter_sorted.html",
     {"Сетевое имя", "Ответственный"},
     nullptr,
     [](ReportsData& d) {
         d.filterCabinet(2);
         d.sortByName();
     },
     "itmp"},
    // Groups by cabinet code; the group caption shows the name; numbers restart.
    {"chosen_group_cabinet.html", {"Сетевое имя", "Операционная система"}, "Кабинет", {}, ""},
    // Only marked computers; a value whose computers are all unmarked has no group.
    {"chosen_group_marked.html",
     {"Сетевое имя"},
     "Кабинет",
     [](ReportsData& d) {
         d.mark(1);
         d.mark(3);
     },
     ""},
    // Grouping drops the list's sort; an unknown licence shows the fallback row's name.
    {"chosen_group_licence.html",
     {"Сетевое имя", "Лицензия ОС"},
     "Лицензия ОС",
     [](ReportsData& d) { d.sortByName(); },
     ""},
    {"chosen_group_missing_field.html", {"Сетевое имя"}, "Нет поля", {}, ""},
    // Every kind of cell: dates (the empty one as blanks), logical values (empty), numbers
    // with their decimals, trimmed and escaped text, codes with blanks or not in the list.
    {"chosen_field_kinds.html",
     {"Сетевое имя", "Дата", "Лог", "Сумма", "Кабинет", "Кол", "Идентиф"},
     nullptr,
     withFieldKinds,
     ""},
    // By a number with decimals: equal values in one group, the caption as the cell shows it.
    {"chosen_group_number.html", {"Сетевое имя", "Дата"}, "Сумма", withFieldKinds, ""},
    // By a plain column: a blank before the name makes another group, blanks after it do
    // not.
    {"chosen_group_plain.html",
     {"Сетевое имя", "Операционная система"},
     "Операционная система",
     withLookAlikeSystems,
     ""},
    {"chosen_empty.html", kColumns, "Кабинет",
     [](ReportsData& d) { d.ws.ctx.db.table("COMP").zap(); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Chosen, ChosenPages, ::testing::ValuesIn(kChosen), [](const auto& info) {
    std::string name = info.param.golden;
    return name.substr(0, name.find('.'));
});

}  // namespace
}  // namespace kvq::reports
