// Files found without regard to case, and files replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "support/Files.h"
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

TEST(WriteFileAtomically, MissingFolderFailsWithoutMakingIt) {
    test::TempDir dir;
    EXPECT_FALSE(files::writeFileAtomically(dir / "no" / "page.htm", "x"));
    EXPECT_FALSE(fs::exists(dir / "no"));
}
