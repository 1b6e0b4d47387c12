#pragma once
// The kind of drive a path lies on, in the numbering the program's run-mode choice uses, found
// from the mount that holds the path (mountinfo) and the block device behind it (sysfs).
#include <filesystem>

#include "platform/system/MountTable.h"

namespace kvq::sys {

enum DriveKind : int {
    DriveUnknown = 0,
    DriveMissing = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveNetwork = 4,
    DriveOptical = 5,
    DriveRam = 6,
};

// Reads everything below a root folder: "/" on the running system, a captured tree in tests
// (root/proc/self/mountinfo, root/sys/block/...). The path itself is looked up below the root.
class DriveTypeProbe {
  public:
    explicit DriveTypeProbe(std::filesystem::path root = "/");
    int type(const std::filesystem::path& path) const;

  private:
    int blockDeviceType(const MountEntry& mount) const;
    std::filesystem::path root_;
};

}  // namespace kvq::sys
