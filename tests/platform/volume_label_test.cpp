/*
 * Builds a captured system under a temporary root and checks that volumeLabel and mountPointOf
 * read only from that root. The tree holds a mount table, plain files standing in for devices,
 * label links like udev's, and a blkid cache. The mount table has escaped blanks, a network
 * source, two mounts on one point and a line that does not parse. A label is looked for through
 * the links first, then in the cache, as the cases show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/VolumeLabel.h"
#include "support/TempDir.h"

using namespace kvq;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first. Binary mode writes the text exactly as given.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

void link(const fs::path& p, const fs::path& target) {
    fs::create_directories(p.parent_path());
    fs::create_symlink(target, p);
}

// A captured system: devices are plain files, udev's links point at them.
struct Tree {
    test::TempDir dir;
    Tree() {
        write(dir / "proc/self/mountinfo",
              "27 1 253:0 / / rw - ext4 /dev/mapper/vg-root rw\n"
              "28 27 8:1 / /boot rw - ext4 /dev/sda1 rw\n"
              "29 27 8:17 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n"
              "30 27 8:33 / /srv/data rw - xfs /dev/sdc1 rw\n"
              "31 27 8:49 / /srv/plain rw - ext4 /dev/sdd1 rw\n"
              "32 27 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
              "33 27 8:65 / /srv/over rw - ext4 /dev/sde1 rw\n"
              "34 27 8:81 / /srv/over rw - ext4 /dev/sdf1 rw\n"
              "broken line\n");
        for (const char* d : {"dm-0", "sda1", "sdb1", "sdc1", "sdd1", "sde1", "sdf1"}) {
            write(dir / "dev" / d, "");
        }
        link(dir / "dev/mapper/vg-root", "../dm-0");
        link(dir / "dev/disk/by-label/ROOT", "../../dm-0");
        // The link points to an absolute /dev path. The expected label shows it must be resolved
        // inside the tree, not against the running system's /dev.
        link(dir / "dev/disk/by-label/boot", "/dev/sda1");  // an absolute link
        // The link name carries udev's escapes, which must be decoded to get the expected label
        // with a blank and a slash.
        link(dir / "dev/disk/by-label/My\\x20Stick\\x2f2", "../../sdb1");
        link(dir / "dev/disk/by-label/Under", "../../sdf1");
        // A link whose target does not exist must be passed over without failing the lookup.
        link(dir / "dev/disk/by-label/Dangling", "../../nothing");
        // The first entry's label contains escaped quotes. The second entry has no label. The last
        // line breaks off mid-tag, and its label must not be used.
        write(dir / "run/blkid/blkid.tab",
              "<device DEVNO=\"0x0821\" TIME=\"1\" LABEL=\"Data \\\"2\\\"\" "
              "TYPE=\"xfs\">/dev/sdc1</device>\n"
              "<device DEVNO=\"0x0831\" TYPE=\"ext4\">/dev/sdd1</device>\n"
              "<device LABEL=\"Wrong\"\n");
    }
};

}  // namespace

// Each mount point from the table is asked for its label. The unknown path and the empty path must
// give "".
TEST(VolumeLabel, FromUdevLinksOrTheBlkidCache) {
    Tree t;
    struct Case {
        const char* mount;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"/", "ROOT"},                     // through /dev/mapper
        {"/boot", "boot"},                 // absolute link target, kept inside the tree
        {"/media/my disk", "My Stick/2"},  // escapes in the mount table and in the link name
        {"/srv/data", "Data \"2\""},       // blkid cache
        {"/srv/plain", ""},                // no label anywhere
        {"/mnt/nfs", ""},                  // not a device
        {"/srv/over", "Under"},            // the later of two mounts on one point
        {"/nowhere", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::volumeLabel(c.mount, t.dir.path()), c.label) << c.mount;
    }
}

// Without proc/self/mountinfo in the root, no label is found and every path falls back to the "/"
// mount.
TEST(VolumeLabel, NoMountTableGivesNothing) {
    test::TempDir dir;
    EXPECT_EQ(files::volumeLabel("/", dir.path()), "");
    EXPECT_EQ(files::mountPointOf("/home/x", dir.path()), "/");
}

// "/srv/database" starts with the text "/srv/data" but lies outside it, so matching must go by
// whole path components. A mount point with an escaped blank must also be matched in its decoded
// form.
TEST(VolumeLabel, MountPointOfAPath) {
    Tree t;
    EXPECT_EQ(files::mountPointOf("/srv/data/a/b", t.dir.path()), "/srv/data");
    EXPECT_EQ(files::mountPointOf("/srv/database", t.dir.path()), "/");
    EXPECT_EQ(files::mountPointOf("/media/my disk", t.dir.path()), "/media/my disk");
}
