// The table engine ended at its fault points: a child process runs a write and ends at the point;
// the table must then open, be a sound dBase III file and hold the old or the new content.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "faults/support/ChildRun.h"
#include "faults/support/DbaseBytes.h"
#include "platform/dbf/Workspace.h"
#include "platform/fault/FaultPoint.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using kvq::test::dbaseFault;
using kvq::test::endsAtPoint;
using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq;
using namespace kvq::dbf;
namespace fs = std::filesystem;

namespace {

// Every record, deleted ones with a leading '*'.
using Content = std::vector<std::string>;

Content contentOf(const fs::path& p) {
    Workspace ws;
    Table& t = ws.open(p);
    Content c;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.go(r);
        c.push_back((t.deleted() ? "*" : "") + t.getTrimmed("C_"));
    }
    return c;
}

const Structure kShape = {{"C_", FieldType::Character, 250, 0}, {"N_", FieldType::Numeric, 5, 0}};

// A table of n records "r1".."rn", every third one deleted when asked.
Content makeTable(const fs::path& p, int n, bool deleteThirds) {
    Workspace::create(p, kShape);
    Workspace ws;
    Table& t = ws.open(p);
    for (int i = 1; i <= n; ++i) {
        t.appendBlank();
        t.set("C_", "r" + std::to_string(i));
        t.set("N_", static_cast<double>(i));
        if (deleteThirds && i % 3 == 0) {
            t.deleteRecord();
        }
    }
    ws.closeAll();
    return contentOf(p);
}

