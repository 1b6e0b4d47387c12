// Temporary orders, totals into a new table and appending from another table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq;
using namespace kvq::dbf;

namespace {

// Walks from goTop by single skips until eof, so the record numbers come out as the current order,
// filter and deleted switch present them; an empty or fully hidden table gives an empty vector
// because goTop lands at eof at once.
std::vector<uint32_t> visit(Table& t) {
    std::vector<uint32_t> seen;
    for (t.goTop(); !t.eof(); t.skip()) {
        seen.push_back(t.recno());
    }
    return seen;
}

// Mirror of visit starting from goBottom; the eof test stops it at once when goBottom finds no
// visible record, and since skip(-1) from the first record sets bof while leaving the pointer
// there, that record is not pushed twice.
std::vector<uint32_t> visitBackwards(Table& t) {
    std::vector<uint32_t> seen;
    for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) {
        seen.push_back(t.recno());
    }
    return seen;
}

// A record here is 1 + 4 + 10 + 5 = 20 bytes, which the total test further down reads back as one
// 20-byte slice.
const Structure kSoft = {{"ID_LIC", FieldType::Character, 4, 0},
                         {"NAME_", FieldType::Character, 10, 0},
                         {"COUNT_", FieldType::Numeric, 5, 0}};

// Creates the file, opens it in ws under the alias its name gives, and appends one filled record
// per tuple; the reference stays valid only while ws holds the table, and callers passing no rows
// use it just to get an open table of this layout.
Table& soft(Workspace& ws, const std::filesystem::path& p,
            const std::vector<std::tuple<std::string, std::string, double>>& rows) {
    Workspace::create(p, kSoft);
    Table& t = ws.open(p);
    for (const auto& [lic, name, n] : rows) {
        t.appendBlank();
        t.set("ID_LIC", lic);
        t.set("NAME_", name);
        t.set("COUNT_", n);
    }
    return t;
}

// getString keeps the trailing blanks of the 10-wide field, so keys compare padded texts under the
// collation.
Key byName(const Table& t) {
    return {t.getString("NAME_")};
}

}  // namespace

TEST(DbfOrder, CollatedWithStableTiesBothWays) {
    test::TempDir dir;
    Workspace ws;
    // Latin and Cyrillic names with two pairs of duplicates, so both the collation and the tie
    // rule show in the result.
    Table& t = soft(ws, dir / "s.dbf",
                    {{"", "Борис", 1},
                     {"", "anna", 1},
                     {"", "Борис", 1},
                     {"", "Zeta", 1},
                     {"", "anna", 1},
                     {"", "Анна", 1}});
    t.setOrder("name", byName);
    EXPECT_EQ(t.currentOrder(), "name");
    EXPECT_EQ(t.recno(), 2u);  // a new order starts at its top
    // Traced: the two "anna" (2, 5), then "Zeta" (4), then "Анна" (6), then the two "Борис" (1,
    // 3); Latin sorts before Cyrillic here and equal keys keep record order.
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{2, 5, 4, 6, 1, 3}));
    // The backward pass is the exact reverse, ties included (3 before 1), so ties are broken by
    // record number in both directions, not by the direction of travel.
    EXPECT_EQ(visitBackwards(t), (std::vector<uint32_t>{3, 1, 6, 4, 5, 2}));
    t.goTop();
    // Stepping back from the top of the order sets bof and leaves the pointer on the order's first
    // record, 2, not on physical record 1.
    t.skip(-1);
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recno(), 2u);

    // locate searches in the current order, so the first "Борис" it meets is record 1 and
    // continueLocate goes on to 3.
    ASSERT_TRUE(t.locate([](const Table& x) { return x.getTrimmed("NAME_") == "Борис"; }));
    EXPECT_EQ(t.recno(), 1u);
    EXPECT_TRUE(t.continueLocate());
    EXPECT_EQ(t.recno(), 3u);

    // An empty name returns to physical order but keeps the order defined, which is why "name" can
    // be selected again below.
    t.selectOrder("");
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_THROW(t.selectOrder("none"), DbfError);
    t.selectOrder("name");
    // go positions by record number whatever the order; the skip that follows moves within the
    // order.
    t.go(4);
    t.skip();  // from a record, the next in the order
    EXPECT_EQ(t.recno(), 6u);
    // After dropOrders no name is known, so selecting the old one throws like an unknown name.
    t.dropOrders();
    EXPECT_EQ(t.currentOrder(), "");
    EXPECT_THROW(t.selectOrder("name"), DbfError);
}

