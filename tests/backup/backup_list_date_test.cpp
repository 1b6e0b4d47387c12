// The backup list shows the local date and time of the archive's last write.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "backup/BackupList.h"
#include "common/Container.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::backup {
namespace {

namespace fs = std::filesystem;

TEST(BackupList, DateAndTimeAreThoseOfTheArchivesLastWrite) {
    test::TempDir dir;
    test::writeFile(dir / "member.dbf", "table");
    fs::create_directories(dir / "tmp");
    const fs::path archive = dir / "Kestrova-VQ-a404537815.qvt";
    ASSERT_TRUE(common::MERGEFILE(dir / "tmp", archive, {dir / "member.dbf"}, true,
                                  "перед обновлением,Kestrova-VQ"));
    // 7 March 2023, 14:05:09 local time: day, month and year all differ.
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 7;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    fs::last_write_time(
        archive, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));

    const std::vector<BackupRow> rows = listBackups(dir.path(), "Kestrova-VQ");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "перед обновлением");
    EXPECT_EQ(rows[0].date, "07.03.2023");
    EXPECT_EQ(rows[0].time, "14:05:09");
}

}  // namespace
}  // namespace kvq::backup
