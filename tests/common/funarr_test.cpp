/*
 * Tests the array helpers on fixed cases. ASORTA sorts rows or reference lists in place by a
 * one-based column, with an optional tie-breaking column. ARRAY2STR and STR2ARRAY pack strings,
 * each behind a two-byte little-endian length. ARRAY2REC and REC2ARRAY copy a whole dbf record to
 * and from a Row, field by field in order.
 */
#include "common/FunArr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/TextUtil.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::common;
using dbf::Value;

namespace {

// Renders column c of each row as text so that a whole order can be compared at once: strings as
// they are, numbers cut to int, dates through toText, and anything else read as a bool, T or F.
std::vector<std::string> column(const std::vector<Row>& rows, size_t c) {
    std::vector<std::string> out;
    for (const Row& r : rows) {
        const Value& v = r.at(c);
        if (const auto* s = std::get_if<std::string>(&v)) {
            out.push_back(*s);
        } else if (const auto* d = std::get_if<double>(&v)) {
            out.push_back(std::to_string(static_cast<int>(*d)));
        } else if (const auto* dt = std::get_if<dbf::Date>(&v)) {
            out.push_back(dt->toText());
        } else {
            out.push_back(std::get<bool>(v) ? "T" : "F");
        }
    }
    return out;
}

}  // namespace

TEST(Asorta, OrdersByColumnThenSecondColumn) {
    using S = std::string;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        // One-based column to sort by; col2 breaks ties, and 0 there sorts by col alone.
        int col;
        int col2;
        std::vector<std::string> firstColumnAfter;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 1, 0, {}},
        {"one row", {{S("x"), 1.0}}, 2, 0, {"x"}},
        {"by name", {{S("0002"), S("Сидоров")}, {S("0001"), S("Иванов")}}, 2, 0, {"0001", "0002"}},
        // Ё sorts after Е and before Ж, whatever its code.
        {"Cyrillic order",
         {{S("1"), S("Жуков")}, {S("2"), S("Ёлкин")}, {S("3"), S("Егоров")}, {S("4"), S("Яков")}},
         2,
         0,
         {"3", "2", "1", "4"}},
        {"numbers as numbers",
         {{S("a"), 10.0}, {S("b"), 9.0}, {S("c"), -1.0}},
         2,
         0,
         {"c", "b", "a"}},
        {"dates by day",
         {{S("a"), dbf::Date{2024, 1, 2}},
          {S("b"), dbf::Date{2023, 12, 31}},
          {S("c"), dbf::Date{}}},
         2,
         0,
         {"c", "b", "a"}},
        {"false before true", {{S("a"), true}, {S("b"), false}}, 2, 0, {"b", "a"}},
        // "A " equals "A": the second column decides.
        {"trailing blank, then column 2", {{S("A"), 2.0}, {S("A "), 1.0}}, 1, 2, {"A ", "A"}},
        {"first column decides first", {{S("B"), 1.0}, {S("A"), 2.0}}, 1, 2, {"A", "B"}},
    };
    // Each case is copied because the table is const and ASORTA sorts in place; the returned
    // reference must be the vector passed in.
    for (auto c : cases) {
        auto& same = ASORTA(c.rows, c.col, c.col2);
        EXPECT_EQ(&same, &c.rows) << c.name;
        EXPECT_EQ(column(c.rows, 0), c.firstColumnAfter) << c.name;
    }
}

// Column 2 of a RefList orders by name and column 1 by code; column 0, or one past the row width,
// throws out_of_range.
TEST(Asorta, ReferenceListsAndBadColumns) {
    RefList list = {{"0002", "Сидоров"}, {"0001", "Иванов"}, {"0003", "Агеев"}};
    ASORTA(list, 2);
    EXPECT_EQ(list, (RefList{{"0003", "Агеев"}, {"0001", "Иванов"}, {"0002", "Сидоров"}}));
    ASORTA(list, 1);
    EXPECT_EQ(list.front().code, "0001");

    std::vector<Row> rows = {{std::string("b")}, {std::string("a")}};
    EXPECT_THROW(ASORTA(rows, 2), std::out_of_range);
    EXPECT_THROW(ASORTA(rows, 0), std::out_of_range);
    // A refused sort leaves the rows in their first order.
    EXPECT_EQ(column(rows, 0), (std::vector<std::string>{"b", "a"}));
    EXPECT_THROW(ASORTA(list, 3), std::out_of_range);
}

