// Files found without regard to case, files replaced whole or not at all, scratch folders and
// files kept aside during a replacement of several.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/files/GroupReplace.h"
#include "platform/files/KeepAside.h"
#include "platform/files/ReadFile.h"
#include "platform/files/ScratchFolder.h"
#include "platform/files/TempNames.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace kvq;

TEST(FindNoCase, ExactNameFirstThenTheFirstByNameIgnoringCase) {
    test::TempDir dir;
    for (const char* name : {"KARTCOMP.RTF", "KartComp.rtf", "lblcomp.RTF", "comp.dbf"}) {
        test::writeFile(dir / name, name);
    }
    fs::create_directories(dir / "Blank.rtf");  // a folder is never the file sought
    struct Case {
        const char* wanted;
        const char* found;  // "" for none
    };
    const std::vector<Case> cases = {
        {"KartComp.rtf", "KartComp.rtf"},  // the exact name, though another differs only in case
        {"kartcomp.rtf", "KARTCOMP.RTF"},  // two equal but for case: the first by name
        {"LBLCOMP.rtf", "lblcomp.RTF"},
        {"comp.dbf", "comp.dbf"},
        {"blank.rtf", ""},
        {"comp.db", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const fs::path got = files::findNoCase(dir.path(), c.wanted);
        EXPECT_EQ(got.filename().string(), c.found) << c.wanted;
        if (!got.empty()) {
            EXPECT_EQ(got.parent_path(), dir.path()) << c.wanted;
        }
    }
    EXPECT_TRUE(files::findNoCase(dir / "missing", "comp.dbf").empty());
}

TEST(FindNoCase, ListsRegularFilesOfAnExtensionSortedByName) {
    test::TempDir dir;
    for (const char* name : {"soft.dbf", "COMP.DBF", "dopo.Dbf", "comp.dbf.bak", "notes.txt"}) {
        test::writeFile(dir / name, "x");
    }
    fs::create_directories(dir / "old.dbf");
    std::vector<std::string> names;
    for (const fs::path& p : files::listNoCase(dir.path(), ".dbf")) {
        names.push_back(p.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"COMP.DBF", "dopo.Dbf", "soft.dbf"}));
    EXPECT_TRUE(files::listNoCase(dir / "missing", ".dbf").empty());
}

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
    test::TempDir dir;
    const fs::path target = dir / "page.htm";
    test::writeFile(target, "old content that is longer");
    ASSERT_TRUE(files::writeFileAtomically(target, "new"));
    EXPECT_EQ(test::readFile(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomically, FailedWriteLeavesTheOldFileAndNoTemporary) {
    test::TempDir dir;
    const fs::path target = dir / "page.htm";
    test::writeFile(target, "old");
    // A file size limit makes the write itself fail, whoever runs the test.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = files::writeFileAtomically(target, std::string(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(test::readFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A write that fails keeps its reason to the end (a full disk must not read as an I/O error),
// for a stream of the file and for a copy: writes through the stream, then a copy, over a table
// in dir once fill() took the room. The reasons, whether the table is as it was, and anything left.
namespace {

std::string failedWrites(const fs::path& dir, const std::function<void()>& fill) {
    const fs::path target = dir / "table.dbf";
    const fs::path source = dir / "source.dbf";
    test::writeFile(target, "old");
    test::writeFile(source, std::string(256 * 1024, 'y'));
    fill();
    std::string out;
    {
        files::AtomicFile file(target);
        file.stream() << std::string(256 * 1024, 'x');
        out += file.commit() ? "written" : file.error().message();
    }
    std::string error;
    std::error_code cause;
    out += files::copyFileAtomically(source, target, error, &cause) ? "|written"
                                                                    : "|" + cause.message();
    out += test::readFile(target) == "old" ? "|old" : "|CHANGED";
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "table.dbf" && name != "source.dbf" && name != "filler") {
            out += "|left " + name;
        }
    }
    return out;
}

}  // namespace

