#pragma once
// The drives the executable scan offers: local mounts presented under drive letters, with the
// labels of their file systems.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CardState.h"
#include "core/Context.h"
#include "platform/sysinfo/Wmi.h"

namespace kvq::collect {

struct DriveMount {
    std::string letter;      // "C:"
    std::string mountPoint;  // "/"
};

// The list of drives of this computer, in letter order.
class DriveList {
  public:
    virtual ~DriveList() = default;
    virtual std::vector<DriveMount> drives() const = 0;
};

class FixedDriveList : public DriveList {
  public:
    explicit FixedDriveList(std::vector<DriveMount> drives) : drives_(std::move(drives)) {}
    std::vector<DriveMount> drives() const override { return drives_; }

  private:
    std::vector<DriveMount> drives_;
};

// The drives as the reading of this computer sees them: the logical disks of the object queries,
// whose DeviceID is the letter and whose VolumeName is the mount point. A failure of the query
// layer is thrown as the reading throws it.
class LogicalDiskDriveList : public DriveList {
  public:
    LogicalDiskDriveList(sysinfo::Locator& locator, std::string computer)
        : locator_(locator), computer_(std::move(computer)) {}
    std::vector<DriveMount> drives() const override;

  private:
    sysinfo::Locator& locator_;
    std::string computer_;
};

// The mount point of a drive letter ("C:", letter case ignored), or nothing.
std::optional<std::string> mountOfDrive(const DriveList& drives, std::string_view letter);

// The volume label of a drive root ("C:\", "C:/" or "C:"); an empty root means the drive of the
// current folder. Empty when the label cannot be read. fsRoot: where the system's files are
// read ("/", or a captured tree).
std::string GETVOLINFO(const DriveList& drives, std::string_view root,
                       const std::filesystem::path& fsRoot = "/");

// The items of the drive combo: for the letters C to W, in order, that occur followed by ":("
// in hardware row 7 of the card, the letter + ": [ " + label + " ]".
std::vector<std::string> driveItems(const CardState& card, const DriveList& drives,
                                    const std::filesystem::path& fsRoot = "/");

}  // namespace kvq::collect
