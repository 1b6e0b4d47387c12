// Records grouped by text in the order the texts are first met, kept in memory or merged from
// scratch files: the same groups, firsts, records and counts whatever the room.
#include "reports/FirstMetGroups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace kvq::reports {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
using Keep = FirstMetGroups::Keep;

struct Record {
    uint32_t recno;
    std::string text;
};

// Rising record numbers with gaps; texts repeated next to each other and far apart, empty,
// apart by case only or as a start of another, and one text in most records.
std::vector<Record> sampleRecords() {
    const std::vector<std::string> texts = {"Office",  "office", "Off",      "",
                                            "Браузер", "Editor", "Office 2", "x"};
    std::vector<Record> records;
    uint32_t recno = 1;
    for (uint32_t i = 0; i < 400; ++i) {
        recno += 1 + (i % 7 == 0 ? 3 : 0);
        std::string text = i % 3 == 0 ? "Common" : texts[(i * i + i / 5) % texts.size()];
        if (i % 11 == 0) {
            text = "Once " + std::to_string(i);
        }
        records.push_back({recno, text});
    }
    return records;
}

// With Keep::Records each group's records after its first; with Keep::CountsOnly its count.
Pairs expectedPairs(const std::vector<Record>& records, Keep keep) {
    std::map<std::string, size_t> groupOf;
    std::vector<std::vector<uint32_t>> groups;
    for (const Record& r : records) {
        const auto [it, added] = groupOf.try_emplace(r.text, groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[it->second].push_back(r.recno);
    }
    Pairs out;
    for (const auto& g : groups) {
        if (keep == Keep::CountsOnly) {
            out.emplace_back(g.front(), static_cast<uint32_t>(g.size()));
            continue;
        }
        for (const uint32_t r : g) {
            out.emplace_back(g.front(), r);
        }
    }
    return out;
}

TEST(FirstMetGroups, SameGroupsInMemoryAndMergedFromScratchFiles) {
    const std::vector<Record> records = sampleRecords();
    // All in the room; parts of a few texts (and runs of a few pairs); a part a record.
    for (const size_t room : {size_t{1} << 20, size_t{300}, size_t{1}}) {
        for (const Keep keep : {Keep::Records, Keep::CountsOnly}) {
            SCOPED_TRACE(std::to_string(room) + (keep == Keep::Records ? " records" : " counts"));
            test::TempDir dir;
            {
                FirstMetGroups groups(dir.path(), keep, room);
                for (const Record& r : records) {
                    ASSERT_TRUE(groups.add(r.text, r.recno));
                }
                ASSERT_TRUE(groups.sort());
                // Two readers side by side, one some way ahead, as a page reads them.
                FirstMetGroups::Reader ahead = groups.read();
                FirstMetGroups::Reader reader = groups.read();
                Pairs read;
                Pairs readAhead;
                uint32_t first = 0;
                uint32_t value = 0;
                for (int i = 0; i < 5 && ahead.next(first, value); ++i) {
                    readAhead.emplace_back(first, value);
                }
                while (reader.next(first, value)) {
                    read.emplace_back(first, value);
                    if (ahead.next(first, value)) {
                        readAhead.emplace_back(first, value);
                    }
                }
                EXPECT_FALSE(groups.failed());
                EXPECT_EQ(read, expectedPairs(records, keep));
                EXPECT_EQ(readAhead, read);
            }
            EXPECT_TRUE(fs::is_empty(dir.path()));
        }
    }
}

TEST(FirstMetGroups, NothingAddedReadsNothing) {
    test::TempDir dir;
    for (const size_t room : {size_t{1} << 20, size_t{1}}) {
        FirstMetGroups groups(dir.path(), Keep::Records, room);
        ASSERT_TRUE(groups.sort());
        uint32_t first = 0;
        uint32_t value = 0;
        EXPECT_FALSE(groups.read().next(first, value));
    }
}

// A folder where no scratch file can be made: fine while all fits the room, a failure once a
// part must go out, and nothing more is taken.
TEST(FirstMetGroups, ScratchFileThatCannotBeMadeFails) {
    test::TempDir dir;
    const fs::path missing = dir / "missing";
    FirstMetGroups fits(missing, Keep::Records, 1u << 20);
    EXPECT_TRUE(fits.add("a", 1));
    EXPECT_TRUE(fits.sort());

    FirstMetGroups spills(missing, Keep::CountsOnly, 64);
    bool taken = true;
    for (uint32_t i = 1; i < 10 && taken; ++i) {
        taken = spills.add("text " + std::to_string(i), i);
    }
    EXPECT_FALSE(taken);
    EXPECT_TRUE(spills.failed());
    EXPECT_FALSE(spills.add("more", 20));
    EXPECT_FALSE(spills.sort());
}

}  // namespace
}  // namespace kvq::reports
