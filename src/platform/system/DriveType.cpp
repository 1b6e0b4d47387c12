#include "platform/system/DriveType.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace kvq::sys {

namespace fs = std::filesystem;

namespace {

std::string readFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    if (in) {
        std::getline(in, line);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

}  // namespace

DriveTypeProbe::DriveTypeProbe(fs::path root) : root_(std::move(root)) {}

int DriveTypeProbe::type(const fs::path& path) const {
    std::error_code ec;
    const fs::path rootCanon = fs::canonical(root_, ec);
    if (ec) {
        return DriveUnknown;
    }
    const fs::path inside = rootCanon / path.relative_path();
    if (!fs::exists(inside, ec)) {
        return DriveMissing;
    }
    // Symbolic links are followed to where the files really lie.
    const fs::path real = fs::canonical(inside, ec);
    if (ec) {
        return DriveUnknown;
    }
    const fs::path rel = real.lexically_relative(rootCanon);
    std::string lookup = "/";
    if (!rel.empty() && rel != ".") {
        if (*rel.begin() == "..") {
            return DriveUnknown;  // the link leaves the tree we can describe
        }
        lookup += rel.generic_string();
    }

    std::ifstream in(root_ / "proc/self/mountinfo");
    if (!in) {
        return DriveUnknown;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const auto mounts = parseMountInfo(buf.str());

    // The deepest mount point wins; of equal ones the later line, which is mounted on top.
    const MountEntry* best = nullptr;
    for (const auto& m : mounts) {
        if (mountHolds(m.mountPoint, lookup) &&
            (!best || m.mountPoint.size() >= best->mountPoint.size())) {
            best = &m;
        }
    }
    if (!best) {
        return DriveUnknown;
    }
    const std::string& t = best->fsType;
    if (isNetworkFs(t)) {
        return DriveNetwork;
    }
    if (t == "iso9660" || t == "udf") {
        return DriveOptical;
    }
    if (t == "tmpfs" || t == "ramfs") {
        return DriveRam;
    }
    return blockDeviceType(*best);
}

int DriveTypeProbe::blockDeviceType(const MountEntry& mount) const {
    const fs::path sysBlock = root_ / "sys/block";
    std::error_code ec;
    if (!fs::is_directory(sysBlock, ec)) {
        return DriveUnknown;
    }
    const std::string wanted = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    // File systems such as btrfs report an anonymous device number; their source names the
    // device instead.
    std::string sourceName;
    if (mount.source.rfind("/dev/", 0) == 0) {
        sourceName = fs::path(mount.source).filename().string();
    }

    for (const auto& disk : fs::directory_iterator(sysBlock, ec)) {
        const std::string diskName = disk.path().filename().string();
        // A mapped device (an encrypted volume, LVM) is named by its source below /dev/mapper.
        bool match = readFirstLine(disk.path() / "dev") == wanted || diskName == sourceName ||
                     (!sourceName.empty() && readFirstLine(disk.path() / "dm/name") == sourceName);
        if (!match) {
            for (const auto& part : fs::directory_iterator(disk.path(), ec)) {
                if (fs::is_directory(part.path() / "partition", ec) ||
                    fs::exists(part.path() / "partition", ec)) {
                    if (readFirstLine(part.path() / "dev") == wanted ||
                        part.path().filename() == sourceName) {
                        match = true;
                        break;
                    }
                }
            }
        }
        if (!match) {
            continue;
        }
        if (readFirstLine(disk.path() / "removable") == "1") {
            return DriveRemovable;
        }
        // The sysfs entry links into the device tree; a disk behind a USB controller has "usb"
        // in that path.
        std::string devicePath;
        if (fs::is_symlink(disk.path(), ec)) {
            devicePath = fs::read_symlink(disk.path(), ec).generic_string();
        }
        if (devicePath.find("/usb") != std::string::npos) {
            return DriveRemovable;
        }
        return DriveFixed;
    }
    return DriveUnknown;
}

}  // namespace kvq::sys
