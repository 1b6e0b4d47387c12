// A table's file cut short by another process while the table is open: every read or write
// through the engine that reaches what is gone is an error of the engine (never a SIGBUS that
// ends the process), the table stays refused, and nothing the engine does fills the file up
// again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/text/Cp1251.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::dbf;
namespace fs = std::filesystem;

namespace {

// 3,000 records of 71 bytes: some 52 pages of 4 KB.
constexpr uint32_t kRecords = 3000;
constexpr uint64_t kHeader = 32 + 2 * 32 + 1;
constexpr uint64_t kRecordLength = 1 + 60 + 10;

fs::path makeTable(const test::TempDir& dir) {
    const fs::path p = dir / "soft.dbf";
    Workspace::create(p, {{"NAME", FieldType::Character, 60, 0}, {"N", FieldType::Numeric, 10, 0}});
    Workspace ws;
    Table& t = ws.open(p);
    std::vector<Record> rows;
    for (uint32_t i = 1; i <= kRecords; ++i) {
        Record r = t.blankRecord();
        r.set("NAME", "program " + std::to_string(i));
        r.set("N", static_cast<double>(kRecords - i));
        rows.push_back(std::move(r));
    }
    t.append(rows);
    return p;
}

// Another process cuts the file to size bytes.
void cutByAnotherProcess(const fs::path& p, uint64_t size) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(::truncate(p.c_str(), static_cast<off_t>(size)) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

uint64_t pageSize() {
    return static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(DbfCutUnderneath, EveryReadOrWriteOfWhatIsGoneIsAnErrorAndTheFileStaysAsCut) {
    struct Case {
        const char* what;
        Access access;
        uint64_t cutTo;                      // 0: to the header
        std::function<void(Table&)> before;  // while the file is whole
        std::function<void(Table&)> action;
    };
    const auto last = [](Table& t) { t.go(kRecords); };
    // The first page is left: what lies on it past the cut reads as zeros, without a fault.
    const uint64_t onePage = pageSize();
    const std::vector<Case> cases = {
        {"a field of the last record",
         Access::Exclusive,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.getString("NAME");
         }},
        {"a field read shared",
         Access::SharedReadOnly,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.get("N");
         }},
        {"the deletion mark",
         Access::Exclusive,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.deleted();
         }},
        {"the copy of a record",
         Access::Exclusive,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.currentRecord();
         }},
        {"the last visible record", Access::SharedReadOnly, 0, {}, [](Table& t) { t.goBottom(); }},
        {"the count", Access::SharedReadOnly, 0, {}, [](Table& t) { t.count(); }},
        {"a search",
         Access::Exclusive,
         0,
         {},
         [](Table& t) { t.locate([](const Table&) { return false; }); }},
        {"a pass over the records",
         Access::Exclusive,
         0,
         {},
         [](Table& t) { t.scanRecords([](Table&) {}); }},
        {"an order on a field",
         Access::SharedReadOnly,
         0,
         {},
         [](Table& t) { t.setFieldOrder("BYN", 1); }},
        {"a field written",
         Access::Exclusive,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.set("NAME", std::string("changed"));
         }},
        {"a record marked",
         Access::Exclusive,
         0,
         {},
         [&](Table& t) {
             last(t);
             t.deleteRecord();
         }},
        {"an append", Access::Exclusive, 0, {}, [](Table& t) { t.appendBlank(); }},
        {"a pack", Access::Exclusive, 0,
         [](Table& t) {
             t.go(2);
             t.deleteRecord();
             t.flush();
         },
         [](Table& t) { t.pack(); }},
        {"a write on the page left, then the flush",
         Access::Exclusive,
         onePage,
         {},
         [](Table& t) {
             t.go(1);
             t.set("NAME", std::string("changed"));
             t.flush();
         }},
        {"the commit after appends took room ahead", Access::Exclusive, onePage,
         [](Table& t) { t.appendBlank(); }, [](Table& t) { t.commit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path p = makeTable(dir);
        const uint64_t cut = c.cutTo == 0 ? kHeader : c.cutTo;
        {
            Workspace ws;
            Table& t = ws.open(p, "SOFT", c.access);
            t.go(kRecords);
            ASSERT_EQ(t.getTrimmed("NAME"), "program 3000");
            if (c.before) {
                c.before(t);
            }
            cutByAnotherProcess(p, cut);
            try {
                c.action(t);
                ADD_FAILURE() << "no error";
            } catch (const TableLostError& e) {
                EXPECT_EQ(e.file(), p.string());
            }
            // Refused from then on, whatever is asked of it.
            t.go(1);
            EXPECT_THROW(t.getString("NAME"), TableLostError);
            if (c.access == Access::Exclusive) {
                EXPECT_THROW(t.appendBlank(), TableLostError);
            }
            EXPECT_THROW(ws.commit(), TableLostError);
        }
        EXPECT_EQ(fs::file_size(p), cut);
    }
}

