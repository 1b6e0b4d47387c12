/*
 * Checks the reference-list helpers against small tables built by RefFixture: SPISTOARRAY turning
 * a table into sorted code and name rows, NAMESPR and fallbackRow reading such a list, and
 * nextRefCode choosing the code for a new entry. The parameterised suites carry table contents and
 * expected results in ListCase and CodeCase. Each case builds its tables in a fresh fixture, so no
 * state passes between cases. The plain tests cover a list built before a deletion, a table never
 * opened, and a filter set on a holder table.
 */
#include <gtest/gtest.h>

#include "reflists/RefCodes.h"
#include "reflists/RefFixture.h"
#include "reflists/RefList.h"

namespace kvq::test {
namespace {

using reflists::NAMESPR;
using reflists::SPISTOARRAY;

// A Rec followed by true is stored as a deleted record.
struct ListCase {
    const char* what;
    std::string alias;
    std::vector<Rec> recs;
    RefList expected;
};

// Lets gtest name a failing case by its description instead of printing the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.what;
}

class ListBuild : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListBuild, RowsInNameOrder) {
    RefFixture f;
    const ListCase& c = GetParam();
    f.make(c.alias, c.recs);
    EXPECT_EQ(SPISTOARRAY(f.ctx, c.alias), c.expected) << c.what;
}

// In the first case the leading blank of ' Не указан' is trimmed and that row stays first as the
// reserved entry, 0004 is dropped as deleted, and ё sorts after Е but before С, giving 0001, 0005,
// 0006, 0003, 0002. In the SLIC case the codes come back padded to the field width, '01' as '01
// '.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListBuild,
    ::testing::Values(
        ListCase{"sorted by the fixed collation, deleted left out, names trimmed",
                 "SOTL",
                 {{{"0001", " Не указан"}},
                  {{"0002", "Сидоров С.С."}},
                  {{"0003", "ёжиков Е.Е."}},
                  {{"0004", "Иванов И.И."}, true},
                  {{"0005", "Абрамов А.А.  "}},
                  {{"0006", "Ежов Е.Е."}}},
                 {{"0001", "Не указан"},
                  {"0005", "Абрамов А.А."},
                  {"0006", "Ежов Е.Е."},
                  {"0003", "ёжиков Е.Е."},
                  {"0002", "Сидоров С.С."}}},
        ListCase{"the reserved entry stays first when a name sorts before it",
                 "SCAB",
                 {{{"0001", "Не задан", "", 400.0, 300.0}},
                  {{"0002", "101", "", 400.0, 300.0}},
                  {{"0003", "Актовый зал", "", 400.0, 300.0}}},
                 {{"0001", "Не задан"}, {"0002", "101"}, {"0003", "Актовый зал"}}},
        ListCase{"no reserved entry in types: plain name order, equal names side by side",
                 "DOPT",
                 {{{"0001", "Принтер"}},
                  {{"0002", "Монитор"}},
                  {{"0003", "Принтер"}},
                  {{"0004", "ИБП"}}},
                 {{"0004", "ИБП"}, {"0002", "Монитор"}, {"0001", "Принтер"}, {"0003", "Принтер"}}},
        ListCase{"codes kept as stored",
                 "SLIC",
                 {{{"01", "Не определена"}}, {{"7", "OEM"}}},
                 {{"01  ", "Не определена"}, {"7   ", "OEM"}}},
        ListCase{"an empty table gives an empty list", "DOPT", {}, {}}));

TEST(NameLookup, CodesAndFallback) {
    const RefList list = {
        {"0001", "Не указан"}, {"0002", "Петров"}, {"0002", "Двойник"}, {"    ", "Пустой код"}};
    struct {
        std::string code;
        std::string name;
    } cases[] = {
        {"0002", "Петров"},       // first row in list order
        {"0001  ", "Не указан"},  // trailing blanks in the stored code
        {"", ""},                 // empty code finds no row, not the blank-coded one
        {"    ", ""},
        {"0009", ""},   // never held
        {" 0001", ""},  // leading blanks count
    };
    for (const auto& c : cases) {
        // NAMESPR ignores trailing blanks of the stored code but not leading ones, takes the first
        // matching row, and returns an empty name when none matches.
        EXPECT_EQ(NAMESPR(list, c.code), c.name) << "code '" << c.code << "'";
    }
    EXPECT_EQ(reflists::fallbackRow(list), (RefRow{"0001", "Не указан"}));
    // fallbackRow is the first row in list order; an empty list gives no value.
    EXPECT_FALSE(reflists::fallbackRow({}).has_value());
}

