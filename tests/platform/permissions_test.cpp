// A file replaced whole keeps the permissions it had: a table shared by a group (0660) stays
// so after every kind of replacement.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/dbf/Workspace.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/GroupReplace.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq {
namespace {

namespace fs = std::filesystem;

// A fresh file under the common 022 umask gets 0644, so a replacement that created a new file with
// default mode would show a different mode here.
constexpr mode_t kShared = 0660;

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Masking with 07777 drops the file type bits of st_mode, leaving permission, setuid, setgid
    // and sticky bits to compare with kShared.
    return st.st_mode & 07777;
}

// A table of three records, the second marked deleted.
void makeTable(const fs::path& p) {
    dbf::Workspace::create(p, {{"C_", dbf::FieldType::Character, 8, 0}});
    dbf::Workspace ws;
    dbf::Table& t = ws.open(p);
    for (const char* v : {"a", "b", "c"}) {
        t.appendBlank();
        t.set("C_", std::string(v));
    }
    // Records count from 1, so this marks b deleted.
    t.go(2);
    t.deleteRecord();
}

TEST(Permissions, SurviveEveryReplacement) {
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&, const fs::path&)> replace;
    } cases[] = {
        {"written atomically",
         [](const test::TempDir&, const fs::path& p) {
             ASSERT_TRUE(files::writeFileAtomically(p, "new bytes"));
         }},
        {"copied atomically",
         [](const test::TempDir& dir, const fs::path& p) {
             test::writeFile(dir / "from", "copied bytes");
             std::string error;
             ASSERT_TRUE(files::copyFileAtomically(dir / "from", p, error)) << error;
         }},
        {"replaced in a group",
         [](const test::TempDir& dir, const fs::path& p) {
             test::writeFile(dir / "from", "group bytes");
             // The group is rooted at the table's own directory; stage and then commit must both
             // succeed before the mode is checked.
             files::GroupReplace group(p.parent_path());
             std::string error;
             ASSERT_TRUE(group.stage(dir / "from", p, error)) << error;
             ASSERT_TRUE(group.commit(error)) << error;
         }},
        {"table packed",
         [](const test::TempDir&, const fs::path& p) {
             dbf::Workspace ws;
             dbf::Table& t = ws.open(p);
             t.pack();
             // Packing removes the one deleted record, leaving two of the three.
             ASSERT_EQ(t.recCount(), 2u);
         }},
        {"table emptied",
         [](const test::TempDir&, const fs::path& p) {
             dbf::Workspace ws;
             ws.open(p).zap();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory and a freshly built table, so no replacement sees
        // another's result.
        test::TempDir dir;
        fs::create_directories(dir / "DATA");
        const fs::path p = dir / "DATA" / "comp.dbf";
        makeTable(p);
        // The mode is set after the table is written and before the snapshot, so only the
        // replacement can change it, and the content check below shows it really ran.
        ASSERT_EQ(::chmod(p.c_str(), kShared), 0);
        const std::string before = test::readFile(p);
        c.replace(dir, p);
        EXPECT_NE(test::readFile(p), before);  // it was replaced
        EXPECT_EQ(modeOf(p), kShared);
    }
}

}  // namespace
}  // namespace kvq
