#include "common/MiscFun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf/Table.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::common;

TEST(CyrillicCase, OnlyTheThirtyTwoLettersChange) {
    struct Case {
        std::string in;
        std::string upper;
        std::string lower;
    };
    const std::vector<Case> cases = {
        {"Привет, мир! abc", "ПРИВЕТ, МИР! abc", "привет, мир! abc"},
        {"ёлка", "ёЛКА", "ёлка"},
        {"ЁЛКА", "ЁЛКА", "Ёлка"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
         "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
         "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        // Letters outside the table, Latin, digits and broken bytes stay.
        {"іїєў ІЇЄЎ Xy 09 №", "іїєў ІЇЄЎ Xy 09 №", "іїєў ІЇЄЎ Xy 09 №"},
        {"\xD0", "\xD0", "\xD0"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UPPERR(c.in), c.upper) << c.in;
        EXPECT_EQ(LOWERR(c.in), c.lower) << c.in;
    }
}

TEST(BinaryMask, MasksAndRestoresTheTwoBytes) {
    const std::string plain = "text without either byte";
    EXPECT_EQ(MASKBINDATA(plain, "<1A>", "<00>"), plain);
    const std::string raw(
        "a\x1A"
        "b\0c\0\x1A",
        7);
    const std::string masked = MASKBINDATA(raw, "<1A>", "<00>");
    EXPECT_EQ(masked, "a<1A>b<00>c<00><1A>");
    EXPECT_EQ(UNMASKBINDATA(masked, "<1A>", "<00>"), raw);
    // 0x1A first: its mark may hold a zero byte, which the second pass then masks too.
    EXPECT_EQ(MASKBINDATA(std::string("\x1A", 1), std::string("[\0]", 3), "0"), "[0]");
    // An empty mark replaces nothing.
    EXPECT_EQ(UNMASKBINDATA("abc", "", ""), "abc");
}

namespace {

// Another process: holds a write lock on one file until told to look whether another file is
// free, answers, and ends.
class Holder {
  public:
    Holder(const std::filesystem::path& held, const std::filesystem::path& probe) {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(toParent_[0]);
            child(held, probe);
        }
        ::close(toChild_[0]);
        ::close(toParent_[1]);
        ready_ = readByte() == 'r';
    }
    ~Holder() {
        ::close(toChild_[1]);  // the child sees the end and leaves
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(toParent_[0]);
    }
    bool ready() const { return ready_; }
    // True when the other process could take a write lock on the probe file now.
    bool probeFree() {
        const char c = 'c';
        return ::write(toChild_[1], &c, 1) == 1 && readByte() == 'f';
    }

  private:
    // One byte from the child, or 0 after ten seconds without one.
    char readByte() {
        pollfd p{toParent_[0], POLLIN, 0};
        char c = 0;
        if (::poll(&p, 1, 10000) != 1 || ::read(toParent_[0], &c, 1) != 1) {
            return 0;
        }
        return c;
    }

    [[noreturn]] void child(const std::filesystem::path& held, const std::filesystem::path& probe) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const int fd = ::open(held.c_str(), O_RDWR);
        char c = (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0) ? 'r' : 'x';
        (void)!::write(toParent_[1], &c, 1);
        while (::read(toChild_[0], &c, 1) == 1) {
            struct flock q {};
            q.l_type = F_WRLCK;
            q.l_whence = SEEK_SET;
            const int pfd = ::open(probe.c_str(), O_RDWR);
            const bool free = pfd >= 0 && ::fcntl(pfd, F_GETLK, &q) == 0 && q.l_type == F_UNLCK;
            c = free ? 'f' : 'h';
            (void)!::write(toParent_[1], &c, 1);
        }
        ::_exit(0);
    }

    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ready_ = false;
};

class LockTable : public ::testing::Test {
  protected:
    test::TempDir dir;
    Context ctx;
    test::ScriptedDialogs* dialogs = nullptr;

    void SetUp() override {
        auto d = std::make_unique<test::ScriptedDialogs>();
        dialogs = d.get();
        ctx.dialogs = std::move(d);
        for (const char* name : {"a.dbf", "b.dbf", "c.dbf"}) {
            dbf::Workspace::create(dir / name, {{"ID_", dbf::FieldType::Character, 4, 0}});
        }
    }
    dbf::Table& shared(const char* name) {
        return ctx.db.open(dir / name, {}, dbf::Access::SharedReadOnly);
    }
};

}  // namespace

TEST_F(LockTable, FreeTablesAreAllLocked) {
    dbf::Table& a = shared("a.dbf");
    dbf::Table& b = shared("b.dbf");
    EXPECT_TRUE(LOCKTABLE(ctx, {"A", "B"}));
    EXPECT_TRUE(a.locked());
    EXPECT_TRUE(b.locked());
    EXPECT_TRUE(dialogs->boxes.empty());
    // A table opened exclusively always locks.
    ctx.db.open(dir / "c.dbf");
    EXPECT_TRUE(LOCKTABLE(ctx, {"C"}, 1));
}

TEST_F(LockTable, TableHeldByAnotherProcessLeavesNoLockOfOurs) {
    dbf::Table& a = shared("a.dbf");
    dbf::Table& b = shared("b.dbf");
    dbf::Table& c = shared("c.dbf");
    ASSERT_TRUE(c.lock());  // locked before the call: stays locked
    Holder other(dir / "b.dbf", dir / "a.dbf");
    ASSERT_TRUE(other.ready());

    EXPECT_FALSE(LOCKTABLE(ctx, {"A", "C", "B"}));
    EXPECT_EQ(dialogs->boxes,
              (std::vector<test::RecordedBox>{
                  {"stop", "Stop", "Операция заблокирована другим пользователем. Повторите!"}}));
    EXPECT_FALSE(a.locked());
    EXPECT_FALSE(b.locked());
    EXPECT_TRUE(c.locked());
    EXPECT_TRUE(other.probeFree());  // A really is free again, as another process sees it

    // Only one attempt asked for: the same outcome.
    dialogs->boxes.clear();
    EXPECT_FALSE(LOCKTABLE(ctx, {"A", "B"}, 1));
    EXPECT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_FALSE(a.locked());
}