TEST(DbfOrder, KeysOfSeveralTypes) {
    test::TempDir dir;
    const auto p = dir / "k.dbf";
    Workspace::create(p, {{"OK", FieldType::Logical, 1, 0},
                          {"D_", FieldType::Date, 8, 0},
                          {"N_", FieldType::Numeric, 6, 1}});
    Workspace ws;
    Table& t = ws.open(p);
    const std::vector<std::tuple<bool, Date, double>> rows = {
        {true, Date{2020, 1, 1}, 5},     {false, Date{2021, 5, 1}, -1}, {false, Date{}, 3},
        {false, Date{2021, 5, 1}, -2.5}, {true, Date{2019, 12, 31}, 0}, {false, Date{}, 3}};
    for (const auto& [ok, d, n] : rows) {
        t.appendBlank();
        t.set("OK", ok);
        t.set("D_", d);
        t.set("N_", n);
    }
    t.setOrder("k", [](const Table& x) {
        return Key{x.getLogical("OK"), x.getDate("D_"), x.getNumber("N_")};
    });
    // Traced: false sorts before true; among false the empty dates come first (3 and 6, equal in
    // every part, so record order), then 2021-05-01 with -2.5 (4) before -1 (2); among true,
    // 2019-12-31 (5) before 2020-01-01 (1).
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{3, 6, 4, 2, 5, 1}));
}

TEST(DbfOrder, TextThenNumberKeysFollowTheCollation) {
    // Prefixes, case, blanks, Ё and signs in the text; the number decides only on equal texts.
    const std::vector<std::pair<std::string, double>> rows = {
        {"ab", 9},   {"Ab", 1}, {"abc", 0}, {"a b", 5},  {"ab", -3},    {"", 2},       {"Ёж", 1},
        {"еж", 1},   {"Еж", 0}, {"ёж", 7},  {"ab ", -3}, {"9", 1},      {"-", 4},      {"a", 100},
        {"A", -100}, {"а", 1},  {"Ab", -1}, {"ab", 9},   {"Петров", 2}, {"петров", 3},
    };
    test::TempDir dir;
    Workspace ws;
    // Created empty, so the loop below fills only NAME_ and COUNT_ and ID_LIC stays blank in every
    // record.
    Table& t = soft(ws, dir / "s.dbf", {});
    for (const auto& [name, n] : rows) {
        t.appendBlank();
        t.set("NAME_", name);
        t.set("COUNT_", n);
    }
    t.setOrder("name_count", [](const Table& x) {
        return Key{x.getString("NAME_"), x.getNumber("COUNT_")};
    });

    // The expectation is built without the engine: record numbers 1..n sorted by text::collate on
    // the unpadded texts, then by the number; stable_sort keeps equal pairs, such as the two
    // {"ab", 9} rows 1 and 18, in record order, as the engine's ties do.
    std::vector<uint32_t> want(rows.size());
    std::iota(want.begin(), want.end(), 1u);
    std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
        const auto& [ta, na] = rows[a - 1];
        const auto& [tb, nb] = rows[b - 1];
        const int c = text::collate(ta, tb);
        return c != 0 ? c < 0 : na < nb;
    });
    EXPECT_EQ(visit(t), want);
}

