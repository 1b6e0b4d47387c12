/*
 * Finds the label of a mounted file system, reading every input as a file below a root folder.
 * volumeLabel takes the last mountinfo entry for the mount point, resolves its /dev source and
 * rebuilds its device number from the entry's major and minor. It then matches that pair first
 * against the by-label links and then against the blkid cache lines. mountPointOf reads the same
 * table to pick the longest mount point that mountHolds accepts for a path.
 */
#include "platform/files/VolumeLabel.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/ReadFile.h"
#include "platform/system/MountTable.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxTableSize = 1 << 20;

fs::path below(const fs::path& root, const fs::path& systemPath) {
    // relative_path drops the leading slash, so root /tmp/t and /proc/self/mountinfo give
    // /tmp/t/proc/self/mountinfo; an absolute right side would make operator/ discard the root.
    return root / systemPath.relative_path();
}

// Follows the links of the last path component inside the root; the result is a path of the
// system being read (not prefixed by the root).
fs::path resolveIn(const fs::path& root, fs::path p) {
    p = p.lexically_normal();
    // At most 16 links are followed, so a loop of links ends at whatever path was reached; a
    // non-link or an unreadable link stops the walk earlier.
    for (int hops = 0; hops < 16; ++hops) {
        std::error_code ec;
        const fs::path full = below(root, p);
        if (!fs::is_symlink(full, ec)) {
            break;
        }
        const fs::path target = fs::read_symlink(full, ec);
        if (ec) {
            break;
        }
        // A relative target is taken from the link's folder: by-label/DATA pointing to ../../sda1
        // becomes /dev/sda1.
        p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    return p;
}

std::optional<dev_t> blockDevice(const fs::path& full) {
    struct stat st {};
    // stat follows links, and only a block device yields a number, so in a captured tree of plain
    // files only paths can match.
    if (::stat(full.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        return std::nullopt;
    }
    return st.st_rdev;
}

// udev writes unsafe bytes of a label as \xNN.
std::string decodeUdev(std::string_view s) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A trailing \x4 or a pair that is not hex is copied as it stands; My\x20Disk becomes My
        // Disk.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 &&
            hex(s[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3])));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

struct Device {
    fs::path path;  // resolved, of the system being read
    dev_t number;
};

std::string labelFromByLabel(const fs::path& root, const Device& dev) {
    const fs::path dir = below(root, "/dev/disk/by-label");
    std::error_code ec;
    std::vector<fs::path> links;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        links.push_back(it->path());
    }
    // Sorting makes the first match, and so the label returned, independent of the order the
    // folder lists its entries in.
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        const fs::path target = resolveIn(root, "/dev/disk/by-label" / link.filename());
        const auto number = blockDevice(below(root, target));
        if (target == dev.path || (number && *number == dev.number)) {
            return decodeUdev(link.filename().string());
        }
    }
    return {};
}

// The value of NAME="..." in a blkid cache line; backslash escapes the next character.
std::optional<std::string> attribute(std::string_view line, std::string_view name) {
    // The leading space keeps LABEL from matching the tail of PARTLABEL.
    const std::string key = " " + std::string(name) + "=\"";
    const auto at = line.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = at + key.size(); i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            out.push_back(line[++i]);
        } else if (line[i] == '"') {
            return out;
        } else {
            out.push_back(line[i]);
        }
    }
    return std::nullopt;
}

// Lines of the cache: <device DEVNO="0x0801" LABEL="..." UUID="..." TYPE="ext4">/dev/sda1</device>
std::string labelFromBlkid(const fs::path& root, const Device& dev) {
    for (const char* cache : {"/run/blkid/blkid.tab", "/etc/blkid.tab"}) {
        const auto text = readFileCapped(below(root, cache), kMaxTableSize);
        if (!text) {
            continue;
        }
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            const auto open = line.find('>');
            const auto close = line.find("</device>");
            if (line.rfind("<device", 0) != 0 || open == std::string::npos ||
                close == std::string::npos || close < open) {
                continue;
            }
            const fs::path path = resolveIn(root, line.substr(open + 1, close - open - 1));
            bool same = path == dev.path;
            // strtoull with base 0 reads 0x0801 as hex; the whole value must parse, and DEVNO is
            // only consulted when the paths differ.
            if (const auto devno = attribute(line, "DEVNO"); devno && !same) {
                char* end = nullptr;
                const unsigned long long n = std::strtoull(devno->c_str(), &end, 0);
                same = end != devno->c_str() && *end == '\0' && n == dev.number;
            }
            if (same) {
                // The first matching line ends the search even when it has no LABEL; the /run
                // cache is read before the /etc one.
                return attribute(line, "LABEL").value_or("");
            }
        }
    }
    return {};
}

}  // namespace

std::string volumeLabel(const std::string& mountPoint, const fs::path& root) {
    const auto text = readFileCapped(below(root, "/proc/self/mountinfo"), kMaxTableSize);
    if (!text || mountPoint.empty()) {
        return {};
    }
    const std::string want = fs::path(mountPoint).lexically_normal().string();
    std::optional<sys::MountEntry> entry;
    for (const auto& m : sys::parseMountInfo(*text)) {
        if (fs::path(m.mountPoint).lexically_normal().string() == want) {
            entry = m;  // a later mount hides an earlier one
        }
    }
    if (!entry || entry->source.rfind("/dev/", 0) != 0) {
        return {};
    }
    // makedev rebuilds the number that stat reports in st_rdev, letting links and DEVNO match a
    // source whose path differs.
    const Device dev{resolveIn(root, entry->source), makedev(static_cast<unsigned>(entry->major),
                                                             static_cast<unsigned>(entry->minor))};
    if (std::string label = labelFromByLabel(root, dev); !label.empty()) {
        return label;
    }
    // The blkid caches are only read when no link matched or the matching link decoded to an empty
    // label.
    return labelFromBlkid(root, dev);
}

std::string mountPointOf(const std::string& path, const fs::path& root) {
    const auto text = readFileCapped(below(root, "/proc/self/mountinfo"), kMaxTableSize);
    std::string best = "/";
    if (!text) {
        return best;
    }
    const std::string p = fs::path(path).lexically_normal().string();
    for (const auto& m : sys::parseMountInfo(*text)) {
        // Among entries of equal length the later one wins; with no holder the answer stays /.
        if (sys::mountHolds(m.mountPoint, p) && m.mountPoint.size() >= best.size()) {
            best = m.mountPoint;
        }
    }
    return best;
}

}  // namespace kvq::files
