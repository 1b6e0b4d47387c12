#pragma once
// The mount table of /proc/<pid>/mountinfo, and which of its file-system types reach over the
// network. The drive-type probe and the reading of the computer's logical disks both read it.
#include <string>
#include <string_view>
#include <vector>

namespace kvq::sys {

struct MountEntry {
    int major = 0;
    int minor = 0;
    std::string root;        // the folder of the file system mounted here, unescaped
    std::string mountPoint;  // unescaped
    std::string fsType;
    std::string source;  // unescaped

    // "major:minor", as udev and sysfs name the device.
    std::string device() const;
};

// Parses the text of /proc/<pid>/mountinfo; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(const std::string& text);

// Is `mountPoint` the path itself or one of its parents? Both are absolute and normal.
bool mountHolds(std::string_view mountPoint, std::string_view path);

// Is a mount of this type a share on another machine?
bool isNetworkFs(std::string_view fsType);

}  // namespace kvq::sys