TEST(DbfOrder, StaysCorrectAfterWritesAppendsDeletesAndPack) {
    test::TempDir dir;
    Workspace ws;
    // Names c, a, e, b give the order 2, 4, 1, 3 before any change.
    Table& t = soft(ws, dir / "s.dbf", {{"", "c", 1}, {"", "a", 1}, {"", "e", 1}, {"", "b", 1}});
    t.setOrder("name", byName);
    t.go(3);
    t.set("NAME_", "a");  // a tie with record 2: record order decides
    // After record 3 becomes "a": a(2), a(3), b(4), c(1).
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{2, 3, 4, 1}));
    t.appendBlank();
    t.set("NAME_", "a");
    t.appendBlank();
    t.set("NAME_", "bb");
    // Records 5 ("a") and 6 ("bb") are placed without any rebuild call: a(2), a(3), a(5), b(4),
    // bb(6), c(1).
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{2, 3, 5, 4, 6, 1}));
    t.go(2);
    t.deleteRecord();
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{3, 5, 4, 6, 1}));
    // Pack renumbers old 1, 3, 4, 5, 6 to 1..5 with names c, a, b, a, bb, so the order becomes
    // a(2), a(4), b(3), bb(5), c(1).
    t.pack();
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{2, 4, 3, 5, 1}));

    // Many changes at once (the order is rebuilt whole) give the same answer as few.
    t.replaceAll("NAME_", "z", [](const Table& x) { return x.getTrimmed("NAME_") == "a"; });
    // Both "a" records became "z": b(3), bb(5), c(1), z(2), z(4).
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{3, 5, 1, 2, 4}));
    // Records 6..205 alternate "zz" (even numbers) and "0" (odd); the 100 "0" records sort first,
    // 7 through 205, then b at index 100, and the 100 "zz" come after both "z", ending at 204.
    for (int i = 0; i < 200; ++i) {
        t.appendBlank();
        t.set("NAME_", i % 2 == 0 ? "zz" : "0");
    }
    const std::vector<uint32_t> seen = visit(t);
    ASSERT_EQ(seen.size(), 205u);
    EXPECT_EQ(seen[0], 7u);
    EXPECT_EQ(seen[99], 205u);
    EXPECT_EQ(seen[100], 3u);
    EXPECT_EQ(seen.back(), 204u);
    // zap leaves no records, so the pass is empty while the order is still selected.
    t.zap();
    EXPECT_TRUE(visit(t).empty());
}

