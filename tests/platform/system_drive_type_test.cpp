#include <gtest/gtest.h>

#include <filesystem>

#include "SourcePaths.h"
#include "platform/system/DriveType.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::sys::DriveTypeProbe;

namespace {

// The captured tree is copied so that each case can create the folder it asks about.
struct MountFixture {
    kvq::test::TempDir dir;
    MountFixture() {
        fs::copy(fs::path(KVQ_TEST_DATA) / "mounts/basic", dir.path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    DriveTypeProbe probe() const { return DriveTypeProbe(dir.path()); }
    void make(const fs::path& p) const { fs::create_directories(dir / p.relative_path()); }
};

}  // namespace

TEST(DriveType, KindOfTheMountHoldingThePath) {
    struct Case {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        {"/opt/Kestrova-VQ", 3},          // root file system on a SATA disk
        {"/media/stick/Kestrova-VQ", 2},  // USB disk that does not call itself removable
        {"/media/my disk/prog", 2},       // escaped blank in the mount point
        {"/media/card/prog", 2},          // removable flag of the block device
        {"/media/cdrom/prog", 5},         // iso9660
        {"/mnt/nfs/prog", 4},             // nfs4
        {"/mnt/share", 4},                // cifs
        {"/mnt/ssh/prog", 4},             // fuse.sshfs
        {"/mnt/nfs/over/prog", 3},        // local disk mounted inside a network mount
        {"/run/user/1000/prog", 6},       // tmpfs
        {"/mnt/ram/prog", 6},             // ramfs
        {"/srv/pool/prog", 3},            // btrfs: anonymous device number, source names sdc1
        {"/home/user/prog", 3},           // btrfs on an encrypted volume: /dev/mapper/luks-...
        {"/srv/layer/prog", 0},           // overlay: no block device to ask
        {"/media/stickers/prog", 3},      // a longer name is not inside /media/stick
    };
    MountFixture fx;
    for (const auto& c : cases) {
        fx.make(c.path);
    }
    const auto probe = fx.probe();
    for (const auto& c : cases) {
        EXPECT_EQ(probe.type(c.path), c.expected) << c.path;
    }
}

TEST(DriveType, MissingPathAndLinks) {
    MountFixture fx;
    fx.make("/media/stick/real");
    fx.make("/home/user");
    fs::create_directory_symlink("../../media/stick/real", fx.dir / "home/user/link");
    const auto probe = fx.probe();
    EXPECT_EQ(probe.type("/nowhere/prog"), 1);
    // A link is judged by where it leads, not where it lies.
    EXPECT_EQ(probe.type("/home/user/link"), 2);
}

TEST(DriveType, NoMountTableGivesUndetermined) {
    kvq::test::TempDir dir;
    fs::create_directories(dir / "opt");
    EXPECT_EQ(DriveTypeProbe(dir.path()).type("/opt"), 0);
}

TEST(DriveType, ParsesOptionalFieldsAndSkipsBadLines) {
    const auto m = kvq::sys::parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/a\\040b rw,noatime master:1 shared:2 - ext3 /dev/root rw\n"
        "garbage\n"
        "1 2 x / / rw - ext4 /dev/sda1 rw\n");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].major, 98);
    EXPECT_EQ(m[0].mountPoint, "/mnt/a b");
    EXPECT_EQ(m[0].fsType, "ext3");
    EXPECT_EQ(m[0].source, "/dev/root");
}