Content withAppended(Content c, const std::vector<std::string>& more) {
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

Content packed(const Content& c) {
    Content out;
    for (const std::string& s : c) {
        if (s.empty() || s[0] != '*') {
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

TEST(DbfKillPoints, EveryPointLeavesASoundTableWithTheOldOrTheNewContent) {
    struct Case {
        const char* what;
        fault::Point point;
        int passes;
        int records;        // of the table before
        bool deleteThirds;  // of the table before
        // What the child does on the table; the old and new content from the content before.
        std::function<void(Table&, const fs::path& folder)> work;
        std::function<Content(const Content&)> old;
        std::function<Content(const Content&)> fresh;
        // Cuts the file by this many bytes after the end, as a write stopped by the system
        // part way would leave it.
        size_t cut = 0;
    };
    const auto same = [](const Content& c) { return c; };
    const auto appendThree = [](Table& t, const fs::path&) {
        for (const char* v : {"a1", "a2", "a3"}) {
            t.appendBlank();
            t.set("C_", v);
        }
    };
    const auto appendFromOther = [](Table& t, const fs::path& folder) {
        t.appendFrom(folder / "other.dbf");
    };
    const std::vector<Case> cases = {
        {"append: records written, count not", fault::Point::TableRecordsBeforeCount, 0, 3, false,
         appendThree, same, [](const Content& c) { return withAppended(c, {""}); }},
        {"append: part of the record written", fault::Point::TableRecordsBeforeCount, 0, 3, false,
         appendThree, same, [](const Content& c) { return withAppended(c, {""}); }, 100},
        {"third of three appends", fault::Point::TableRecordsBeforeCount, 2, 3, false, appendThree,
         [](const Content& c) {
             return withAppended(c, {"a1", "a2"});
         },
         [](const Content& c) {
             return withAppended(c, {"a1", "a2", ""});
         }},
        {"append from another table", fault::Point::TableRecordsBeforeCount, 0, 3, false,
         appendFromOther, same,
         [](const Content& c) {
             return withAppended(c, {"o1", "o2", "o3", "o4"});
         }},
        {"pack: part of the kept records streamed", fault::Point::PackMidStream, 0, 9000, true,
         [](Table& t, const fs::path&) { t.pack(); }, same, packed},
        {"pack: new file written, not renamed", fault::Point::ReplaceBeforeRename, 0, 6000, true,
         [](Table& t, const fs::path&) { t.pack(); }, same, packed},
        {"zap: new file written, not renamed", fault::Point::ReplaceBeforeRename, 0, 30, false,
         [](Table& t, const fs::path&) { t.zap(); }, same,
         [](const Content&) { return Content{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path p = dir / "t.dbf";
        const Content before = makeTable(p, c.records, c.deleteThirds);
        Workspace::create(dir / "other.dbf", kShape);
        {
            Workspace ws;
            Table& o = ws.open(dir / "other.dbf");
            for (const char* v : {"o1", "o2", "o3", "o4"}) {
                o.appendBlank();
                o.set("C_", v);
            }
        }
        ASSERT_TRUE(endsAtPoint(c.point, c.passes, [&] {
            Workspace ws;
            c.work(ws.open(p), dir.path());
        }));
        if (c.cut > 0) {
            const std::string b = readFile(p);
            const size_t end =
                32 + 2 * 32 + 1 + static_cast<size_t>(test::littleEndian(b, 4, 4)) * 256;
            writeFile(p, b.substr(0, end + c.cut));
        }

        const Content after = contentOf(p);  // the exclusive opening repairs
        const std::string bytes = readFile(p);
        EXPECT_EQ(dbaseFault(bytes), "");
        EXPECT_TRUE(after == c.old(before) || after == c.fresh(before))
            << after.size() << " records, the first " << (after.empty() ? "" : after.front());
        // And it goes on as a table.
        {
            Workspace ws;
            Table& t = ws.open(p);
            t.appendBlank();
            t.set("C_", "later");
        }
        EXPECT_EQ(dbaseFault(readFile(p)), "");
        EXPECT_EQ(contentOf(p).back(), "later");
    }
}

// The repair itself: only an exclusive opening cuts, and whole records a count written too low
// leaves behind are neither thrown away nor written over: the table is damaged.
TEST(DbfKillPoints, OnlyWhatAnAppendCutShortLeavesIsCutOff) {
    test::TempDir dir;
    const fs::path p = dir / "t.dbf";
    makeTable(p, 3, false);
    const std::string good = readFile(p);
    const size_t end = good.size() - 1;

    writeFile(p, good.substr(0, end) + std::string(" partial"));
    {
        Workspace ws;
        Table& t = ws.open(p, "T", Access::SharedReadOnly);
        EXPECT_EQ(t.recCount(), 3u);
    }
    EXPECT_EQ(readFile(p), good.substr(0, end) + " partial");  // a reader changes nothing
    EXPECT_EQ(contentOf(p), (Content{"r1", "r2", "r3"}));
    EXPECT_EQ(readFile(p), good);

    // Bytes after the count that are not whole records are what an append cut short leaves,
    // also when they end in the end byte: a second end byte, a short tail.
    for (const std::string& spoilt : {good + '\x1A', good.substr(0, end) + "short\x1A"}) {
        writeFile(p, spoilt);
        EXPECT_EQ(contentOf(p), (Content{"r1", "r2", "r3"}));
        EXPECT_EQ(readFile(p), good);
    }

    std::string lowCount = good;
    lowCount[4] = 2;
    writeFile(p, lowCount);
    EXPECT_EQ(contentOf(p), (Content{"r1", "r2"}));
    EXPECT_EQ(readFile(p), lowCount);
    {
        Workspace ws;
        Table& t = ws.open(p);
        EXPECT_EQ(t.damage(), Damage::RecordsAfterCount);
        EXPECT_THROW(t.appendBlank(), DbfError);
    }
    EXPECT_EQ(readFile(p), lowCount);
}

// An append on a nearly full disk, with no room ahead to be had, takes only what it needs and
// a byte more: ended before the count, it leaves the shape of an append cut short, which the
// next opening cuts off, not that of a count written too low.
TEST(DbfKillPoints, AnAppendWithoutRoomAheadLeavesWhatTheNextOpeningRepairs) {
    test::TempDir dir;
    const fs::path p = dir / "t.dbf";
    const Content before = makeTable(p, 3, false);
    const std::string bytes = readFile(p);
    ASSERT_TRUE(endsAtPoint(fault::Point::TableRecordsBeforeCount, 0, [&] {
        // The file may grow by a few records only, as the disk's last free blocks allow.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit room{bytes.size() + 4 * 256, bytes.size() + 4 * 256};
        ::setrlimit(RLIMIT_FSIZE, &room);
        Workspace ws;
        ws.open(p).appendBlank();
    }));
    EXPECT_EQ(contentOf(p), before);
    EXPECT_EQ(readFile(p), bytes);
    Workspace ws;
    Table& t = ws.open(p);
    EXPECT_FALSE(t.damaged());
    t.appendBlank();
    t.set("C_", "later");
}