// Under an order the engine reads the deletion flags from memory; every kind of write keeps
// them those of the file: what a pass shows is what the bytes on disk say.
TEST(DbfOrder, PassesFollowTheDeletionFlagsOfTheFile) {
    test::TempDir dir;
    Workspace ws;
    Table& t = soft(ws, dir / "s.dbf", {{"", "d", 1}, {"", "b", 2}, {"", "c", 3}, {"", "a", 4}});
    // The other table is built and closed inside its own workspace so appendFrom can open it
    // later; a holder elsewhere makes appendFrom throw TableBusyError, as the append test below
    // shows.
    const auto other = dir / "o.dbf";
    {
        Workspace ow;
        // deleteRecord marks the last appended record, "aa", so the later append from this file
        // brings in only "bb".
        soft(ow, other, {{"", "bb", 5}, {"", "aa", 6}}).deleteRecord();
    }
    // The records sorted by name, without those the file marks as deleted.
    const auto fromFile = [&] {
        // Re-reads the file on each call: the header length is the little-endian word at offset 8
        // and the record length at 10; record r starts at header + (r - 1) * length, its first
        // byte is '*' when deleted, and NAME_ lies 5 bytes in, after the flag and the 4-byte
        // ID_LIC.
        const std::string bytes = readFile(dir / "s.dbf");
        const auto u16 = [&](size_t at) {
            return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        };
        const size_t header = u16(8);
        const size_t length = u16(10);
        std::vector<std::pair<std::string, uint32_t>> live;
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            const size_t at = header + (r - 1) * length;
            if (bytes[at] != '*') {
                live.emplace_back(text::rtrim(bytes.substr(at + 5, 10)), r);
            }
        }
        // Sorting (name, number) pairs orders by the trimmed bytes and breaks ties by record
        // number; the names used here are plain lower-case Latin, so byte order and the collation
        // agree.
        std::sort(live.begin(), live.end());
        std::vector<uint32_t> seen;
        for (const auto& [name, r] : live) {
            seen.push_back(r);
        }
        return seen;
    };
    // The steps run in turn on the same table, each from the state the previous ones left; the
    // order set by the first stays selected through all of them, pack and zap included.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"order", [&] { t.setFieldOrder("name", t.fieldIndex("NAME_")); }},
        {"delete", [&] { t.go(2), t.deleteRecord(); }},
        {"delete another", [&] { t.go(4), t.deleteRecord(); }},
        {"recall", [&] { t.go(2), t.recall(); }},
        {"append", [&] { t.appendBlank(), t.set("NAME_", std::string("a")); }},
        {"append and delete", [&] { t.appendBlank(), t.set("NAME_", "e"), t.deleteRecord(); }},
        {"append from", [&] { t.appendFrom(other); }},
        {"pack", [&] { t.pack(); }},
        {"delete after pack", [&] { t.go(1), t.deleteRecord(); }},
        {"delete in a scan",
         [&] {
             // Deletes the even-numbered records as the scan meets them, so flags change in the
             // middle of a pass.
             t.scan([](Table& x) { x.deleteRecord(); },
                    [](const Table& x) { return x.recno() % 2 == 0; });
         }},
        {"zap and append", [&] { t.zap(), t.appendBlank(), t.set("NAME_", "z"); }},
        {"delete the one", [&] { t.go(1), t.deleteRecord(); }},
    };
    // After every step both directions must match the disk, so a flag held in memory that differs
    // from the file's shows up as a mismatch under the step's name.
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        EXPECT_EQ(visit(t), fromFile());
        EXPECT_EQ(visitBackwards(t), [&] {
            std::vector<uint32_t> v = fromFile();
            std::reverse(v.begin(), v.end());
            return v;
        }());
    }
}

