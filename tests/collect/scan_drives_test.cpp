/*
 * Tests how drives are offered for scanning. driveItems builds items from the card's disk row
 * (ACOMPDATA[6]) and a drive list, GETVOLINFO returns a drive's volume label, and
 * LogicalDiskDriveList maps Win32_LogicalDisk letters to mount points. Machine lays out a fake
 * root in a temporary directory with a mountinfo file, device files and by-label symlinks, so
 * labels are found through the device each mount uses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SourcePaths.h"
#include "collect/ExeScan.h"
#include "collect/ScanDrives.h"
#include "platform/sysinfo/Fixture.h"
#include "platform/sysinfo/LinuxSystem.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::collect;
namespace fs = std::filesystem;

namespace {

// Creates the parent directories first; binary mode writes the text byte for byte.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct Machine {
    test::TempDir root;
    // Drive letters with their mount points; /media/cd has no mountinfo line.
    FixedDriveList drives{{{"C:", "/"},
                           {"D:", "/media/cd"},
                           {"E:", "/srv/data"},
                           {"F:", "/srv/nolabel"},
                           {"X:", "/srv/x"}}};
    Context ctx;
    CardState card;
    Machine() {
        // Four mounts backed by sda2, sdc1, sdd1 and sde1. The symlinks below give all of them
        // except sdd1 a label.
        write(root / "proc/self/mountinfo",
              "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
              "30 27 8:33 / /srv/data rw - xfs /dev/sdc1 rw\n"
              "31 27 8:49 / /srv/nolabel rw - ext4 /dev/sdd1 rw\n"
              "32 27 8:65 / /srv/x rw - ext4 /dev/sde1 rw\n");
        for (const char* d : {"sda2", "sdc1", "sdd1", "sde1"}) {
            write(root / "dev" / d, "");
        }
        fs::create_directories(root / "dev/disk/by-label");
        fs::create_symlink("../../sda2", root / "dev/disk/by-label/System");
        fs::create_symlink("../../sdc1", root / "dev/disk/by-label/Data");
        fs::create_symlink("../../sde1", root / "dev/disk/by-label/Xdrive");
        // Seven rows, so index 6, the disk row, exists.
        card.ACOMPDATA.resize(7);
        // D: is an optical drive and not in the row; X: is never offered.
        card.ACOMPDATA[6].value =
            " E:(xfs Tot:1.00 Free:1.00 S/N:1)  C:(ext4 Tot:1.00 Free:1.00 S/N:2)  "
            "F:(ext4 Tot:1.00 Free:1.00 S/N:3)  X:(ext4 Tot:1.00 Free:1.00 S/N:4)  G:ext4";
    }
};

}  // namespace

TEST(ScanDrives, ItemsFromTheDiskRowInLetterOrder) {
    Machine m;
    // Items come in letter order even though E: comes first in the row. An unlabelled drive gets
    // empty brackets.
    EXPECT_EQ(driveItems(m.card, m.drives, m.root.path()),
              (std::vector<std::string>{"C: [ System ]", "E: [ Data ]", "F: [  ]"}));
    m.card.ACOMPDATA.resize(6);  // a dictionary without the disk row offers nothing
    EXPECT_TRUE(driveItems(m.card, m.drives, m.root.path()).empty());
}

TEST(ScanDrives, VolumeLabelOfADriveRoot) {
    Machine m;
    struct Case {
        const char* root;
        const char* label;
    };
    // Accepted: a letter with a colon, optionally followed by a backslash or slash, in either
    // case. A subfolder, a bare letter or an unknown letter gives an empty label.
    const std::vector<Case> cases = {{"C:\\", "System"}, {"e:", "Data"}, {"E:/", "Data"},
                                     {"F:\\", ""},       {"Q:\\", ""},   {"E:\\dir", ""},
                                     {"E", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(GETVOLINFO(m.drives, c.root, m.root.path()), c.label) << c.root;
    }
}

TEST(ScanDrives, DrivesOfTheLogicalDiskQuery) {
    auto locator = sysinfo::FixtureLocator::fromText(
        "[Win32_LogicalDisk]\nDeviceID = \"C:\"\nVolumeName = \"/\"\n"
        "[Win32_LogicalDisk]\nDeviceID = \"D:\"\nVolumeName = null\n"
        "[Win32_LogicalDisk]\nDeviceID = \"E:\"\nVolumeName = \"/srv/my data\"\n");
    // The drive whose VolumeName is null is left out, and letters match regardless of case.
    LogicalDiskDriveList list(locator, "host");
    const auto drives = list.drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, "C:");
    EXPECT_EQ(drives[0].mountPoint, "/");
    EXPECT_EQ(mountOfDrive(list, "e:"), "/srv/my data");
    EXPECT_EQ(mountOfDrive(list, "D:"), std::nullopt);
}

TEST(ScanDrives, LeavesOutTheWindowsFolderTheReadingRecords) {
    sysinfo::LinuxLocator locator(fs::path(KVQ_TEST_DATA) / "machines/vm");
    const auto os = locator.ConnectServer("host")->ExecQuery("SELECT * FROM Win32_OperatingSystem");
    ASSERT_EQ(os.size(), 1u);
    // The default ScanSetup windows folder is the same path that the captured VM reports as its
    // WindowsDirectory.
    EXPECT_EQ(sysinfo::propertyText(os[0].get("WindowsDirectory")), ScanSetup{}.windowsFolder);
}