// A file size limit, anywhere;
TEST(AtomicFile, AFailedWriteKeepsItsReason) {
    test::TempDir dir;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::string got = failedWrites(dir.path(), [&] {
        rlimit small = saved;
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    const std::string tooLarge = std::error_code(EFBIG, std::generic_category()).message();
    EXPECT_EQ(got, tooLarge + "|" + tooLarge + "|old");
}

// and a full disk, where the test may mount one.
TEST(AtomicFile, AWriteOnAFullDiskKeepsItsReason) {
    test::TempDir dir;
    std::string why;
    const auto got = test::inOwnMounts(
        [&]() -> std::string {
            std::string error;
            if (!test::mountSmallDisk(dir / "stick", 512u << 10, error)) {
                return "skip " + error;
            }
            return failedWrites(dir / "stick", [&] { test::fillDisk(dir / "stick"); });
        },
        why);
    if (!got || got->rfind("skip ", 0) == 0) {
        GTEST_SKIP() << "no small disk to fill: " << (got ? *got : why);
    }
    const std::string full = std::error_code(ENOSPC, std::generic_category()).message();
    EXPECT_EQ(*got, full + "|" + full + "|old");
}

// A write refused for a full quota reads to the user as one refused for a full disk: the same
// box, which says what to do.
TEST(AtomicFile, AFullQuotaIsToldAsAFullDisk) {
    const fs::path page = "/home/user/page.htm";
    const std::string full = files::diskFullText(page.string(), "страница не записана");
    ASSERT_TRUE(full.starts_with("Недостаточно места на диске для файла /home/user/page.htm"));
    for (const int err : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(err);
        EXPECT_EQ(
            files::notWrittenText(page, {err, std::generic_category()}, "страница не записана"),
            full);
    }
}

TEST(WriteFileAtomically, MissingFolderFailsWithoutMakingIt) {
    test::TempDir dir;
    EXPECT_FALSE(files::writeFileAtomically(dir / "no" / "page.htm", "x"));
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(ScratchFolder, RemovedWithEverythingInItWhenAnErrorIsThrown) {
    test::TempDir dir;
    fs::path made;
    try {
        const files::ScratchFolder scratch(dir / "tmp", "import-");
        made = scratch.path();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.parent_path(), dir / "tmp");
        EXPECT_EQ(made.filename().string().rfind("import-", 0), 0u);
        fs::create_directories(made / "inner");
        test::writeFile(made / "inner" / "comp.dbf", "x");
        throw std::runtime_error("the import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    test::writeFile(dir / "file", "not a folder");
    EXPECT_TRUE(files::ScratchFolder(dir / "file", "x-").path().empty());
}

// A run that ends in the middle of its writes leaves its temporary files; the next start removes
// exactly those, never a user's file and never those of a run still at work.
TEST(TempNames, LeftoversOfAnEndedRunAreRemovedAndNothingElse) {
    test::TempDir dir;
    const fs::path data = dir / "DATA";
    fs::create_directories(data);
    test::writeFile(data / "soft.dbf", "table");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed halfway: every temporary made, nothing committed or removed.
        auto* atomic = new files::AtomicFile(data / "soft.dbf");
        atomic->stream() << "half";
        atomic->close();
        auto* scratch = new files::ScratchFolder(data, "import-");
        test::writeFile(scratch->path() / "compa.dbf", "x");
        new files::ScratchFile(data);
        std::raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(data)) {
        left += files::isOwnTemporary(e.path().filename().string()) ? 1 : 0;
    }
    EXPECT_EQ(left, 3u);

    // Ours, still at work; and a user's files that only look alike.
    const files::AtomicFile running(data / "comp.dbf");
    ASSERT_TRUE(running.ok());
    const std::vector<std::string> users = {".soft.dbf.tmp", "notes.kvqtmp-1-abc",
                                            "notes.kvqtmp-x-abcdef", "kvqtmp-12-abcdef.txt"};
    for (const auto& name : users) {
        test::writeFile(data / name, "mine");
    }
    fs::create_directories(dir / "elsewhere");
    test::writeFile(dir / "elsewhere" / "keep.txt", "mine");
    fs::create_directory_symlink(dir / "elsewhere",
                                 data / ("link.kvqtmp-" + std::to_string(child) + "-abcdef"));

    EXPECT_EQ(files::removeOwnLeftovers(data), 4);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = users;
    want.push_back("soft.dbf");
    EXPECT_EQ(names.size(), want.size() + 1);  // and the live temporary of comp.dbf
    for (const auto& name : want) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(test::readFile(data / "soft.dbf"), "table");
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "keep.txt"));
}

namespace {

// A replacement of several files as a backup restore does it: each new file renamed over its
// old one; the first rename that fails leaves the function without commit.
bool renameAllOver(const fs::path& scratchParent,
                   const std::vector<std::pair<fs::path, fs::path>>& newAndOld) {
    files::KeepAside kept(scratchParent);
    std::string error;
    for (const auto& [fresh, old] : newAndOld) {
        if (!kept.keep(old, error)) {
            kept.commit();
            return false;
        }
    }
    for (const auto& [fresh, old] : newAndOld) {
        std::error_code ec;
        fs::rename(fresh, old, ec);
        if (ec) {
            return false;
        }
    }
    kept.commit();
    return true;
}

}  // namespace

TEST(KeepAside, AFailedRenamePutsEveryKeptFileBack) {
    test::TempDir dir;
    const fs::path data = dir / "DATA";
    fs::create_directories(data);
    test::writeFile(data / "comp.dbf", "old comp");
    test::writeFile(data / "soft.dbf", "old soft");
    test::writeFile(dir / "comp.new", "new comp");
    test::writeFile(dir / "dopo.new", "new dopo");
    // dopo.dbf is absent, and soft.new is missing: its rename fails after two have gone in.
    const bool done = renameAllOver(dir / "tmp", {{dir / "comp.new", data / "comp.dbf"},
                                                  {dir / "dopo.new", data / "dopo.dbf"},
                                                  {dir / "soft.new", data / "soft.dbf"}});
    EXPECT_FALSE(done);
    EXPECT_EQ(test::readFile(data / "comp.dbf"), "old comp");
    EXPECT_EQ(test::readFile(data / "soft.dbf"), "old soft");
    EXPECT_FALSE(fs::exists(data / "dopo.dbf"));  // absent before, absent again
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST(KeepAside, CommitKeepsTheNewFilesAndRestoreReportsItsResult) {
    test::TempDir dir;
    test::writeFile(dir / "comp.dbf", "old");
    test::writeFile(dir / "comp.new", "new");
    EXPECT_TRUE(renameAllOver(dir / "tmp", {{dir / "comp.new", dir / "comp.dbf"}}));
    EXPECT_EQ(test::readFile(dir / "comp.dbf"), "new");
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));

    files::KeepAside kept(dir / "tmp");
    std::string error;
    ASSERT_TRUE(kept.keep(dir / "comp.dbf", error)) << error;
    test::writeFile(dir / "comp.dbf", "changed in place");
    EXPECT_TRUE(kept.restore());
    EXPECT_EQ(test::readFile(dir / "comp.dbf"), "new");
    test::writeFile(dir / "comp.dbf", "after the restore");  // nothing is kept any more
}