TEST(NameLookup, ListBuiltBeforeADeletionKeepsTheRow) {
    RefFixture f;
    dbf::Table& t = f.make("SOTL", {{{"0001", "Не указан"}}, {{"0002", "Петров"}}});
    const RefList before = SPISTOARRAY(f.ctx, "SOTL");
    t.go(2);
    t.deleteRecord();
    // The list is a copy: deleting record 2 later leaves it unchanged, while a rebuilt list drops
    // the row.
    EXPECT_EQ(NAMESPR(before, "0002"), "Петров");
    EXPECT_EQ(NAMESPR(SPISTOARRAY(f.ctx, "SOTL"), "0002"), "");
    EXPECT_TRUE(SPISTOARRAY(f.ctx, "SSRVC").empty()) << "a table that is not open";
}

struct CodeCase {
    const char* what;
    std::string alias;
    std::vector<Rec> recs;
    // Other tables, by alias, whose records may still hold codes of the list being numbered.
    std::vector<std::pair<std::string, std::vector<Rec>>> holders;
    std::optional<std::string> expected;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.what;
}

class NextCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(NextCode, FollowsTheLargestCodeAndSkipsHeldOnes) {
    RefFixture f;
    const CodeCase& c = GetParam();
    dbf::Table& t = f.make(c.alias, c.recs);
    for (const auto& [alias, recs] : c.holders) {
        f.make(alias, recs);
    }
    // The pointer is put on a known record first, so the check below sees whether nextRefCode puts
    // it back.
    if (t.recCount() > 0) {
        t.go(1);
    }
    const uint32_t before = t.recno();
    EXPECT_EQ(reflists::nextRefCode(f.ctx, c.alias), c.expected) << c.what;
    EXPECT_EQ(t.recno(), before) << "pointer put back: " << c.what;
    // Deleted records must be hidden again afterwards, though nextRefCode counts their codes.
    EXPECT_TRUE(f.ctx.db.hideDeleted());
}

// Traced: for SOTL with holders the largest code is 0002, 0003 is held by a COMP record and 0004
// by a DOPO record, so the answer is 0005. For DOPT, 0002 is held even by a deleted SRVC record
// and 0003 by a DOPM model's type, so the answer is 0004.
INSTANTIATE_TEST_SUITE_P(
    Codes, NextCode,
    ::testing::Values(
        CodeCase{"empty table", "SOTL", {}, {}, "0001"},
        CodeCase{"after the last", "SOTL", {{{"0001", "a"}}, {{"0009", "b"}}}, {}, "0010"},
        CodeCase{"largest, not last", "SLIC", {{{"0005", "a"}}, {{"0003", "b"}}}, {}, "0006"},
        CodeCase{"deleted last record counts",
                 "SSRVC",
                 {{{"0001", "a"}}, {{"0007", "b"}, true}},
                 {},
                 "0008"},
        CodeCase{"no code after 9999", "SCAB", {{{"9999", "a", "", 1.0, 1.0}}}, {}, std::nullopt},
        CodeCase{"a type never gets 9999", "DOPT", {{{"9998", "a"}}}, {}, std::nullopt},
        CodeCase{"a model may get 9999", "DOPM", {{{"9998", "0001", "a"}}}, {}, "9999"},
        CodeCase{"codes still held by computers and devices are passed over",
                 "SOTL",
                 {{{"0001", "a"}}, {{"0002", "b"}}},
                 {{"COMP", {{{"c1", "0003", "", ""}}}},
                  {"DOPO", {{{"d1", "", "", "0004", ""}}, {{"d2", "", "", "0006", ""}}}}},
                 "0005"},
        CodeCase{"held codes of other lists do not matter",
                 "SCAB",
                 {{{"0001", "a", "", 1.0, 1.0}}},
                 {{"COMP", {{{"c1", "0002", "0002", ""}}}}},
                 "0002"},
        CodeCase{"held by a deleted service record and by a model",
                 "DOPT",
                 {{{"0001", "a"}}},
                 {{"SRVC", {{{"0002", ""}, true}}}, {"DOPM", {{{"0001", "0003", "m"}}}}},
                 "0004"}));

TEST(NextCode, SeesHoldersOutsideTheFilterOfComp) {
    RefFixture f;
    f.make("SCAB", {{{"0001", "a", "", 1.0, 1.0}}});
    dbf::Table& comp = f.make("COMP", {{{"c1", "", "", "0001"}}, {{"c2", "", "", "0002"}}});
    // Only c1 passes the filter, yet c2 still holds cabin 0002, so the answer is 0003; the filter
    // and the record pointer must come back as they were.
    comp.setFilter([](const dbf::Table& r) { return r.getTrimmed("CABIN_") == "0001"; });
    comp.goTop();
    EXPECT_EQ(reflists::nextRefCode(f.ctx, "SCAB"), "0003");
    EXPECT_EQ(comp.recno(), 1u);
    EXPECT_TRUE(comp.hasFilter());
}

}  // namespace
}  // namespace kvq::test
