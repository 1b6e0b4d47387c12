// A restore replaces the tables and keeps the permissions each had.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "BackupFixture.h"
#include "backup/BackupOps.h"

namespace kvq::backup {
namespace {

namespace fs = std::filesystem;

// Masks with 07777 to keep the permission and special bits and drop the file type, so a regular
// file with mode 0100660 gives 0660. A failed stat is reported as a test failure.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The two tables get different modes after the backup is made, so the restore must keep each
// file's own mode rather than one shared mode.
TEST(RestorePermissions, ATableSharedByAGroupStaysSo) {
    test::BackupWorkstation ws;
    ws.open();
    const CreateResult made = createBackup(ws.ctx, ws.ctx.PATHBACK, "копия");
    ASSERT_EQ(made.outcome, Outcome::Done);
    ws.addComputer({"c4000000003", "INV-3", "ws-c", "", "", 0, "третий"});
    ws.close();
    const fs::path comp = ws.ctx.PATHDATA / "comp.dbf";
    const fs::path soft = ws.ctx.PATHDATA / "soft.dbf";
    ASSERT_EQ(::chmod(comp.c_str(), 0660), 0);
    ASSERT_EQ(::chmod(soft.c_str(), 0640), 0);
    const std::string before = test::readFile(comp);
    ws.open();
    ws.dialogs->answer(true);
    ASSERT_EQ(restoreBackup(ws.ctx, &made.row, {}), Outcome::Done);
    ws.close();
    // The changed content shows the file was really replaced, so the kept mode is not just an
    // untouched file.
    EXPECT_NE(test::readFile(comp), before);  // replaced by the backup's
    EXPECT_EQ(modeOf(comp), 0660u);
    EXPECT_EQ(modeOf(soft), 0640u);
}

}  // namespace
}  // namespace kvq::backup
