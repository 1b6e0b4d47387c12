// Pack of a table larger than the part it is read in: the file afterwards is the header and
// the kept records, byte for byte, and nothing more.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::dbf {
namespace {

unsigned u16(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s.at(i)) | static_cast<unsigned char>(s.at(i + 1)) << 8;
}

struct Case {
    const char* what;
    Structure shape;
    int records;
    bool (*deleted)(uint32_t r);
};

TEST(DbfPack, TableOfSeveralMegabytesKeepsExactlyItsKeptRecords) {
    Structure wide;
    // Records of about 1 kB: a slip that keeps the streamed part fails without filling the disk.
    for (const char* name : {"A_", "B_", "C_", "D_"}) {
        wide.push_back({name, FieldType::Character, 250, 0});
    }
    wide.push_back({"N_", FieldType::Numeric, 8, 0});
    const Case cases[] = {
        // About 2.3 MB, of which about 1.9 MB kept: a whole part and a piece. Deletions spread
        // over the whole file, and a run of them.
        {"wide records", wide, 2300,
         [](uint32_t r) { return r % 7 == 3 || (r >= 1000 && r <= 1100); }},
        // Every other one of short records: a part holds far more runs of kept records than
        // one write call takes.
        {"short records, every other one deleted",
         {{"A_", FieldType::Character, 1, 0}, {"N_", FieldType::Numeric, 6, 0}},
         300000,
         [](uint32_t r) { return r % 2 == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto path = dir / "big.dbf";
        const Date day{2024, 2, 14};
        Workspace::create(path, c.shape, day);
        Workspace ws([day] { return day; });
        Table& t = ws.open(path);
        std::vector<Record> records;
        records.reserve(static_cast<size_t>(c.records));
        for (int i = 1; i <= c.records; ++i) {
            Record r = t.blankRecord();
            r.set("A_", std::string(1, static_cast<char>('a' + i % 26)));
            if (c.shape.size() > 2) {
                r.set("D_", std::string(static_cast<size_t>(i % 250), 'x'));
            }
            r.set("N_", static_cast<double>(i));
            records.push_back(std::move(r));
        }
        t.append(records);
        for (uint32_t r = 1; r <= static_cast<uint32_t>(c.records); ++r) {
            if (c.deleted(r)) {
                t.go(r);
                t.deleteRecord();
            }
        }
        t.commit();
        const std::string before = test::readFile(path);
        const size_t header = u16(before, 8);
        const size_t length = u16(before, 10);
        ASSERT_EQ(before.size(), header + static_cast<size_t>(c.records) * length + 1);
        std::string kept;
        uint32_t keptCount = 0;
        for (size_t r = 0; r < static_cast<size_t>(c.records); ++r) {
            const std::string rec = before.substr(header + r * length, length);
            if (rec[0] != '*') {
                kept += rec;
                ++keptCount;
            }
        }

        t.pack();
        EXPECT_EQ(t.recCount(), keptCount);
        const std::string after = test::readFile(path);
        ASSERT_EQ(after.size(), header + kept.size() + 1);
        // The header differs only in its record count.
        std::string expectedHeader = before.substr(0, header);
        for (int i = 0; i < 4; ++i) {
            expectedHeader[4 + static_cast<size_t>(i)] = static_cast<char>(keptCount >> (8 * i));
        }
        EXPECT_EQ(after.substr(0, header), expectedHeader);
        EXPECT_TRUE(after.compare(header, kept.size(), kept) == 0) << "kept records differ";
        EXPECT_EQ(after.back(), '\x1A');
    }
}

}  // namespace
}  // namespace kvq::dbf