TEST(PackedStrings, ArrayToStringAndBack) {
    using V = std::vector<std::string>;
    // The literal is split after \x00 because a and b are hex digits and would otherwise join the
    // escape; the explicit length 6 keeps the zero bytes.
    EXPECT_EQ(ARRAY2STR({"ab", ""}), std::string("\x02\x00"
                                                 "ab\x00\x00",
                                                 6));
    EXPECT_EQ(ARRAY2STR({}), "");
    struct Case {
        const char* name;
        std::string packed;
        V strings;
    };
    const std::string big(40000, 'z');
    // A length past the end is cut to the bytes there, so 05 00 before two bytes gives just "ab",
    // and a single byte left after the last string gives one more empty string.
    const std::vector<Case> cases = {
        {"two strings",
         std::string("\x02\x00"
                     "ab\x00\x00",
                     6),
         {"ab", ""}},
        {"empty", "", {}},
        {"bytes as they are",
         std::string("\x03\x00\x00\x1A\xFF", 5),
         {std::string("\0\x1A\xFF", 3)}},
        {"single last byte",
         std::string("\x01\x00"
                     "a\x05",
                     4),
         {"a", ""}},
        {"cut by the end",
         std::string("\x05\x00"
                     "ab",
                     4),
         {"ab"}},
        // The sign bit is part of the length: 0x9C40 is 40,000.
        {"length with the sign bit", std::string("\x40\x9C", 2) + big + "\x01", {big, ""}},
        {"sign bit, cut", std::string("\x01\x80xyz", 5), {"xyz"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(STR2ARRAY(c.packed), c.strings) << c.name;
    }
    // 32767 bytes is the longest string here that survives the round trip; at 32768, ARRAY2STR
    // gives nullopt instead of a packed string.
    const V round = {"", std::string(32767, 'q'), "Привет", std::string(1, '\0')};
    ASSERT_TRUE(ARRAY2STR(round));
    EXPECT_EQ(STR2ARRAY(*ARRAY2STR(round)), round);
    EXPECT_EQ(ARRAY2STR({"a", std::string(32768, 'q')}), std::nullopt);
}

TEST(RecordArray, CopiesEveryFieldOfTheRecord) {
    test::TempDir dir;
    dbf::Workspace db;
    const auto path = dir / "comp.dbf";
    dbf::Workspace::create(path, {{"ID_", dbf::FieldType::Character, 11, 0},
                                  {"COMNT_", dbf::FieldType::Character, 40, 0},
                                  {"M_", dbf::FieldType::Numeric, 1, 0},
                                  {"PICT_HW", dbf::FieldType::Numeric, 3, 0},
                                  {"D_", dbf::FieldType::Date, 8, 0},
                                  {"OK_", dbf::FieldType::Logical, 1, 0}});
    dbf::Table& t = db.open(path, "COMP");
    t.appendBlank();
    const Row source = {std::string("c4045378154"),
                        std::string("Бухгалтерия, 2 этаж"),
                        1.0,
                        64.0,
                        dbf::Date{2024, 2, 14},
                        true};
    // ARRAY2REC fills the current record in field order, and REC2ARRAY reads it back as a Row.
    ARRAY2REC(db, "COMP", source);
    const Row copy = REC2ARRAY(db, "COMP");
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(std::get<std::string>(copy[0]), "c4045378154");
    // Character fields come back padded to their width, so the 40-wide comment is trimmed before
    // comparing.
    EXPECT_EQ(kvq::text::rtrim(std::get<std::string>(copy[1])), "Бухгалтерия, 2 этаж");
    EXPECT_EQ(std::get<double>(copy[2]), 1.0);
    EXPECT_EQ(std::get<double>(copy[3]), 64.0);
    EXPECT_EQ(std::get<dbf::Date>(copy[4]), (dbf::Date{2024, 2, 14}));
    EXPECT_EQ(std::get<bool>(copy[5]), true);

    // Into a new record: the pointer stays on it, every field equal.
    t.appendBlank();
    const auto recno = t.recno();
    ARRAY2REC(db, "COMP", copy);
    EXPECT_EQ(t.recno(), recno);
    EXPECT_EQ(REC2ARRAY(db, "COMP"), copy);

    // More values than fields: refused before anything is written.
    t.appendBlank();
    Row tooMany;
    tooMany.reserve(copy.size() + 1);
    tooMany.insert(tooMany.end(), copy.begin(), copy.end());
    // in_place_type names the string alternative, so the literal cannot become another alternative
    // of the value.
    tooMany.emplace_back(std::in_place_type<std::string>, "x");
    EXPECT_THROW(ARRAY2REC(db, "COMP", tooMany), dbf::DbfError);
    // The blank record appended just before is still empty, so nothing was written before the
    // refusal.
    EXPECT_EQ(t.getTrimmed("ID_"), "");
}
