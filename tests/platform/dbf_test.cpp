// The table engine: values through files, the bytes it writes, a hand-made file, navigation,
// the deleted switch, filters, pack and zap.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/text/Cp1251.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq;
using namespace kvq::dbf;

namespace {

// Little-endian readers of header words; at() throws std::out_of_range past the end, so a short
// file fails the test instead of reading beyond it.
unsigned byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s.at(i));
}
unsigned u16(const std::string& s, size_t i) {
    return byteAt(s, i) | byteAt(s, i + 1) << 8;
}
unsigned u32(const std::string& s, size_t i) {
    return u16(s, i) | u16(s, i + 2) << 16;
}

// Collects record numbers from goTop to eof in the sequence the current order, filter and deleted
// switch give.
std::vector<uint32_t> visit(Table& t) {
    std::vector<uint32_t> seen;
    for (t.goTop(); !t.eof(); t.skip()) {
        seen.push_back(t.recno());
    }
    return seen;
}

// A table with the values 1..n in N_ and "rN" in C_.
Table& numbered(Workspace& ws, const std::filesystem::path& p, int n) {
    // C_ holds "r" and up to five digits and N_ four digits, so n stays below 10000; a record is 1
    // + 6 + 4 = 11 bytes, the figure the pack test below checks file sizes with.
    Workspace::create(p, {{"C_", FieldType::Character, 6, 0}, {"N_", FieldType::Numeric, 4, 0}});
    Table& t = ws.open(p);
    for (int i = 1; i <= n; ++i) {
        t.appendBlank();
        t.set("C_", "r" + std::to_string(i));
        t.set("N_", static_cast<double>(i));
    }
    return t;
}

// Records of 257 bytes: at kWideRecords a little over two of the parts a pass reads in 1 MB.
constexpr uint32_t kWideRecords = 9000;
// Each record is appended blank, then filled by its number.
Table& wide(Workspace& ws, const std::filesystem::path& p,
            const std::function<void(Table&, uint32_t)>& fill) {
    // A record is 1 + 250 + 6 = 257 bytes after a header of 32 + 2 * 32 + 1 = 97, so 9000 records
    // make 97 + 9000 * 257 = 2 313 097 bytes.
    Workspace::create(p, {{"C_", FieldType::Character, 250, 0}, {"N_", FieldType::Numeric, 6, 0}});
    Table& t = ws.open(p);
    for (uint32_t r = 1; r <= kWideRecords; ++r) {
        t.appendBlank();
        // fill runs with the new blank record current, so it can set fields and also mark the
        // record deleted.
        fill(t, r);
    }
    return t;
}

}  // namespace

TEST(DbfValues, RoundTripThroughTheFile) {
    struct Case {
        FieldDef field;
        Value in;
        Value out;         // read back after reopening
        std::string disk;  // the field's bytes in the file
    };
    // Text is cut to width ("abcdef" to "abc"), a character the code page lacks becomes '?', and a
    // date in an 8-wide text field keeps only "29.02.20". Numbers round half away from zero at
    // their decimals (2.675 to 2.68, -2.5 to -3, 9.995 to 10.00, which just fits N 5.2), -0.01 at
    // one decimal is stored "  0.0" with no sign, text gives its leading number ("  17abc" to 17),
    // and 12345 in N 3.0 becomes "***", read as 0. Empty dates are eight blanks.
    const std::vector<Case> cases = {
        {{"T", FieldType::Character, 10, 0},
         std::string("Привет"),
         std::string("Привет    "),
         text::toCp1251("Привет    ")},
        {{"T", FieldType::Character, 3, 0}, std::string("abcdef"), std::string("abc"), "abc"},
        {{"T", FieldType::Character, 4, 0}, std::string("a日b"), std::string("a?b "), "a?b "},
        {{"T", FieldType::Character, 8, 0}, Date{2024, 2, 29}, std::string("29.02.20"), "29.02.20"},
        {{"T", FieldType::Character, 3, 0}, 12.0, std::string("12 "), "12 "},
        {{"T", FieldType::Character, 2, 0}, true, std::string("T "), "T "},
        {{"N", FieldType::Numeric, 5, 0}, 42.0, 42.0, "   42"},
        {{"N", FieldType::Numeric, 8, 2}, 3.14159, 3.14, "    3.14"},
        {{"N", FieldType::Numeric, 6, 2}, -1.5, -1.5, " -1.50"},
        {{"N", FieldType::Numeric, 3, 0}, 12345.0, 0.0, "***"},
        {{"N", FieldType::Numeric, 5, 1}, -0.01, 0.0, "  0.0"},
        {{"N", FieldType::Numeric, 5, 0}, std::string("  17abc"), 17.0, "   17"},
        {{"N", FieldType::Numeric, 6, 2}, 2.675, 2.68, "  2.68"},
        {{"N", FieldType::Numeric, 3, 0}, -2.5, -3.0, " -3"},
        {{"N", FieldType::Numeric, 5, 2}, 9.995, 10.0, "10.00"},
        {{"D", FieldType::Date, 8, 0}, Date{2024, 2, 29}, Date{2024, 2, 29}, "20240229"},
        {{"D", FieldType::Date, 8, 0}, std::string("01.03.2023"), Date{2023, 3, 1}, "20230301"},
        {{"D", FieldType::Date, 8, 0}, Date{}, Date{}, "        "},
        {{"D", FieldType::Date, 8, 0}, std::string(""), Date{}, "        "},
        {{"L", FieldType::Logical, 1, 0}, true, true, "T"},
        {{"L", FieldType::Logical, 1, 0}, false, false, "F"},
        {{"L", FieldType::Logical, 1, 0}, std::string("y"), true, "T"},
    };
    test::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file, so a failure names only its case number.
        const auto path = dir / ("v" + std::to_string(++n) + ".dbf");
        Workspace::create(path, {c.field});
        {
            Workspace ws;
            Table& t = ws.open(path);
            t.appendBlank();
            t.set(0, c.in);
        }
        Workspace ws;
        Table& t = ws.open(path);
        EXPECT_EQ(t.get(0), c.out) << "case " << n;
        const std::string bytes = readFile(path);
        // The word at offset 8 is the header length, where the first record begins; +1 skips its
        // deletion flag.
        const size_t record = u16(bytes, 8);
        EXPECT_EQ(bytes.substr(record + 1, c.disk.size()), c.disk) << "case " << n;
    }
}

