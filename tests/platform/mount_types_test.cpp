#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sysinfo/LinuxSystem.h"
#include "platform/system/DriveType.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

// A machine whose root is a local disk and whose /mnt/share is a mount of one type.
struct ShareMachine {
    test::TempDir dir;
    explicit ShareMachine(const std::string& fsType) {
        fs::create_directories(dir / "proc/self");
        fs::create_directories(dir / "mnt/share");
        std::ofstream(dir / "proc/self/mountinfo")
            << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
               "40 22 0:50 / /mnt/share rw,relatime shared:9 - "
            << fsType << " server:/export rw\n";
    }
    int driveType() const { return sys::DriveTypeProbe(dir.path()).type("/mnt/share"); }
    // The logical disks of the computer's reading: drive letter and drive type of each.
    std::vector<std::string> logicalDisks() const {
        sysinfo::LinuxHostCalls calls;
        calls.space = [](const std::string&) { return std::optional<sysinfo::FsSpace>(); };
        auto s = sysinfo::LinuxLocator(dir.path(), calls).ConnectServer("pc");
        std::vector<std::string> out;
        for (const auto& o : s->ExecQuery("SELECT * FROM Win32_LogicalDisk")) {
            out.push_back(sysinfo::propertyText(o.get("DeviceID")) + " " +
                          sysinfo::propertyText(o.get("DriveType")));
        }
        return out;
    }
};

}  // namespace

// The drive type and the list of logical disks agree on which mounts are shares: a share is
// a network drive and one of the logical disks, anything else without a device is neither.
TEST(MountTypes, DriveTypeAndLogicalDisksAgree) {
    struct Case {
        const char* fsType;
        bool network;
    };
    const Case cases[] = {
        {"nfs", true},
        {"nfs4", true},
        {"cifs", true},
        {"smb3", true},
        {"smbfs", true},
        {"ncpfs", true},
        {"afs", true},
        {"ceph", true},
        {"glusterfs", true},
        {"9p", true},
        {"davfs", true},
        {"fuse.sshfs", true},
        {"fuse.rclone", true},
        {"fuse.davfs2", true},
        {"fuse.s3fs", true},
        {"fuse.gcsfuse", true},
        {"fuse.curlftpfs", true},
        {"fuse.smbnetfs", true},
        {"fuse.glusterfs", true},
        {"fuse", false},
        {"fuse.portal", false},
        {"fuse.sshfsx", false},
        {"nfsd", false},
        {"ext4", false},
        {"overlay", false},
    };
    for (const auto& c : cases) {
        const ShareMachine m(c.fsType);
        EXPECT_EQ(m.driveType() == sys::DriveNetwork, c.network) << c.fsType;
        const std::vector<std::string> expected =
            c.network ? std::vector<std::string>{"C: 0", "D: 4"} : std::vector<std::string>{"C: 0"};
        EXPECT_EQ(m.logicalDisks(), expected) << c.fsType;
    }
}