TEST(KeepAside, RefusesWhenNoCopyCanBeMade) {
    test::TempDir dir;
    test::writeFile(dir / "comp.dbf", "old");
    test::writeFile(dir / "tmp", "a file where the scratch folder should go");
    files::KeepAside kept(dir / "tmp");
    std::string error;
    EXPECT_FALSE(kept.keep(dir / "comp.dbf", error));
    EXPECT_FALSE(error.empty());
    kept.commit();
    EXPECT_EQ(test::readFile(dir / "comp.dbf"), "old");
}

TEST(ReadFileCapped, UpToTheLimitAndFilesOfUnknownSize) {
    test::TempDir dir;
    test::writeFile(dir / "ten", std::string(10, 'x'));
    EXPECT_EQ(files::readFileCapped(dir / "ten", 10), std::string(10, 'x'));
    EXPECT_FALSE(files::readFileCapped(dir / "ten", 9));
    EXPECT_FALSE(files::readFileCapped(dir / "missing", 10));
    EXPECT_FALSE(files::readFileCapped(dir.path(), 10));                  // a folder
    const auto self = files::readFileCapped("/proc/self/stat", 1 << 20);  // its size reads as 0
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->empty());
}

TEST(GroupReplace, StagedCopiesReplaceTheirTargetsOnlyAtTheCommit) {
    test::TempDir dir;
    const fs::path data = dir / "DATA";
    fs::create_directories(data);
    test::writeFile(data / "a.dbf", "old a");
    test::writeFile(data / "b.dbf", "old b");
    test::writeFile(dir / "new-a", "new a");
    test::writeFile(dir / "new-b", "new b");
    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(data)) {
            n.push_back(e.path().filename().string());
        }
        std::sort(n.begin(), n.end());
        return n;
    };
    std::string error;
    {
        files::GroupReplace group(data);
        ASSERT_TRUE(group.stage(dir / "new-a", data / "a.dbf", error)) << error;
        EXPECT_FALSE(group.stage(dir / "new-b", dir / "b.dbf", error));  // not in the folder
        EXPECT_FALSE(group.stage(dir / "new-b", data / "b\tc.dbf", error));
        EXPECT_EQ(test::readFile(data / "a.dbf"), "old a");
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a.dbf", "b.dbf"}));
    EXPECT_EQ(test::readFile(data / "a.dbf"), "old a");

    files::GroupReplace group(data);
    ASSERT_TRUE(group.stage(dir / "new-a", data / "a.dbf", error)) << error;
    ASSERT_TRUE(group.stage(dir / "new-b", data / "b.dbf", error)) << error;
    ASSERT_TRUE(group.commit(error)) << error;
    EXPECT_EQ(names(), (std::vector<std::string>{"a.dbf", "b.dbf"}));
    EXPECT_EQ(test::readFile(data / "a.dbf"), "new a");
    EXPECT_EQ(test::readFile(data / "b.dbf"), "new b");
    EXPECT_TRUE(files::finishGroupReplace(data, error));
}