TEST(DbfValues, DateTextIsDayMonthYearWithZeros) {
    const std::vector<std::pair<Date, std::string>> cases = {
        {Date{2023, 12, 31}, "31.12.2023"},
        {Date{1, 1, 1}, "01.01.0001"},
        {Date{987, 6, 5}, "05.06.0987"},
        {Date{9999, 10, 20}, "20.10.9999"},
        {Date{}, "  .  .    "},
    };
    for (const auto& [date, text] : cases) {
        // Day, month and a four-digit year are zero-padded, the empty date is blanks around the
        // dots, and fromText turns each text back into the same date.
        EXPECT_EQ(date.toText(), text);
        EXPECT_EQ(Date::fromText(text), date);
    }
}

TEST(DbfValues, WritesThatCannotBecomeTheFieldTypeAreRefused) {
    test::TempDir dir;
    const auto path = dir / "t.dbf";
    Workspace::create(path, {{"D_", FieldType::Date, 8, 0}, {"N_", FieldType::Numeric, 4, 0}});
    Workspace ws;
    Table& t = ws.open(path);
    EXPECT_THROW(t.set("D_", "x"), DbfError);  // at eof: no record
    t.appendBlank();
    // February 31 is not a date; a number can't become a date nor a date a number, and an unknown
    // field name throws too.
    EXPECT_THROW(t.set("D_", "31.02.2024"), DbfError);
    EXPECT_THROW(t.set("D_", 5.0), DbfError);
    EXPECT_THROW(t.set("N_", Date{2024, 1, 1}), DbfError);
    EXPECT_THROW(t.set("NOPE", 1.0), DbfError);
    // Each refused write left the blank record as it was.
    EXPECT_TRUE(t.getDate("D_").empty());
    EXPECT_EQ(t.getTrimmed("D_"), "");
    EXPECT_EQ(t.getNumber("N_"), 0.0);
}

TEST(DbfFormat, FilesWrittenHereAreDbaseIII) {
    test::TempDir dir;
    const auto path = dir / "soft.dbf";
    const Structure s = {{"id_", FieldType::Character, 4, 0},
                         {"NAME_", FieldType::Character, 20, 0},
                         {"COUNT_", FieldType::Numeric, 5, 0},
                         {"D_INST", FieldType::Date, 8, 0},
                         {"OK", FieldType::Logical, 1, 0}};
    Workspace::create(path, s);
    // An empty table is the header (32), five descriptors (160), the 0x0D terminator and the 0x1A
    // end mark: 194 bytes.
    const std::string empty = readFile(path);
    ASSERT_EQ(empty.size(), 32u + 5 * 32 + 1 + 1);
    EXPECT_EQ(empty.back(), '\x1A');
    {
        Workspace ws;
        Table& t = ws.open(path);
        // The lower-case name given at creation is stored upper-case.
        EXPECT_EQ(t.field(0).name, "ID_");
        t.appendBlank();
        t.set("ID_", "0001");
        t.set("NAME_", "Архиватор");
        t.set("COUNT_", 3.0);
        t.set("D_INST", Date{2023, 12, 31});
        t.set("OK", true);
        t.appendBlank();
        // The second record is marked right after appending and left blank.
        t.deleteRecord();
    }
    const std::string b = readFile(path);
    // The header's date of last update comes from the local clock: years since 1900, then month
    // and day.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(byteAt(b, 0), 0x03u);
    EXPECT_EQ(byteAt(b, 1), static_cast<unsigned>(tm.tm_year));
    EXPECT_EQ(byteAt(b, 2), static_cast<unsigned>(tm.tm_mon + 1));
    EXPECT_EQ(byteAt(b, 3), static_cast<unsigned>(tm.tm_mday));
    // The record count, a 32-bit little-endian word at offset 4, includes the deleted record.
    EXPECT_EQ(u32(b, 4), 2u);
    // 32 + 5 * 32 + 1 = 193 bytes of header; a record is the flag plus the widths, 1 + 4 + 20 + 5
    // + 8 + 1 = 39.
    const unsigned headerLength = 32 + 5 * 32 + 1;
    const unsigned recordLength = 1 + 4 + 20 + 5 + 8 + 1;
    EXPECT_EQ(u16(b, 8), headerLength);
    EXPECT_EQ(u16(b, 10), recordLength);
    EXPECT_EQ(byteAt(b, 29), 0xC9u);
    struct Descriptor {
        const char* name;
        char type;
        unsigned width;
        unsigned decimals;
    };
    const std::vector<Descriptor> ds = {{"ID_", 'C', 4, 0},
                                        {"NAME_", 'C', 20, 0},
                                        {"COUNT_", 'N', 5, 0},
                                        {"D_INST", 'D', 8, 0},
                                        {"OK", 'L', 1, 0}};
    // Each 32-byte descriptor holds the name NUL-padded to 11 bytes, the type letter at 11, the
    // width at 16 and the decimals at 17.
    for (size_t i = 0; i < ds.size(); ++i) {
        const std::string d = b.substr(32 + 32 * i, 32);
        std::string name(ds[i].name);
        name.resize(11, '\0');
        EXPECT_EQ(d.substr(0, 11), name);
        EXPECT_EQ(d[11], ds[i].type);
        EXPECT_EQ(byteAt(d, 16), ds[i].width);
        EXPECT_EQ(byteAt(d, 17), ds[i].decimals);
    }
    EXPECT_EQ(byteAt(b, headerLength - 1), 0x0Du);
    ASSERT_EQ(b.size(), headerLength + 2 * recordLength + 1);
    const std::string r1 = b.substr(headerLength, recordLength);
    // Record 1: live flag ' ', "0001", the name in the code page (9 bytes) plus 11 blanks to fill
    // 20, COUNT_ right-aligned in 5, the date as yyyymmdd, then "T".
    EXPECT_EQ(r1, " 0001" + text::toCp1251("Архиватор") + std::string(11, ' ') +
                      "    3"
                      "20231231"
                      "T");
    // The deleted record has '*' as its flag and only blanks after it.
    EXPECT_EQ(b[headerLength + recordLength], '*');
    EXPECT_EQ(b.substr(headerLength + recordLength + 1, recordLength - 1),
              std::string(recordLength - 1, ' '));
    EXPECT_EQ(b.back(), '\x1A');
}

