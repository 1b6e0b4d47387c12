// Damaged files, and tables held by another process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq;
using namespace kvq::dbf;

namespace {

// Counts the entries in dir; a count of one after a case means the engine left no side file and
// created nothing beside the table it was given.
size_t filesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                             std::filesystem::directory_iterator()));
}

// Three records of C5, N4, D, L: header 32 + 4 * 32 + 1 = 161 bytes, records 19 bytes.
std::string goodTable(const test::TempDir& dir) {
    // The table is built through the engine, read back as bytes and deleted, so each case can
    // write its own damaged copy into an otherwise empty folder.
    const auto p = dir / "good.dbf";
    Workspace::create(p, {{"NAME", FieldType::Character, 5, 0},
                          {"N", FieldType::Numeric, 4, 0},
                          {"D", FieldType::Date, 8, 0},
                          {"L", FieldType::Logical, 1, 0}});
    {
        // The inner block ends the workspace before readFile, so the bytes taken are the file as
        // it stands once that workspace has gone.
        Workspace ws;
        Table& t = ws.open(p);
        for (int i = 1; i <= 3; ++i) {
            t.appendBlank();
            t.set("NAME", "r" + std::to_string(i));
            t.set("N", static_cast<double>(i));
            // Records are dated the first, second and third of January, which the readable cases
            // check record by record.
            t.set("D", Date{2024, 1, i});
            t.set("L", i % 2 == 1);
        }
    }
    std::string bytes = readFile(p);
    std::filesystem::remove(p);
    return bytes;
}

// 161 is 32 for the file header, 4 × 32 for the field descriptors and 1 for the closing 0x0D; 19
// is one deletion byte plus the widths 5 + 4 + 8 + 1.
constexpr size_t kHeader = 161;
constexpr size_t kRecord = 19;

// Writes v little-endian into four bytes: put32(b, 4, 5) leaves 05 00 00 00 at offsets 4 to 7,
// where the cases below set the record count.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    }
}