// Copies of the targets themselves, journal first: changes made in place are put back by a
// commit or by a start that finds the journal, and kept by a discard.
TEST(GroupReplace, CopiesOfTheTargetsUndoChangesInPlace) {
    enum class End { Commit, Crash, Discard };
    for (const End end : {End::Commit, End::Crash, End::Discard}) {
        SCOPED_TRACE(static_cast<int>(end));
        test::TempDir dir;
        const fs::path data = dir / "DATA";
        fs::create_directories(data);
        test::writeFile(data / "a.dbf", "old a");
        test::writeFile(data / "b.dbf", "old b");
        std::string error;
        const auto change = [&](const std::function<bool(files::GroupReplace&)>& finish) {
            files::GroupReplace group(data);
            if (!group.stage(data / "a.dbf", data / "a.dbf", error) ||
                !group.stage(data / "b.dbf", data / "b.dbf", error) || !group.writeJournal(error)) {
                return false;
            }
            test::writeFile(data / "a.dbf", "new a");
            test::writeFile(data / "b.dbf", "new b");
            return finish(group);
        };
        if (end == End::Crash) {
            const pid_t child = fork();
            if (child == 0) {
                change([](files::GroupReplace&) -> bool { ::_exit(0); });  // ends without a word
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(files::finishGroupReplace(data, error)) << error;
        } else {
            EXPECT_TRUE(change([&](files::GroupReplace& g) {
                if (end == End::Commit) {
                    return g.commit(error);
                }
                g.discard();
                return true;
            })) << error;
        }
        const bool back = end != End::Discard;
        EXPECT_EQ(test::readFile(data / "a.dbf"), back ? "old a" : "new a");
        EXPECT_EQ(test::readFile(data / "b.dbf"), back ? "old b" : "new b");
        EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
    }
}

// A journal found at a start: finished when it names the program's own copies in the folder,
// refused with nothing renamed when it names anything else.
TEST(GroupReplace, AJournalLeftBehindIsFinishedOnlyForOwnCopiesInItsFolder) {
    const std::string copyA = ".a.dbf.kvqtmp-4242-abc123";
    const std::string copyB = ".b.dbf.kvqtmp-4242-def456";
    struct Case {
        const char* what;
        std::string journal;  // none when empty
        bool copyALeft;
        bool finished;
        const char* a;  // a.dbf and b.dbf afterwards
        const char* b;
    };
    const std::vector<Case> cases = {
        {"no journal", "", true, true, "old a", "old b"},
        {"nothing renamed yet", copyA + "\ta.dbf\n" + copyB + "\tb.dbf\n", true, true, "new a",
         "new b"},
        {"the first renamed", copyA + "\ta.dbf\n" + copyB + "\tb.dbf\n", false, true, "new a",
         "new b"},
        {"a copy outside the folder", "../outside\ta.dbf\n" + copyB + "\tb.dbf\n", true, false,
         "old a", "old b"},
        {"a target outside the folder", copyA + "\t../outside\n", true, false, "old a", "old b"},
        {"a file not the program's copy", "b.dbf\ta.dbf\n", true, false, "old a", "old b"},
        {"a line without a tab", copyA + " a.dbf\n", true, false, "old a", "old b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path data = dir / "DATA";
        fs::create_directories(data);
        test::writeFile(dir / "outside", "outside");
        test::writeFile(data / "a.dbf", c.copyALeft ? "old a" : "new a");
        test::writeFile(data / "b.dbf", "old b");
        if (c.copyALeft) {
            test::writeFile(data / copyA, "new a");
        }
        test::writeFile(data / copyB, "new b");
        if (!c.journal.empty()) {
            test::writeFile(data / files::kGroupReplaceJournal, c.journal);
        }
        std::string error;
        EXPECT_EQ(files::finishGroupReplace(data, error), c.finished) << error;
        EXPECT_EQ(test::readFile(data / "a.dbf"), c.a);
        EXPECT_EQ(test::readFile(data / "b.dbf"), c.b);
        EXPECT_EQ(test::readFile(dir / "outside"), "outside");
        EXPECT_EQ(fs::exists(data / files::kGroupReplaceJournal), !c.finished);
    }
}