TEST(DbfFormat, BadStructuresAreRefused) {
    test::TempDir dir;
    // Refused in turn: no fields; an empty, too long, digit-first or spaced name; two names equal
    // but for case; text widths of 0 and 255, a number of width 21, 2 decimals in 3 places; a date
    // not 8 wide, a logical not 1 wide; an unknown type letter.
    const std::vector<Structure> bad = {
        {},
        {{"", FieldType::Character, 5, 0}},
        {{"TOOLONGNAME", FieldType::Character, 5, 0}},
        {{"1ST", FieldType::Character, 5, 0}},
        {{"A B", FieldType::Character, 5, 0}},
        {{"A", FieldType::Character, 5, 0}, {"a", FieldType::Numeric, 5, 0}},
        {{"A", FieldType::Character, 0, 0}},
        {{"A", FieldType::Character, 255, 0}},
        {{"A", FieldType::Numeric, 21, 0}},
        {{"A", FieldType::Numeric, 3, 2}},
        {{"A", FieldType::Date, 10, 0}},
        {{"A", FieldType::Logical, 2, 0}},
        {{"A", static_cast<FieldType>('M'), 10, 0}},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        const auto path = dir / ("b" + std::to_string(i) + ".dbf");
        EXPECT_THROW(Workspace::create(path, bad[i]), DbfError) << "case " << i;
        // A refused structure leaves no file behind, and the directory check after the loop
        // confirms nothing else was written.
        EXPECT_FALSE(std::filesystem::exists(path)) << "case " << i;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              0);
}

TEST(DbfFormat, HandMadeFileIsReadAndItsCodePageKept) {
    // NAME C8, QTY N6.2, WHEN D, OK L; three records, the second deleted.
    std::string h(32, '\0');
    // Hand-built header: version byte 3, three date bytes, three records, a header of 32 + 4 * 32
    // + 1 = 161 and records of 1 + 8 + 6 + 8 + 1 = 24 bytes.
    h[0] = 0x03;
    h[1] = 99;
    h[2] = 7;
    h[3] = 4;
    h[4] = 3;
    h[8] = static_cast<char>(32 + 4 * 32 + 1);
    h[10] = 1 + 8 + 6 + 8 + 1;
    h[29] = 0x65;  // some other code page: kept as found
    const auto descriptor = [](const char* name, char type, int width, int decimals) {
        std::string d(32, '\0');
        for (size_t i = 0; name[i] != '\0'; ++i) {
            d[i] = name[i];
        }
        d[11] = type;
        d[16] = static_cast<char>(width);
        d[17] = static_cast<char>(decimals);
        return d;
    };
    // "qty" is lower-case on disk; the engine reports it as QTY.
    std::string file = h + descriptor("NAME", 'C', 8, 0) + descriptor("qty", 'N', 6, 2) +
                       descriptor("WHEN", 'D', 8, 0) + descriptor("OK", 'L', 1, 0) + "\x0D";
    // Record 1 is live: "Ёлка" padded to 8, 12.50, a date, and a lower-case "t" that reads as
    // true.
    file += " " + text::toCp1251("Ёлка") + "    " + " 12.50" + "20231231" + "t";
    file += "*" + std::string("gone    ") + "  1.00" + "20000101" + "T";
    // Record 3 has blanks in the number and date and "?" as logical, read as 0, the empty date and
    // false.
    file += " " + std::string("x       ") + "      " + "        " + "?";
    file += "\x1A";
    test::TempDir dir;
    const auto path = dir / "HAND.DBF";
    writeFile(path, file);

    Workspace ws;
    Table& t = ws.open(path);
    // The alias is the file name without its extension.
    EXPECT_EQ(t.alias(), "HAND");
    EXPECT_FALSE(t.readOnly());
    ASSERT_EQ(t.fieldCount(), 4);
    EXPECT_EQ(t.field(1), (FieldDef{"QTY", FieldType::Numeric, 6, 2}));
    EXPECT_EQ(t.recCount(), 3u);
    EXPECT_EQ(t.recno(), 1u);
    EXPECT_EQ(t.getString("NAME"), "Ёлка    ");
    // Field names match whatever their case.
    EXPECT_EQ(t.getTrimmed("name"), "Ёлка");
    EXPECT_DOUBLE_EQ(t.getNumber("QTY"), 12.5);
    EXPECT_EQ(t.getTrimmed("QTY"), "12.50");
    EXPECT_EQ(t.getDate("WHEN"), (Date{2023, 12, 31}));
    EXPECT_EQ(t.getTrimmed("WHEN"), "31.12.2023");
    EXPECT_TRUE(t.getLogical("OK"));
    t.skip();
    EXPECT_EQ(t.recno(), 3u);  // the deleted record is hidden
    EXPECT_FALSE(t.getLogical("OK"));
    EXPECT_TRUE(t.getDate("WHEN").empty());
    EXPECT_EQ(t.count(), 2u);
    {
        // The scope shows deleted records until it ends; after it the switch is back to hiding.
        ShowDeletedScope all(ws);
        EXPECT_EQ(t.count(), 3u);
        t.go(2);
        EXPECT_TRUE(t.deleted());
        EXPECT_EQ(t.getTrimmed("NAME"), "gone");
    }
    EXPECT_TRUE(ws.hideDeleted());

    // The write keeps the code-page byte and all descriptors (bytes 32..160) but restamps the
    // date; record 3's QTY lies at 161 + 2 * 24 + 1 + 8 = 218.
    t.go(3);
    t.set("QTY", 2.0);
    const std::string after = readFile(path);
    EXPECT_EQ(byteAt(after, 29), 0x65u);
    EXPECT_NE(after.substr(1, 3), file.substr(1, 3));  // date of last update
    EXPECT_EQ(after.substr(32, 129), file.substr(32, 129));
    EXPECT_EQ(after.substr(161 + 2 * 24 + 9, 6), "  2.00");
}

