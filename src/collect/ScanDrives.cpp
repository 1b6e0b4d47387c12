/*
 * Maps drive letters to mount points and reads the labels of those mounts for the scan's drive
 * combo. DriveList supplies the letter and mount pairs, and mountOfDrive and GETVOLINFO resolve a
 * letter through it. driveItems picks its letters from hardware row 7 of the card.
 */
#include "collect/ScanDrives.h"

#include <system_error>

#include "platform/files/VolumeLabel.h"
#include "platform/text/TextUtil.h"

namespace kvq::collect {

std::vector<DriveMount> LogicalDiskDriveList::drives() const {
    std::vector<DriveMount> out;
    const auto service = locator_.ConnectServer(computer_);
    for (const sysinfo::Object& o : service->ExecQuery("SELECT * FROM Win32_LogicalDisk")) {
        DriveMount d{sysinfo::propertyText(o.get("DeviceID")),
                     sysinfo::propertyText(o.get("VolumeName"))};
        // Only entries whose DeviceID is a single letter and a colon, and whose VolumeName is an
        // absolute path, are kept.
        if (d.letter.size() == 2 && d.letter[1] == ':' && d.mountPoint.starts_with('/')) {
            out.push_back(std::move(d));
        }
    }
    return out;
}

std::optional<std::string> mountOfDrive(const DriveList& drives, std::string_view letter) {
    if (letter.size() != 2 || letter[1] != ':') {
        return std::nullopt;
    }
    // The first entry with a matching letter wins. Each call asks the list afresh, which for
    // LogicalDiskDriveList means a new connection and query.
    for (const DriveMount& d : drives.drives()) {
        if (d.letter.size() == 2 && text::upperAscii(d.letter[0]) == text::upperAscii(letter[0]) &&
            d.letter[1] == ':') {
            return d.mountPoint;
        }
    }
    return std::nullopt;
}

std::string GETVOLINFO(const DriveList& drives, std::string_view root,
                       const std::filesystem::path& fsRoot) {
    if (root.empty()) {
        std::error_code ec;
        const auto here = std::filesystem::current_path(ec);
        if (ec) {
            return {};
        }
        return files::volumeLabel(files::mountPointOf(here.string(), fsRoot), fsRoot);
    }
    const auto mount = mountOfDrive(drives, root.substr(0, 2));
    // Anything after the letter must be empty, a single backslash or a single slash, so
    // "C:\Windows" yields empty text.
    const std::string_view rest = root.substr(std::min<std::size_t>(2, root.size()));
    if (!mount || !(rest.empty() || rest == "\\" || rest == "/")) {
        return {};
    }
    return files::volumeLabel(*mount, fsRoot);
}

std::vector<std::string> driveItems(const CardState& card, const DriveList& drives,
                                    const std::filesystem::path& fsRoot) {
    std::vector<std::string> items;
    // Row 7 of the hardware section lists the local fixed disks as "C:(ext4 Tot:...".
    if (card.ACOMPDATA.size() < 7) {
        return items;
    }
    const std::string& disks = card.ACOMPDATA[6].value;
    for (char letter = 'C'; letter <= 'W'; ++letter) {
        const std::string drive = std::string(1, letter) + ":";
        if (disks.find(drive + "(") == std::string::npos) {
            continue;
        }
        // A letter whose label cannot be read still gets an item, shown as "D: [  ]".
        items.push_back(drive + " [ " + GETVOLINFO(drives, drive + "\\", fsRoot) + " ]");
    }
    return items;
}

}  // namespace kvq::collect