TEST(DbfCutUnderneath, AFileLeftWholeIsReadAndWrittenAsBefore) {
    test::TempDir dir;
    const fs::path p = makeTable(dir);
    const fs::path other = dir / "other.dbf";
    fs::copy_file(p, other);
    Workspace ws;
    Table& t = ws.open(p, "SOFT");
    Table& u = ws.open(other, "OTHER");
    cutByAnotherProcess(other, kHeader);
    // The fault in one table's pages leaves the other alone.
    u.go(kRecords);
    EXPECT_THROW(u.getString("NAME"), TableLostError);
    t.go(kRecords);
    EXPECT_EQ(t.getTrimmed("NAME"), "program 3000");
    t.set("NAME", std::string("changed"));
    t.appendBlank();
    EXPECT_NO_THROW(t.commit());
    EXPECT_EQ(t.count(), kRecords + 1);
    EXPECT_EQ(fs::file_size(p), kHeader + (kRecords + 1) * kRecordLength + 1);
}

// A file that ends right after its last record, without the end byte, is whole: passed over,
// read and written as any other, not taken for one cut short.
TEST(DbfCutUnderneath, AFileEndingRightAfterItsLastRecordIsWhole) {
    test::TempDir dir;
    const fs::path p = makeTable(dir);
    fs::resize_file(p, kHeader + kRecords * kRecordLength);
    {
        Workspace ws;
        Table& t = ws.open(p, "SOFT", Access::SharedReadOnly);
        EXPECT_EQ(t.visibleRecords().size(), kRecords);  // read through the descriptor
        t.go(kRecords);
        EXPECT_EQ(t.getTrimmed("NAME"), "program 3000");
    }
    {
        Workspace ws;
        Table& t = ws.open(p, "SOFT");
        t.go(kRecords);
        t.set("NAME", std::string("changed"));
        EXPECT_NO_THROW(t.commit());
        EXPECT_EQ(t.visibleRecords().size(), kRecords);
    }
    Workspace ws;
    Table& t = ws.open(p, "SOFT", Access::SharedReadOnly);
    t.go(kRecords);
    EXPECT_EQ(t.getTrimmed("NAME"), "changed");
}

// SIGBUS outside every table's pages goes to the handler that was there before, as it did
// without the tables: the error log's entry, and the end by the signal.
TEST(DbfCutUnderneathDeathTest, AFaultElsewhereStillReachesTheErrorLog) {
    const auto logText = [](const fs::path& log) {
        std::ifstream in(log, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return text::fromCp1251(s.str());
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> fault;
    };
    const std::vector<Case> cases = {
        {"a signal sent", [](const fs::path&) { std::raise(SIGBUS); }},
        {"a page of a mapping of its own gone",
         [](const fs::path& dir) {
             const fs::path p = dir / "mapped";
             std::ofstream(p) << std::string(3 * pageSize(), 'x');
             const int fd = ::open(p.c_str(), O_RDWR);
             auto* bytes = static_cast<volatile char*>(
                 ::mmap(nullptr, 3 * pageSize(), PROT_READ, MAP_SHARED, fd, 0));
             if (::ftruncate(fd, 0) == 0) {
                 static_cast<void>(bytes[2 * pageSize()]);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path table = makeTable(dir);
        const fs::path log = dir / "ErrorLog.htm";
        EXPECT_EXIT(
            {
                errors::ErrorHandler h({log, "Kestrova-VQ 2.7", 3});
                Workspace ws;
                ws.open(table, "SOFT");
                c.fault(dir.path());
            },
            testing::KilledBySignal(SIGBUS), "");
        EXPECT_NE(logText(log).find("SIGBUS"), std::string::npos);
    }
}