TEST(DbfNavigation, DbaseSemantics) {
    test::TempDir dir;
    Workspace ws;
    Table& t = numbered(ws, dir / "nav.dbf", 5);
    t.go(2);
    // Records 2 and 5 are hidden, so 1, 3 and 4 are visible.
    t.deleteRecord();
    t.go(5);
    t.deleteRecord();

    EXPECT_EQ(visit(t), (std::vector<uint32_t>{1, 3, 4}));
    t.goTop();
    EXPECT_FALSE(t.bof());
    // skip(-1) from the first visible record sets bof and stays on record 1.
    t.skip(-1);
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recno(), 1u);
    // From 1, two visible steps pass over hidden 2: 3, then 4.
    t.skip(2);
    EXPECT_EQ(t.recno(), 4u);
    // Past the last visible record is eof, numbered recCount() + 1 = 6 although record 5 exists;
    // at eof fields read as blank.
    t.skip();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recno(), 6u);
    EXPECT_EQ(t.getTrimmed("C_"), "");
    t.skip();
    EXPECT_TRUE(t.eof());
    // Back from eof lands on the last visible record, 4.
    t.skip(-1);
    EXPECT_EQ(t.recno(), 4u);
    t.go(2);  // a hidden record can still be gone to
    EXPECT_EQ(t.recno(), 2u);
    EXPECT_TRUE(t.deleted());
    // From a hidden record, skip moves to the next visible one either way, and stepping back from
    // 2 to 1 does not set bof.
    t.skip();
    EXPECT_EQ(t.recno(), 3u);
    t.go(2);
    t.skip(-1);
    EXPECT_EQ(t.recno(), 1u);
    EXPECT_FALSE(t.bof());
    // goBottom honours the switch (4); goLastPhysical takes record 5 anyway.
    t.goBottom();
    EXPECT_EQ(t.recno(), 4u);
    t.goLastPhysical();
    EXPECT_EQ(t.recno(), 5u);
    // A number past the end goes to eof; skip(-10) then stops on the first visible record with bof
    // set.
    t.go(99);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recno(), 6u);
    t.skip(-10);
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recno(), 1u);

    // With nothing visible, goTop sets both bof and eof on the eof number 6.
    t.setFilter([](const Table&) { return false; });
    t.goTop();
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recno(), 6u);
    t.goBottom();
    EXPECT_TRUE(t.eof());
    t.setFilter({});
    // After zap recCount() is 0, so eof is record 1 and goLastPhysical has nothing to reach.
    t.zap();
    t.goTop();
    EXPECT_TRUE(t.bof() && t.eof());
    EXPECT_EQ(t.recno(), 1u);
    t.goLastPhysical();
    EXPECT_TRUE(t.eof());
}

TEST(DbfDeleted, SwitchIsSharedByEveryTableAndEveryPass) {
    test::TempDir dir;
    Workspace ws;
    Table& a = numbered(ws, dir / "a.dbf", 3);
    Table& b = numbered(ws, dir / "b.dbf", 3);
    // Both tables lose record 1, whose N_ is 1.
    for (Table* t : {&a, &b}) {
        t->go(1);
        t->deleteRecord();
    }
    const auto isOne = [](const Table& t) { return t.getNumber("N_") == 1.0; };
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(b.count(), 2u);
    EXPECT_FALSE(a.locate(isOne));
    // The switch belongs to the workspace: turning it off shows record 1 in both tables at once.
    ws.setHideDeleted(false);
    EXPECT_EQ(a.count(), 3u);
    EXPECT_EQ(b.count(), 3u);
    EXPECT_TRUE(a.locate(isOne));
    EXPECT_EQ(visit(b).front(), 1u);
    ws.setHideDeleted(true);
    int seen = 0;
    // Back on, scan visits only the two live records of b.
    b.scan([&](Table&) { ++seen; });
    EXPECT_EQ(seen, 2);
    // replaceAll runs with the switch on, so record 1 keeps "r1".
    b.replaceAll("C_", "x");
    ws.setHideDeleted(false);
    b.go(1);
    EXPECT_EQ(b.getTrimmed("C_"), "r1");  // hidden records are not replaced
    b.go(1);
    // Recalled while shown, record 1 is live once hiding resumes.
    b.recall();
    ws.setHideDeleted(true);
    EXPECT_EQ(b.count(), 3u);
}

TEST(DbfFilter, EveryPassRespectsIt) {
    test::TempDir dir;
    Workspace ws;
    Table& t = numbered(ws, dir / "f.dbf", 6);
    // Only records with even N_ (2, 4, 6) pass the filter.
    t.setFilter([](const Table& x) { return static_cast<int>(x.getNumber("N_")) % 2 == 0; });
    EXPECT_TRUE(t.hasFilter());
    EXPECT_EQ(visit(t), (std::vector<uint32_t>{2, 4, 6}));
    EXPECT_EQ(t.count(), 3u);
    // The condition narrows the filtered records to 4 and 6; count leaves the pointer at eof.
    EXPECT_EQ(t.count([](const Table& x) { return x.getNumber("N_") > 3; }), 2u);
    EXPECT_TRUE(t.eof());
    t.goBottom();
    EXPECT_EQ(t.recno(), 6u);
    // Record 3 exists but is filtered out, so locate fails and leaves eof.
    EXPECT_FALSE(t.locate([](const Table& x) { return x.getNumber("N_") == 3; }));
    EXPECT_TRUE(t.eof());
    // The first filtered record with N_ >= 3 is 4, then 6, after which continueLocate fails at
    // eof.
    ASSERT_TRUE(t.locate([](const Table& x) { return x.getNumber("N_") >= 3; }));
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_TRUE(t.continueLocate());
    EXPECT_EQ(t.recno(), 6u);
    EXPECT_FALSE(t.continueLocate());
    EXPECT_TRUE(t.eof());
    std::vector<uint32_t> scanned;
    t.scan([&](Table& x) {
        scanned.push_back(x.recno());
        x.goBottom();  // the pass goes on from the record it gave
    });
    EXPECT_EQ(scanned, (std::vector<uint32_t>{2, 4, 6}));
    // Only filtered records meeting the condition are written, 2 and 4; 6 fails N_ < 6 and the odd
    // ones are filtered out.
    t.replaceAll("C_", "even", [](const Table& x) { return x.getNumber("N_") < 6; });
    t.setFilter({});
    EXPECT_FALSE(t.hasFilter());
    std::vector<std::string> names;
    for (t.goTop(); !t.eof(); t.skip()) {
        names.push_back(t.getTrimmed("C_"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"r1", "even", "r3", "even", "r5", "r6"}));
}

