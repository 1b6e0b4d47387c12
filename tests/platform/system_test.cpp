#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/SingleInstance.h"
#include "platform/system/System.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::sys::SingleInstance;

namespace {

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(PrivateFolder, CreatedOrTakenOverOnlyWhenItIsOurs) {
    kvq::test::TempDir tmp;
    const std::string own = "nbj-" + std::to_string(geteuid());
    std::string error;

    // Fresh: created for this user alone.
    auto dir = kvq::sys::privateFolder(tmp.path(), "nbj", error);
    ASSERT_EQ(dir, tmp / own) << error;
    EXPECT_EQ(modeOf(dir), 0700u);

    // Ours but opened up: narrowed again.
    chmod(dir.c_str(), 0777);
    EXPECT_EQ(kvq::sys::privateFolder(tmp.path(), "nbj", error), dir);
    EXPECT_EQ(modeOf(dir), 0700u);

    // A link placed under our name, even to a folder of ours, is refused.
    fs::remove(dir);
    fs::create_directory(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", dir);
    error.clear();
    EXPECT_TRUE(kvq::sys::privateFolder(tmp.path(), "nbj", error).empty());
    EXPECT_NE(error.find(own), std::string::npos);

    // A plain file under our name is refused.
    fs::remove(dir);
    std::ofstream(dir).put('x');
    error.clear();
    EXPECT_TRUE(kvq::sys::privateFolder(tmp.path(), "nbj", error).empty());
    EXPECT_FALSE(error.empty());

    // Someone else's folder is refused (needs the right to give it away).
    fs::remove(dir);
    fs::create_directory(dir);
    if (geteuid() == 0 && chown(dir.c_str(), 54321, 54321) == 0) {
        error.clear();
        EXPECT_TRUE(kvq::sys::privateFolder(tmp.path(), "nbj", error).empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(TempFolder, NoTrailingSeparator) {
    kvq::test::TempDir tmp;
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", (tmp.path().string() + "/").c_str(), 1);
    EXPECT_EQ(kvq::sys::systemTempFolder(), tmp.path());
    EXPECT_EQ((kvq::sys::systemTempFolder() / "nbj").string(), tmp.path().string() + "/nbj");
    if (saved) {
        setenv("TMPDIR", keep.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST(SingleInstance, SecondProcessOfTheSameExecutableIsRefusedWhateverItsEnvironment) {
    kvq::test::TempDir tmp;
    fs::create_directories(tmp / "one");
    fs::create_directories(tmp / "two");
    const fs::path exe = tmp / "one/kestrova";
    const fs::path other = tmp / "two/kestrova";
    std::ofstream(exe) << "program";
    std::ofstream(other) << "program";
    chmod(exe.c_str(), 0555);  // as on a read-only medium: the lock needs no write access

    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another session's runtime folder and temporary folder: the same executable all the same.
        setenv("XDG_RUNTIME_DIR", (tmp / "two").c_str(), 1);
        setenv("TMPDIR", (tmp / "two").c_str(), 1);
        SingleInstance lock(exe);
        const char state = lock.state() == SingleInstance::State::Acquired ? 'A' : 'F';
        (void)!write(up[1], &state, 1);
        char c;
        (void)!read(down[0], &c, 1);  // hold the lock until the parent is done
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(up[0], &state, 1), 1);
    ASSERT_EQ(state, 'A');

    {
        SingleInstance second(exe);
        EXPECT_EQ(second.state(), SingleInstance::State::AlreadyRunning);
        SingleInstance elsewhere(other);
        EXPECT_EQ(elsewhere.state(), SingleInstance::State::Acquired);
    }

    (void)!write(down[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    // The first process has ended: the lock is free again.
    SingleInstance third(exe);
    EXPECT_EQ(third.state(), SingleInstance::State::Acquired);
    for (int fd : {up[0], up[1], down[0], down[1]}) {
        close(fd);
    }
}

TEST(SingleInstance, MissingExecutableIsAFailureNotARun) {
    SingleInstance lock("/nonexistent-folder/kestrova");
    EXPECT_EQ(lock.state(), SingleInstance::State::Failed);
    EXPECT_FALSE(lock.error().empty());
}