// A child process that runs body, signals the parent, and waits until the parent lets it end.
class Child {
  public:
    // Two pipes: up carries one byte from the child ('y' if body returned, 'n' if it threw), and
    // down is never written; the child blocks reading it until the parent closes its end. The
    // constructor waits for that byte, so whatever body opened or locked is in place before any
    // check runs.
    explicit Child(const std::function<void()>& body) {
        int up[2];
        int down[2];
        if (pipe(up) != 0 || pipe(down) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            char ok = 'y';
            try {
                body();
            } catch (...) {
                ok = 'n';
            }
            (void)!write(up[1], &ok, 1);
            char c;
            (void)!read(down[0], &c, 1);
            // _exit ends the child without exit handlers or static destructors, so the static
            // workspaces the bodies keep are never closed in the child.
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        toChild_ = down[1];
        char ok = 'n';
        // If the child dies before writing, read returns 0 and ready_ stays false.
        ready_ = read(up[0], &ok, 1) == 1 && ok == 'y';
        close(up[0]);
    }
    ~Child() { finish(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool ready() const { return ready_; }
    // Closing the write end makes the child's read return end of file, so it exits; the wait then
    // reaps it, and pid_ = -1 makes a second call, as from the destructor, do nothing.
    void finish() {
        if (pid_ > 0) {
            close(toChild_);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool ready_ = false;
};

}  // namespace

// Each case either is refused, with the path in the error and no network error, or opens as
// damaged and read-only, showing exactly its whole records in order. In both cases the file must
// come out byte for byte as written.
TEST(DbfDamage, DamagedFilesGiveClearErrorsOrReadWhatIsWhole) {
    test::TempDir dir;
    const std::string good = goodTable(dir);
    ASSERT_EQ(good.size(), kHeader + 3 * kRecord + 1);

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int readable;  // -1: refused with an error
    };
    // Offsets used: 0 version, 4 to 7 record count, 8 to 9 header length, 10 record length,
    // descriptors every 32 bytes from 32, with the type at +11 and the width at +16. Cut by 6, the
    // file has 213 bytes: 52 past the header, so 2 whole records of 19 and part of a third.
    const std::vector<Case> cases = {
        {"empty file", [](std::string& b) { b.clear(); }, -1},
        {"short header", [](std::string& b) { b.resize(20); }, -1},
        {"descriptors cut", [](std::string& b) { b.resize(100); }, -1},
        {"not dBase", [](std::string& b) { b[0] = 0x30; }, -1},
        {"header length past end", [](std::string& b) { b[8] = '\xFF', b[9] = '\x7F'; }, -1},
        {"header length too small", [](std::string& b) { b[8] = 40, b[9] = 0; }, -1},
        {"header length off the descriptors",
         [](std::string& b) { b[8] = static_cast<char>(kHeader - 5); }, -1},
        {"record length too long", [](std::string& b) { b[10] = kRecord + 1; }, -1},
        {"record length too short", [](std::string& b) { b[10] = kRecord - 1; }, -1},
        {"no 0x0D", [](std::string& b) { b[kHeader - 1] = ' '; }, -1},
        {"memo field", [](std::string& b) { b[32 + 11] = 'M'; }, -1},
        {"unknown type", [](std::string& b) { b[32 + 32 + 11] = 'X'; }, -1},
        {"date of width 9", [](std::string& b) { b[32 + 64 + 16] = 9; }, -1},
        {"numeric of width 0", [](std::string& b) { b[32 + 32 + 16] = 0; }, -1},
        {"empty field name", [](std::string& b) { b[32] = '\0'; }, -1},
        {"field name without end", [](std::string& b) { b.replace(32, 11, "ABCDEFGHIJK"); }, -1},
        {"twice the same name",
         [](std::string& b) { b.replace(32 + 32, 5, std::string("NAME\0", 5)); }, -1},
        {"count past the end", [](std::string& b) { put32(b, 4, 5); }, 3},
        {"count far past the end", [](std::string& b) { put32(b, 4, 0xFFFFFFFF); }, 3},
        // Whole records closed by the end byte after the count: neither cut nor written over.
        {"count too low", [](std::string& b) { put32(b, 4, 1); }, 1},
        {"count zero", [](std::string& b) { put32(b, 4, 0); }, 0},
        {"truncated last record", [](std::string& b) { b.resize(b.size() - 6); }, 2},
        {"only the header", [](std::string& b) { b.resize(kHeader); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy of the sound bytes.
        std::string bytes = good;
        c.damage(bytes);
        const auto path = dir / "t.dbf";
        writeFile(path, bytes);
        Workspace ws;
        Table* t = ws.tryOpen(path);
        if (c.readable < 0) {
            EXPECT_EQ(t, nullptr);
            EXPECT_NE(ws.lastError().find(path.string()), std::string::npos) << ws.lastError();
            EXPECT_FALSE(ws.networkError());
        } else {
            ASSERT_NE(t, nullptr) << ws.lastError();
            EXPECT_TRUE(t->damaged());
            EXPECT_TRUE(t->readOnly());
            EXPECT_EQ(t->recCount(), static_cast<uint32_t>(c.readable));
            int n = 0;
            for (t->goTop(); !t->eof(); t->skip()) {
                ++n;
                EXPECT_EQ(t->getTrimmed("NAME"), "r" + std::to_string(n));
                EXPECT_EQ(t->getDate("D"), (Date{2024, 1, n}));
            }
            EXPECT_EQ(n, c.readable);
            t->goTop();
            // Every kind of write is tried on the damaged table; each must throw a DbfError naming
            // the file.
            const std::vector<std::function<void()>> writes = {
                [&] { t->set("NAME", "x"); },
                [&] { t->appendBlank(); },
                [&] { t->deleteRecord(); },
                [&] { t->pack(); },
                [&] { t->zap(); },
                [&] { t->replaceAll("N", 1.0); },
                [&] { t->appendFrom(dir / "other.dbf"); }};
            for (const auto& w : writes) {
                try {
                    w();
                    // A write that throws nothing is accepted only while the table has no records.
                    if (t->recCount() > 0) {
                        ADD_FAILURE() << "a write on a damaged table went through";
                    }
                } catch (const DbfError& e) {
                    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
                }
            }
        }
        ws.closeAll();
        EXPECT_EQ(readFile(path), bytes);
        // other.dbf is never made, so one entry means only t.dbf is there.
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
}

// A table that lost its end byte (or has another byte in its place) reads whole; an exclusive
// opening writes the end byte back, a reader changes nothing.
TEST(DbfDamage, AnExclusiveOpeningWritesBackALostEndByte) {
    test::TempDir dir;
    const std::string good = goodTable(dir);
    const auto path = dir / "t.dbf";
    // The sound form of an empty table: header, record count set to 0 and the end byte 0x1A.
    std::string empty = good.substr(0, kHeader) + '\x1A';
    put32(empty, 4, 0);
    struct Case {
        const char* what;
        std::string sound;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"no end byte", good, good.substr(0, good.size() - 1)},
        {"a blank in its place", good, good.substr(0, good.size() - 1) + ' '},
        {"a zero in its place", good, good.substr(0, good.size() - 1) + '\0'},
        {"an empty table without it", empty, empty.substr(0, kHeader)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the copies of good hold records; the empty table has none.
        const uint32_t records = c.sound == good ? 3u : 0u;
        writeFile(path, c.bytes);
        {
            Workspace ws;
            Table& t = ws.open(path, "T", Access::SharedReadOnly);
            EXPECT_FALSE(t.damaged());
            EXPECT_EQ(t.recCount(), records);
        }
        // A shared read-only opening leaves the file exactly as it found it.
        EXPECT_EQ(readFile(path), c.bytes);
        {
            Workspace ws;
            Table& t = ws.open(path);
            EXPECT_FALSE(t.damaged());
            EXPECT_EQ(t.recCount(), records);
            if (records > 0) {
                t.goBottom();
                EXPECT_EQ(t.getTrimmed("NAME"), "r3");
            }
        }
        // After the exclusive opening, the end byte has been written back or put in place of the
        // wrong one.
        EXPECT_EQ(readFile(path), c.sound);
    }
}

TEST(DbfDamage, ScrambledHeadersNeverCrash) {
    test::TempDir dir;
    const std::string good = goodTable(dir);
    // A fixed seed makes all 300 rounds the same on every run.
    std::mt19937 rng(20240229);
    const auto path = dir / "s.dbf";
    for (int i = 0; i < 300; ++i) {
        std::string bytes = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            // One to four random bytes within the header are overwritten, and one round in three
            // is also cut to a random length below the full size.
            bytes[rng() % kHeader] = static_cast<char>(rng() & 0xFF);
        }
        if (rng() % 3 == 0) {
            bytes.resize(rng() % bytes.size());
        }
        writeFile(path, bytes);
        Workspace ws;
        // Any table that opens has every field of every record read, by index and by name; the
        // test fails only on a crash or on a changed file.
        if (Table* t = ws.tryOpen(path)) {
            for (t->goTop(); !t->eof(); t->skip()) {
                for (int k = 0; k < t->fieldCount(); ++k) {
                    (void)t->get(k);
                    (void)t->getTrimmed(t->field(k).name);
                }
            }
        }
        ws.closeAll();
        ASSERT_EQ(readFile(path), bytes) << "round " << i;
    }
}

TEST(DbfLocking, ATableHeldByAnotherProcessSetsTheNetworkError) {
    test::TempDir dir;
    const auto path = dir / "comp.dbf";
    Workspace::create(path, {{"ID_", FieldType::Character, 11, 0}});
    {
        Child holder([&] {
            static Workspace ws;  // lives until the child ends
            ws.open(path);
        });
        ASSERT_TRUE(holder.ready());
        for (const Access a : {Access::Exclusive, Access::SharedReadOnly}) {
            Workspace ws;
            EXPECT_EQ(ws.tryOpen(path, {}, a), nullptr);
            EXPECT_TRUE(ws.networkError());
            EXPECT_NE(ws.lastError().find(path.string()), std::string::npos);
            // Cleared here, so the flag checked after open comes from open itself and not from
            // tryOpen.
            ws.clearNetworkError();
            EXPECT_THROW(ws.open(path, {}, a), TableBusyError);
            EXPECT_TRUE(ws.networkError());
            // A refused open leaves no alias behind in the workspace.
            EXPECT_TRUE(ws.aliases().empty());
        }
        // Nor can a table be created over it.
        EXPECT_THROW(Workspace::create(path, {{"X", FieldType::Character, 1, 0}}), DbfError);
    }
    // After the holder has ended, the table opens again and still has its first field ID_, so the
    // refused create did not write over it.
    Workspace ws;
    EXPECT_NE(ws.tryOpen(path), nullptr);
    EXPECT_FALSE(ws.networkError());
    EXPECT_EQ(ws.current().field(0).name, "ID_");
}

TEST(DbfLocking, SharedReadersExcludeAWriterButNotEachOther) {
    test::TempDir dir;
    const auto path = dir / "ini.dbf";
    Workspace::create(path, {{"P_32", FieldType::Character, 10, 0}});
    Child reader([&] {
        static Workspace ws;
        ws.open(path, "INI", Access::SharedReadOnly);
    });
    ASSERT_TRUE(reader.ready());
    Workspace ws;
    // A second shared reader is admitted beside the child's, while the writer's default opening is
    // refused as busy.
    EXPECT_NE(ws.tryOpen(path, "INI", Access::SharedReadOnly), nullptr);
    Workspace writer;
    EXPECT_EQ(writer.tryOpen(path, "INI"), nullptr);
    EXPECT_TRUE(writer.networkError());
}

TEST(DbfLocking, WholeFileLockRetriesAndReleases) {
    test::TempDir dir;
    const auto path = dir / "ini.dbf";
    Workspace::create(path, {{"P_32", FieldType::Character, 10, 0}});
    Workspace ws;
    Table& t = ws.open(path, "INI", Access::SharedReadOnly);
    {
        // Another program holding a write lock over the whole file.
        Child other([&] {
            const int fd = ::open(path.c_str(), O_RDWR);
            // With the struct zeroed, l_start 0 and l_len 0 cover the whole file, to whatever
            // length it grows.
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) {
                throw std::runtime_error("lock");
            }
        });
        ASSERT_TRUE(other.ready());
        // While the other process holds its lock, the lock attempt fails and the table is not left
        // marked as locked.
        EXPECT_FALSE(t.lock(2));
        EXPECT_FALSE(t.locked());
    }
    // The other process has ended and its lock went with it, so locking succeeds and locking again
    // while held still reports success.
    EXPECT_TRUE(t.lock());
    EXPECT_TRUE(t.locked());
    EXPECT_TRUE(t.lock());
    t.unlock();
    EXPECT_FALSE(t.locked());

    Workspace::create(dir / "comp.dbf", {{"ID_", FieldType::Character, 11, 0}});
    // A default opening reports the table locked at once, and a further lock call on it succeeds.
    Table& c = ws.open(dir / "comp.dbf");
    EXPECT_TRUE(c.locked());
    EXPECT_TRUE(c.lock(1));
}