TEST(DbfRecords, PackAndZapRewriteWholeAndKeepTheTableLocked) {
    test::TempDir dir;
    const auto path = dir / "p.dbf";
    Workspace ws;
    Table& t = numbered(ws, path, 5);
    t.go(2);
    t.deleteRecord();
    t.go(4);
    t.deleteRecord();
    // Packing 2 and 4 away leaves r1, r3, r5 as records 1..3 and puts the pointer on 1.
    t.pack();
    EXPECT_EQ(t.recCount(), 3u);
    EXPECT_EQ(t.recno(), 1u);
    std::vector<std::string> left;
    for (t.goTop(); !t.eof(); t.skip()) {
        left.push_back(t.getTrimmed("C_"));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"r1", "r3", "r5"}));
    const std::string b = readFile(path);
    EXPECT_EQ(u32(b, 4), 3u);
    // 97 bytes of header, 3 * 11 of records and the end mark: 131.
    EXPECT_EQ(b.size(), 32u + 2 * 32 + 1 + 3 * 11 + 1);
    EXPECT_EQ(b.back(), '\x1A');

    Workspace other;
    // After pack the file stays held exclusively, so another workspace is refused with
    // TableBusyError and its network flag is set.
    EXPECT_THROW(other.open(path, "P2"), TableBusyError);
    EXPECT_TRUE(other.networkError());

    t.appendBlank();  // writes go through to the new file at once
    t.set("C_", "new");
    const std::string written = readFile(path);
    EXPECT_EQ(u32(written, 4), 4u);
    // The new record 4 is the flag, "new" padded to 6 and N_'s 4 blanks, 11 bytes, followed at
    // once by the end mark.
    EXPECT_EQ(written.substr(32 + 2 * 32 + 1 + 3 * 11, 12), " new       \x1A");
    t.zap();
    EXPECT_EQ(t.recCount(), 0u);
    EXPECT_TRUE(t.eof());
    // zap leaves only the header and end mark: 98 bytes.
    EXPECT_EQ(readFile(path).size(), 32u + 2 * 32 + 1 + 1);
    // The file is still held after zap.
    EXPECT_EQ(other.tryOpen(path, "P2"), nullptr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left
    ws.closeAll();
    // A fresh workspace after closeAll reads zero records from the file.
    Workspace again;
    EXPECT_EQ(again.open(path).recCount(), 0u);
}

// A pack over several of its streaming parts keeps exactly the live records, in their order,
// whatever the runs of deleted ones: none, single ones, runs across a part's end, the first and
// the last, all of them.
TEST(DbfRecords, PackKeepsTheLiveRecordsWhateverTheRunsOfDeletedOnes) {
    constexpr int kRecords = kWideRecords;
    struct Case {
        const char* what;
        std::function<bool(int)> deleted;  // by record number
    };
    // With 9000 records of 257 bytes, 3900..4300 covers bytes 1 002 140 to 1 105 197, across 2^20
    // = 1 048 576, and 8500 lies near the file's end.
    const std::vector<Case> cases = {
        {"none", [](int) { return false; }},
        {"every tenth", [](int r) { return r % 10 == 0; }},
        {"the first and the last", [](int r) { return r == 1 || r == kRecords; }},
        {"a run across the end of a part", [](int r) { return r >= 3900 && r <= 4300; }},
        {"all but the one after a long run", [](int r) { return r != 5001; }},
        {"runs of every length", [](int r) { return (r * 7 / 11) % 3 == 0; }},
        {"all", [](int) { return true; }},
        {"one in the last part only", [](int r) { return r == 8500; }},
    };
    // Packed before, the table knows its flags already; else the pack's own pass learns them.
    for (const bool packedBefore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (packedBefore ? ", packed before" : ""));
            test::TempDir dir;
            const auto path = dir / "wide.dbf";
            Workspace ws;
            // Each C_ starts with the record number, so every record's bytes differ from the
            // others'.
            Table& t = wide(ws, path, [](Table& x, uint32_t r) {
                x.set("C_", "record " + std::to_string(r) + std::string(200, 'x'));
                x.set("N_", static_cast<double>(r));
            });
            std::vector<std::string> kept;
            if (packedBefore) {
                t.pack();
            }
            // kept lists the live numbers as N_ reads trimmed, which is what the pass after the
            // pack must yield.
            for (int r = 1; r <= kRecords; ++r) {
                if (c.deleted(r)) {
                    t.go(static_cast<uint32_t>(r));
                    t.deleteRecord();
                } else {
                    kept.push_back(std::to_string(r));
                }
            }
            t.commit();  // the room appends took ahead goes
            // The file as it stands before the pack is the source of the expected bytes.
            const std::string before = readFile(path);
            t.pack();
            EXPECT_EQ(t.recCount(), kept.size());
            std::vector<std::string> left;
            for (t.goTop(); !t.eof(); t.skip()) {
                left.push_back(t.getTrimmed("N_"));
            }
            EXPECT_EQ(left, kept);
            // The records are the old bytes, whole.
            const std::string after = readFile(path);
            // 97 bytes of header and 257 per record locate each kept record in the old file.
            const size_t header = 32 + 2 * 32 + 1;
            const size_t length = 257;
            std::string expected;
            for (const std::string& n : kept) {
                expected += before.substr(header + (std::stoul(n) - 1) * length, length);
            }
            // Everything but the end mark must be the kept old records back to back.
            EXPECT_TRUE(after.substr(header, after.size() - header - 1) == expected);
            EXPECT_EQ(after.back(), '\x1A');
        }
    }
}

// A set everywhere judges each record by the filter, the deleted switch and its condition,
// whatever part of the file the record is read in.
TEST(DbfRecords, ReplaceAllJudgesEveryRecordWhateverItsPart) {
    constexpr uint32_t kRecords = kWideRecords;
    test::TempDir dir;
    Workspace ws;
    // Every seventh record is marked deleted as it is written.
    Table& t = wide(ws, dir / "wide.dbf", [](Table& x, uint32_t r) {
        x.set("N_", static_cast<double>(r));
        if (r % 7 == 0) {
            x.deleteRecord();
        }
    });
    // The filter passes even record numbers and the condition multiples of 3 in N_, which equals
    // the record number.
    t.setFilter([](const Table& x) { return x.recno() % 2 == 0; });
    t.replaceAll("C_", std::string("set"),
                 [](const Table& x) { return static_cast<uint32_t>(x.getNumber("N_")) % 3 == 0; });
    EXPECT_TRUE(t.eof());
    t.setFilter({});
    ws.setHideDeleted(false);
    for (uint32_t r = 1; r <= kRecords; ++r) {
        t.go(r);
        // A record is set only when not deleted, even and a multiple of 3: 6 and 12 are, 42 is
        // not, being a multiple of 7.
        ASSERT_EQ(t.getTrimmed("C_") == "set", r % 7 != 0 && r % 2 == 0 && r % 3 == 0) << r;
    }
}