TEST(DbfOrder, ScanUnderAnOrderThatItsBodyChanges) {
    test::TempDir dir;
    Workspace ws;
    Table& t = soft(ws, dir / "s.dbf", {{"", "b", 1}, {"", "a", 2}, {"", "c", 3}});
    t.setOrder("name", byName);
    std::vector<uint32_t> seen;
    // The body rewrites COUNT_ of the record the scan gave; the visit order 2, 1, 3 is the name
    // order.
    t.scan([&](Table& x) {
        seen.push_back(x.recno());
        x.set("COUNT_", x.getNumber("COUNT_") * 10);
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_TRUE(t.eof());
    // count makes its own pass and finds 10, 20 and 30 all at least 10, so each record was written
    // exactly once.
    EXPECT_EQ(t.count([](const Table& x) { return x.getNumber("COUNT_") >= 10; }), 3u);
}

// An order on a field's stored bytes visits the records as the order on the key {get(field)}
// does, for every type, also after changes.
TEST(DbfOrder, FieldOrderIsTheOrderOnTheFieldsValue) {
    test::TempDir dir;
    const auto p = dir / "f.dbf";
    Workspace::create(p, {{"C_", FieldType::Character, 6, 0},
                          {"N_", FieldType::Numeric, 7, 2},
                          {"D_", FieldType::Date, 8, 0},
                          {"L_", FieldType::Logical, 1, 0}});
    Workspace ws;
    Table& t = ws.open(p);
    // Upper and lower Ё and е, Latin case pairs, digits and a sign, the empty text, leading blanks
    // and a control byte, so the stored bytes and the collated values can disagree in order.
    const std::vector<std::string> texts = {"Ёж", "еж", "Еж", "zz", "Zz", "9", "", "  x", "яя",
                                            "ЯЯ", "a\x01", "ёж", "10", "-1"};
    // 40 records run through the 14 texts about three times; every fifth (i = 0, 5, ...) leaves
    // N_, D_ and L_ blank, so blank values are ordered too.
    for (size_t i = 0; i < 40; ++i) {
        t.appendBlank();
        t.set("C_", texts[i % texts.size()]);
        if (i % 5 != 0) {
            // (i * 37) % 23 lies in 0..22, so N_ takes halves from -11.5 to 10.5, within N 7.2.
            t.set("N_", static_cast<double>((static_cast<int>(i) * 37) % 23) - 11.5);
            // Years 2000..2006 and months 1..12, always on the first of the month.
            t.set("D_", Date{2000 + static_cast<int>(i % 7), 1 + static_cast<int>(i % 12), 1});
            t.set("L_", i % 3 == 0);
        }
    }
    for (int f = 0; f < t.fieldCount(); ++f) {
        SCOPED_TRACE(t.field(f).name);
        // The reference order goes through the decoded value; the field order set right after must
        // visit the same records in the same sequence.
        t.setOrder("byKey", [f](const Table& r) { return Key{r.get(f)}; });
        const std::vector<uint32_t> expected = visit(t);
        t.setFieldOrder("byField", f);
        EXPECT_EQ(visit(t), expected);
        // Changed and appended records are placed again.
        t.go(10);
        // Record 3 takes record 10's value in field f, record 7 a new text and one record is
        // appended, so both orders must place changed and new records; their passes are compared
        // after switching between them.
        const Value v = t.get(f);
        t.go(3);
        t.set(f, v);
        t.go(7);
        t.set("C_", std::string("Ая"));
        t.appendBlank();
        t.set("C_", std::string("б"));
        t.selectOrder("byKey");
        const std::vector<uint32_t> again = visit(t);
        t.selectOrder("byField");
        EXPECT_EQ(visit(t), again);
        // Dropping both orders lets the next field reuse the two names.
        t.dropOrders();
    }
}

TEST(DbfTotal, OneRecordPerRunOfEqualKeysInTheCurrentOrder) {
    test::TempDir dir;
    Workspace ws;
    Table& t = soft(ws, dir / "soft.dbf",
                    {{"0002", "B", 1},
                     {"0001", "A", 1},
                     {"0001", "a", 1},
                     {"0001", "A", 2},
                     {"0001", "A", 7},  // deleted below
                     {"0003", "C", 1},  // hidden by the filter
                     {"", "D", 1}});
    // Record 5 is marked deleted, so total never adds its 7.
    t.go(5);
    t.deleteRecord();
    t.setFilter([](const Table& x) { return x.getTrimmed("ID_LIC") != "0003"; });
    // Runs are taken in this order, so records apart on disk join when their keys are equal.
    t.setOrder("lic_name", [](const Table& x) {
        return Key{x.getString("ID_LIC"), x.getString("NAME_")};
    });
    // The run key is the two padded fields joined, so "A" and "a" form different runs although the
    // order puts them side by side.
    const auto key = [](const Table& x) { return x.getString("ID_LIC") + x.getString("NAME_"); };
    const auto sli = dir / "SLI.dbf";
    // A file that is not a table already stands at the target; total replaces it.
    std::ofstream(sli) << "an older file";
    t.total(sli, key, {"COUNT_"});
    // total passes through the whole table and leaves it at eof.
    EXPECT_TRUE(t.eof());

    Table& s = ws.open(sli);
    EXPECT_EQ(s.structure(), t.structure());
    std::vector<std::string> rows;
    for (s.goTop(); !s.eof(); s.skip()) {
        rows.push_back(s.getTrimmed("ID_LIC") + "|" + s.getTrimmed("NAME_") + "|" +
                       s.getTrimmed("COUNT_"));
    }
    // The collation puts "a" before "A"; the two "A" runs are one because the order joins them.
    EXPECT_EQ(rows, (std::vector<std::string>{"|D|1", "0001|a|1", "0001|A|3", "0002|B|1"}));
    // The output has to be closed before the next total writes it again, as the throw further down
    // shows.
    ws.close("SLI");

    // Without an order, runs are taken as the records lie.
    t.dropOrders();
    t.setFilter({});
    t.total(sli, key, {"COUNT_"});
    Table& r = ws.open(sli);
    // Physically the live records are 1, 2, 3, 4, 6, 7 with keys 0002B, 0001A, 0001a, 0001A, 0003C
    // and blank D; no two neighbours are equal, so each is its own run: 6 records.
    EXPECT_EQ(r.recCount(), 6u);
    // The new file ends with the 0x1A end mark.
    EXPECT_EQ(std::string(readFile(sli)).back(), '\x1A');

    EXPECT_THROW(t.total(sli, key, {"COUNT_"}), DbfError);  // open here: in use
    ws.close("SLI");
    // A text field can't be summed, and an unknown field is refused too.
    EXPECT_THROW(t.total(sli, key, {"NAME_"}), DbfError);
    EXPECT_THROW(t.total(sli, key, {"NOPE"}), DbfError);
    // The source table's own file is refused as the target.
    EXPECT_THROW(t.total(dir / "soft.dbf", key, {"COUNT_"}), DbfError);
}

TEST(DbfTotal, SumTooLargeForItsFieldIsAsterisks) {
    test::TempDir dir;
    Workspace ws;
    Table& t = soft(ws, dir / "s.dbf", {{"1", "x", 99999}, {"1", "x", 1}});
    // Both records have NAME_ "x", so they form one run and COUNT_ sums to 99999 + 1 = 100000, six
    // digits for a five-wide field.
    t.total(dir / "t.dbf", [](const Table& x) { return x.getString("NAME_"); }, {"COUNT_"});
    const std::string b = readFile(dir / "t.dbf");
    // 32 bytes of header, three 32-byte descriptors and the terminator make 129; the 20 bytes read
    // are the whole first record: flag, "1" padded to 4, "x" padded to 10, then five asterisks.
    const size_t header = 32 + 3 * 32 + 1;
    EXPECT_EQ(b.substr(header, 20), " 1   x         *****");
}

TEST(DbfAppendFrom, FieldsByNameWithConversionsSkippingDeleted) {
    test::TempDir dir;
    // The source has the target's file name in another directory, so it is opened while a table
    // under the alias COMP is already open here.
    const auto from = dir / "old" / "comp.dbf";
    std::filesystem::create_directory(dir / "old");
    Workspace::create(from, {{"ID_", FieldType::Character, 6, 0},
                             {"QTY", FieldType::Character, 5, 0},
                             {"WHEN", FieldType::Character, 10, 0},
                             {"OK", FieldType::Character, 1, 0},
                             {"N_", FieldType::Numeric, 6, 2},
                             {"D_", FieldType::Date, 8, 0},
                             {"L_", FieldType::Logical, 1, 0},
                             {"NUM", FieldType::Numeric, 6, 2},
                             {"EXTRA", FieldType::Character, 3, 0}});
    {
        Workspace ws;
        Table& s = ws.open(from);
        const auto row = [&](const std::string& id, const std::string& qty, const std::string& when,
                             const std::string& ok, double n, Date d, bool l) {
            s.appendBlank();
            s.set("ID_", id);
            s.set("QTY", qty);
            s.set("WHEN", when);
            s.set("OK", ok);
            s.set("N_", n);
            s.set("D_", d);
            s.set("L_", l);
            s.set("NUM", n);
            s.set("EXTRA", "x");
        };
        // Row 1 exercises each conversion: "Ёж0001" is cut to the 2-wide ID_, text " 12" becomes
        // 12, "31.12.2023" a date, "T" true; the number 12.5 becomes "12.50", the date
        // "29.02.2024", true "T", and 12.5 in N 4.0 rounds to 13. EXTRA has no counterpart and
        // MISSING no source.
        row("Ёж0001", " 12", "31.12.2023", "T", 12.5, Date{2024, 2, 29}, true);
        // Marked deleted right after appending, so the append has to skip it.
        row("gone", "1", "", "", 0, Date{}, false);
        s.deleteRecord();
        // Values that don't convert give blanks: "x" reads as 0, "not a date" as the empty date,
        // "n" as false; -3 becomes "-3.00" in the text field.
        row("b", "x", "not a date", "n", -3, Date{}, false);
    }
    const std::string sourceBefore = readFile(from);

    const auto to = dir / "comp.dbf";
    Workspace::create(to, {{"ID_", FieldType::Character, 2, 0},
                           {"QTY", FieldType::Numeric, 5, 0},
                           {"WHEN", FieldType::Date, 8, 0},
                           {"OK", FieldType::Logical, 1, 0},
                           {"N_", FieldType::Character, 8, 0},
                           {"D_", FieldType::Character, 10, 0},
                           {"L_", FieldType::Character, 1, 0},
                           {"NUM", FieldType::Numeric, 4, 0},
                           {"MISSING", FieldType::Character, 5, 0}});
    Workspace ws;
    ws.setHideDeleted(false);  // the source's deleted records are skipped all the same
    Table& t = ws.open(to);
    // A record already present makes the appended ones 2 and 3, and the pointer ends on the last
    // of them.
    t.appendBlank();
    t.set("ID_", "k");
    t.appendFrom(from);
    EXPECT_EQ(t.recCount(), 3u);
    EXPECT_EQ(t.recno(), 3u);
    t.go(2);
    EXPECT_EQ(t.getString("ID_"), "Ёж");
    EXPECT_EQ(t.getNumber("QTY"), 12.0);
    EXPECT_EQ(t.getDate("WHEN"), (Date{2023, 12, 31}));
    EXPECT_TRUE(t.getLogical("OK"));
    EXPECT_EQ(t.getTrimmed("N_"), "12.50");
    EXPECT_EQ(t.getTrimmed("D_"), "29.02.2024");
    EXPECT_EQ(t.getTrimmed("L_"), "T");
    EXPECT_EQ(t.getTrimmed("NUM"), "13");
    EXPECT_EQ(t.getTrimmed("MISSING"), "");
    t.go(3);
    EXPECT_EQ(t.getTrimmed("ID_"), "b");
    EXPECT_EQ(t.getNumber("QTY"), 0.0);
    EXPECT_TRUE(t.getDate("WHEN").empty());
    EXPECT_FALSE(t.getLogical("OK"));
    EXPECT_EQ(t.getTrimmed("N_"), "-3.00");
    EXPECT_EQ(t.getTrimmed("D_"), "");
    EXPECT_EQ(t.getTrimmed("L_"), "F");
    // appendFrom only reads the source: its bytes are unchanged.
    EXPECT_EQ(readFile(from), sourceBefore);

    // Reopened, the file holds the same.
    ws.closeAll();
    Table& again = ws.open(to);
    again.go(2);
    EXPECT_EQ(again.getDate("WHEN"), (Date{2023, 12, 31}));

    // Appending a table to itself is refused, as is a missing source.
    EXPECT_THROW(again.appendFrom(to), DbfError);
    EXPECT_THROW(again.appendFrom(dir / "missing.dbf"), DbfError);
    // A source held open by another workspace throws TableBusyError and leaves the target's count
    // at 3.
    Workspace holder;
    holder.open(from);
    EXPECT_THROW(again.appendFrom(from), TableBusyError);
    EXPECT_EQ(again.recCount(), 3u);
}