// The visible records are the ones a pass from the top meets, in its order, whatever part of
// the file a record is read in; the pointer stays.
TEST(DbfNavigation, VisibleRecordsAreWhatAPassMeets) {
    constexpr uint32_t kRecords = kWideRecords;
    test::TempDir dir;
    Workspace ws;
    Table& t = wide(ws, dir / "wide.dbf", [](Table& x, uint32_t r) {
        // N_ = (r * 37) % 1000 repeats every 1000 records, so the order has many ties.
        x.set("N_", static_cast<double>((r * 37) % 1000));
        x.set("C_", std::string(r % 5 == 0 ? "odd" : "even"));
        // Record 4080 starts at byte 97 + 4079 * 257 = 1 048 400 and ends past 2^20 = 1 048 576;
        // the deletion at 4078 and the filter on 4076..4081 sit around that point, and the file's
        // first and last records are deleted too.
        if (r % 7 == 0 || r == 1 || r == 4078 || r == kRecords) {
            x.deleteRecord();
        }
    });
    struct Case {
        const char* what;
        Predicate filter;
        bool ordered;
    };
    const std::vector<Case> cases = {
        {"everything", {}, false},
        {"filtered", [](const Table& x) { return x.getTrimmed("C_") == "odd"; }, false},
        {"filtered at the ends of parts",
         [](const Table& x) { return x.recno() < 4 || (x.recno() > 4075 && x.recno() < 4082); },
         false},
        {"filtered to nothing", [](const Table&) { return false; }, false},
        {"in an order", {}, true},
        {"filtered in an order", [](const Table& x) { return x.getNumber("N_") < 500; }, true},
    };
    // Each case runs with deleted records hidden, then shown, where the marked ones count as
    // visible.
    for (const bool hide : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hide ? "" : ", marked shown"));
            // Each case sets the switch, filter and order anew, so nothing carries over.
            ws.setHideDeleted(hide);
            t.setFilter(c.filter);
            t.dropOrders();
            if (c.ordered) {
                t.setOrder("n", [](const Table& x) { return Key{x.get("N_")}; });
            }
            std::vector<uint32_t> passed;
            for (t.goTop(); !t.eof(); t.skip()) {
                passed.push_back(t.recno());
            }
            // The pointer is put on a record inside the range before asking and must stay there.
            t.go(4081);
            EXPECT_EQ(t.visibleRecords(), passed);
            EXPECT_EQ(t.recno(), 4081u);
        }
    }
}

// Records of a text field found by its stored bytes, as a comparison of the texts without
// trailing blanks finds them.
TEST(DbfNavigation, RecordsHoldingCompareTheStoredText) {
    test::TempDir dir;
    const auto path = dir / "ids.dbf";
    Workspace::create(path,
                      {{"ID_", FieldType::Character, 6, 0}, {"N_", FieldType::Numeric, 4, 0}});
    Workspace ws;
    Table& t = ws.open(path);
    // Three equal texts, one with a leading blank, a Cyrillic one, one with a '?', and a longer
    // one starting the same.
    for (const char* id : {"c41", "c41", " c41", "Яр", "c41?", "c410", "c41"}) {
        t.appendBlank();
        t.set("ID_", std::string(id));
    }
    // Record 7, a third "c41", is deleted, so only the shown results include it.
    t.go(7);
    t.deleteRecord();
    // The filter hides every record; the results below are not empty, so the search ignores the
    // filter.
    t.setFilter([](const Table& r) { return r.recno() > 100; });
    t.go(4);
    struct Case {
        const char* value;
        std::vector<uint32_t> shown;
        std::vector<uint32_t> withDeleted;
    };
    const std::vector<Case> cases = {
        {"c41", {1, 2}, {1, 2, 7}},
        {"c41   ", {1, 2}, {1, 2, 7}},  // trailing blanks aside
        {" c41", {3}, {3}},             // leading ones count
        {"Яр", {4}, {4}},
        {"c41ツ", {}, {}},  // the code page lacks it: never its '?'
        {"c41?", {5}, {5}},
        {"c410000", {}, {}},  // longer than the field
        {"", {}, {}},
    };
    for (const bool hide : {true, false}) {
        ws.setHideDeleted(hide);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.value) + (hide ? " hidden" : " shown"));
            EXPECT_EQ(t.recordsHolding("ID_", c.value), hide ? c.shown : c.withDeleted);
            EXPECT_EQ(t.recno(), 4u);
            // The same by the bytes another table's field stores, wherever the code page
            // holds the text.
            const std::string stored = text::toCp1251(c.value);
            // The stored form is the value in the code page; where the code page can't hold it, as
            // with "c41ツ", the byte search is skipped, since the text would change on the way.
            if (text::fromCp1251(stored) == c.value) {
                EXPECT_EQ(t.recordsHoldingStored("ID_", stored), hide ? c.shown : c.withDeleted);
            }
        }
    }
    // Only text fields can be searched; a number field throws whatever the value, as does an
    // unknown name.
    EXPECT_THROW(t.recordsHolding("N_", "1"), DbfError);
    EXPECT_THROW(t.recordsHolding("N_", "c41ツ"), DbfError);
    EXPECT_THROW(t.recordsHoldingStored("N_", "1"), DbfError);
    EXPECT_THROW(t.recordsHolding("NONE", "1"), DbfError);
}

// The records a search finds are the ones a pass over the table finds after every kind of
// write, whether they were held from the pack on or taken by the first search.
TEST(DbfNavigation, RecordsHoldingFollowEveryWrite) {
    using Step = std::function<void(Table&)>;
    // Returns a step that puts the given text into ID_ of record r.
    const auto setId = [](uint32_t r, const char* id) {
        return [=](Table& t) {
            t.go(r);
            t.set("ID_", std::string(id));
        };
    };
    // Steps run in sequence on one table, covering a set, an overwrite, appends of several and of
    // one, mark and recall, pack, replaceAll, zap and appending to the empty table.
    const std::vector<std::pair<const char*, Step>> steps = {
        {"an identifier changed", setId(2, "b")},
        {"another field changed",
         [](Table& t) {
             t.go(3);
             t.set("N_", 7.0);
         }},
        {"a record written over",
         [](Table& t) {
             t.go(1);
             Record r = t.currentRecord();
             r.set("ID_", "c");
             t.overwrite(r);
         }},
        {"records appended",
         [](Table& t) {
             Record r = t.blankRecord();
             r.set("ID_", "a");
             t.append({r, r});
             t.appendBlank();
             t.set("ID_", std::string("b"));
         }},
        {"marked and recalled",
         [](Table& t) {
             t.go(4);
             t.deleteRecord();
             t.go(5);
             t.deleteRecord();
             t.recall();
         }},
        {"packed", [](Table& t) { t.pack(); }},
        {"set everywhere", [](Table& t) { t.replaceAll("ID_", std::string("a"), {}); }},
        {"marked and packed",
         [](Table& t) {
             t.go(2);
             t.deleteRecord();
             t.pack();
         }},
        {"emptied", [](Table& t) { t.zap(); }},
        {"appended to the empty table",
         [](Table& t) {
             t.appendBlank();
             t.set("ID_", std::string("b"));
         }},
    };
    // With true the records of ID_ are held from before the pack on; with false the first search
    // takes them after it.
    for (const bool heldBeforePack : {true, false}) {
        test::TempDir dir;
        const auto path = dir / "ids.dbf";
        Workspace::create(path,
                          {{"ID_", FieldType::Character, 4, 0}, {"N_", FieldType::Numeric, 4, 0}});
        Workspace ws;
        {
            Table& t = ws.open(path);
            for (const char* id : {"a", "b", "a", "c", "a", "b"}) {
                t.appendBlank();
                t.set("ID_", std::string(id));
            }
            // Record 6 is deleted and the table closed, so it opens again with no held state and
            // the pack then drops it.
            t.go(6);
            t.deleteRecord();
            ws.close("IDS");
        }
        Table& t = ws.open(path);
        if (heldBeforePack) {
            t.holdRecordsOf("ID_");
        }
        // After the pack the five live records are numbered 1..5.
        t.pack();
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(std::string(name) + (heldBeforePack ? ", held before the pack" : ""));
            step(t);
            for (const char* id : {"a", "b", "c"}) {
                std::vector<uint32_t> passed;
                // The reference is a brute-force pass over every record number, skipping marked
                // records and comparing trimmed ID_.
                for (uint32_t r = 1; r <= t.recCount(); ++r) {
                    t.go(r);
                    if (!t.deleted() && t.getTrimmed("ID_") == id) {
                        passed.push_back(r);
                    }
                }
                EXPECT_EQ(t.recordsHolding("ID_", id), passed) << id;
            }
        }
    }
    test::TempDir dir;
    Workspace::create(dir / "n.dbf", {{"N_", FieldType::Numeric, 4, 0}});
    Workspace ws;
    // Holding records of a number field is refused.
    EXPECT_THROW(ws.open(dir / "n.dbf").holdRecordsOf("N_"), DbfError);
}

// Many keys (their table grows several times over), records of a key far apart, a key whose
// records all go and that comes again, and a pack that numbers the records anew.
TEST(DbfNavigation, RecordsHoldingKeepManyKeys) {
    constexpr uint32_t kKeys = 1500;
    const auto idOf = [](uint32_t k) { return "k" + std::to_string(k); };
    test::TempDir dir;
    const auto path = dir / "many.dbf";
    Workspace::create(path, {{"ID_", FieldType::Character, 6, 0}});
    Workspace ws;
    Table& t = ws.open(path);
    t.holdRecordsOf("ID_");
    EXPECT_TRUE(t.recordsHolding("ID_", idOf(1)).empty());  // taken now, from no record
    // Two passes of 1500 keys: key k lies in records k + 1 and 1500 + k + 1, far apart.
    std::vector<Record> rows;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t k = 0; k < kKeys; ++k) {
            Record r = t.blankRecord();
            r.set("ID_", idOf(k));
            rows.push_back(std::move(r));
        }
    }
    t.append(rows);
    const auto expect = [&](uint32_t k, std::vector<uint32_t> records) {
        EXPECT_EQ(t.recordsHolding("ID_", idOf(k)), records) << idOf(k);
    };
    for (uint32_t k = 0; k < kKeys; ++k) {
        expect(k, {k + 1, kKeys + k + 1});
    }
    // A prefix of stored keys matches nothing, nor does "k15000", longer than the 6-wide field.
    EXPECT_TRUE(t.recordsHolding("ID_", "k").empty());
    EXPECT_TRUE(t.recordsHolding("ID_", "k15000").empty());

    // k6's records 7 and 1507 take k8, which already holds 9 and 1509.
    for (const uint32_t r : {7u, kKeys + 7}) {  // every record of k6 becomes k8's
        t.go(r);
        t.set("ID_", idOf(8));
    }
    expect(6, {});
    expect(8, {7, 9, kKeys + 7, kKeys + 9});
    t.go(kKeys + 7);
    // Record 1507 goes back to k6, leaving k8 with 7, 9 and 1509.
    t.set("ID_", idOf(6));  // and one comes back
    expect(6, {kKeys + 7});
    expect(8, {7, 9, kKeys + 9});

    for (uint32_t r = 1; r <= kKeys; ++r) {  // the first half goes
        t.go(r);
        t.deleteRecord();
    }
    // Pack renumbers 1500 + k + 1 to k + 1: record 1507 (k6) becomes 7 and 1509 (k8) becomes 9,
    // where those keys began.
    t.pack();
    ASSERT_EQ(t.recCount(), kKeys);
    for (uint32_t k = 0; k < kKeys; ++k) {  // k6 and k8 as they began again
        expect(k, {k + 1});
    }
}

TEST(DbfWorkspace, AliasesSelectAndClose) {
    test::TempDir dir;
    Workspace::create(dir / "comp.dbf", {{"ID_", FieldType::Character, 11, 0}});
    Workspace::create(dir / "soft.dbf", {{"ID_", FieldType::Character, 11, 0}});
    Workspace ws;
    EXPECT_FALSE(ws.hasCurrent());
    EXPECT_THROW(ws.current(), DbfError);
    // Opened without an alias, the table takes its upper-cased file name; "sw" is kept as given.
    ws.open(dir / "comp.dbf");
    ws.open(dir / "soft.dbf", "sw");
    EXPECT_EQ(ws.aliases(), (std::vector<std::string>{"COMP", "sw"}));
    // The table opened last is current, and select matches an alias whatever its case.
    EXPECT_EQ(ws.current().alias(), "sw");
    EXPECT_EQ(ws.select("comp").alias(), "COMP");
    // An alias already in use is refused without raising the network flag.
    EXPECT_THROW(ws.open(dir / "soft.dbf", "COMP"), DbfError);
    EXPECT_FALSE(ws.networkError());
    // tryOpen returns null instead of throwing, and lastError names the file.
    EXPECT_EQ(ws.tryOpen(dir / "none.dbf"), nullptr);
    EXPECT_NE(ws.lastError().find("none.dbf"), std::string::npos);
    EXPECT_FALSE(ws.networkError());
    // Closing the current table leaves none selected while the other stays open.
    ws.close("COMP");
    EXPECT_FALSE(ws.hasCurrent());
    EXPECT_TRUE(ws.isOpen("SW"));
    EXPECT_THROW(ws.table("COMP"), DbfError);
    ws.closeAll();
    EXPECT_TRUE(ws.aliases().empty());
    // Closed tables are free again.
    EXPECT_EQ(ws.open(dir / "comp.dbf").alias(), "COMP");
}

TEST(DbfWorkspace, SharedReadOnlyTablesReadButNeverWrite) {
    test::TempDir dir;
    const auto path = dir / "ini.dbf";
    {
        Workspace ws;
        numbered(ws, path, 1);
    }
    const std::string before = readFile(path);
    Workspace a;
    Workspace b;
    // Both workspaces share the file read-only, so neither holds it exclusively.
    Table& t = a.open(path, "INI", Access::SharedReadOnly);
    b.open(path, "INI", Access::SharedReadOnly);
    EXPECT_TRUE(t.readOnly());
    EXPECT_EQ(t.getTrimmed("C_"), "r1");
    // True only when the write throws a DbfError whose message holds the file's path; a write that
    // goes through gives false.
    const auto names = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const DbfError& e) {
            return std::string(e.what()).find(path.string()) != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(names([&] { t.set("C_", "x"); }));
    EXPECT_TRUE(names([&] { t.appendBlank(); }));
    EXPECT_TRUE(names([&] { t.deleteRecord(); }));
    EXPECT_TRUE(names([&] { t.pack(); }));
    EXPECT_TRUE(names([&] { t.zap(); }));
    EXPECT_TRUE(names([&] { t.replaceAll("C_", "x"); }));
    // None of the refused writes touched the file.
    EXPECT_EQ(readFile(path), before);
    Workspace c;
    // An exclusive open is refused while shared readers hold the file, and the flag stays until
    // cleared.
    EXPECT_EQ(c.tryOpen(path), nullptr);  // exclusive while others read
    EXPECT_TRUE(c.networkError());
    c.clearNetworkError();
    EXPECT_FALSE(c.networkError());
}

TEST(DbfHeader, DateOfLastUpdateComesFromTheWorkspaceClock) {
    test::TempDir dir;
    const auto path = dir / "comp.dbf";
    // The creation date is given explicitly: byte 1 is 2031 - 1900 = 131.
    Workspace::create(path, {{"ID_", FieldType::Character, 4, 0}}, Date{2031, 2, 3});
    std::string b = readFile(path);
    EXPECT_EQ(byteAt(b, 1), 131u);
    EXPECT_EQ(byteAt(b, 2), 2u);
    EXPECT_EQ(byteAt(b, 3), 3u);
    Date today{2030, 11, 25};
    // The clock reads today by reference, so later changes to today reach every stamp written
    // after them.
    Workspace ws([&today] { return today; });
    EXPECT_EQ(ws.today(), today);
    Table& t = ws.open(path);
    t.appendBlank();
    b = readFile(path);
    // Appending stamps the workspace's date, 2030 - 1900 = 130, over the creation date.
    EXPECT_EQ(byteAt(b, 1), 130u);
    EXPECT_EQ(byteAt(b, 2), 11u);
    EXPECT_EQ(byteAt(b, 3), 25u);
    today = Date{2030, 12, 1};
    t.set("ID_", "0001");
    b = readFile(path);
    EXPECT_EQ(byteAt(b, 2), 12u);
    EXPECT_EQ(byteAt(b, 3), 1u);
    today = Date{2032, 1, 9};
    // total with no summed fields still writes a new file, stamped 2032 - 1900 = 132 on day 9.
    t.total(dir / "tot.dbf", [](const Table& r) { return r.getString("ID_"); }, {});
    b = readFile(dir / "tot.dbf");
    EXPECT_EQ(byteAt(b, 1), 132u);
    EXPECT_EQ(byteAt(b, 3), 9u);
}

TEST(DbfNavigation, RecordPointerGuardPutsThePointerBack) {
    test::TempDir dir;
    Workspace ws;
    Table& t = numbered(ws, dir / "n.dbf", 4);
    t.go(3);
    try {
        // The guard restores the pointer also when the scope is left by an exception.
        const RecordPointerGuard keep(t);
        t.goTop();
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(t.recno(), 3u);
    // At eof the record number here is recCount() + 1 = 5.
    t.go(t.recCount() + 1);
    {
        // Restored, the pointer is at eof again, now past the newly appended record.
        const RecordPointerGuard keep(t);
        t.appendBlank();  // the old eof number is now a record
    }
    EXPECT_TRUE(t.eof());
}

TEST(DbfNavigation, ScanRecordsIgnoresFilterAndOrderButNotTheDeletedSwitch) {
    test::TempDir dir;
    Workspace ws;
    Table& t = numbered(ws, dir / "n.dbf", 5);
    t.go(2);
    t.deleteRecord();
    // Filter and order are set so the pass can show it ignores both: 1, 3, 4, 5 is physical order
    // with hidden 2 left out.
    t.setFilter([](const Table& r) { return r.getNumber("N_") > 3; });
    t.setOrder("down", [](const Table& r) { return Key{-r.getNumber("N_")}; });
    const auto pass = [&t](const Predicate& pred) {
        std::vector<uint32_t> seen;
        t.scanRecords(
            [&seen](Table& r) {
                seen.push_back(r.recno());
                if (r.recno() == 1) {
                    r.appendBlank();  // not visited: the pass covers the records at its start
                }
            },
            pred);
        EXPECT_TRUE(t.eof());
        return seen;
    };
    // Record 6, appended while visiting 1, is not visited.
    EXPECT_EQ(pass({}), (std::vector<uint32_t>{1, 3, 4, 5}));
    ws.setHideDeleted(false);
    // Shown, 2 is visited; N_ < 4 keeps 1, 2, 3 and the blank record 6, read as 0, while record 7,
    // appended during this pass, lies beyond its range.
    EXPECT_EQ(pass([](const Table& r) { return r.getNumber("N_") < 4; }),
              (std::vector<uint32_t>{1, 2, 3, 6}));
}
