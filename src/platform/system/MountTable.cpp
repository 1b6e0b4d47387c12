/*
 * Turns the text of a mountinfo file into MountEntry records, and answers two questions about
 * mounts: whether a mount point contains a path, and whether a file-system type is a network
 * share. parseMountInfo splits each line on whitespace. This works because mount points, roots and
 * sources write blanks as octal escapes, which unescape turns back into bytes. The other functions
 * only compare strings, and no state is shared.
 */
#include "platform/system/MountTable.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace kvq::sys {

namespace {

// Mount points escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view s) {
    const auto oct = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape is a backslash and exactly three octal digits: "\040" gives 0*64 + 4*8 + 0 =
        // 32, a blank. Any other backslash is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && oct(s[i + 1]) && oct(s[i + 2]) && oct(s[i + 3])) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::string MountEntry::device() const {
    // Major 8 and minor 1 give "8:1".
    return std::to_string(major) + ":" + std::to_string(minor);
}

std::vector<MountEntry> parseMountInfo(const std::string& text) {
    std::vector<MountEntry> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> f;
        std::string w;
        while (in >> w) {
            f.push_back(w);
        }
        // id parent maj:min root mountpoint options [optional...] - fstype source superoptions
        const auto dash = std::find(f.begin(), f.end(), "-");
        // Six fixed fields must come before the dash, and at least the type and source after it. A
        // line that fails this, such as a blank one, is skipped.
        if (f.size() < 7 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) {
            continue;
        }
        MountEntry m;
        const auto colon = f[2].find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // stoi throws on text without leading digits or on a number out of int range. Only that
        // line is then dropped, not the whole parse.
        try {
            m.major = std::stoi(f[2].substr(0, colon));
            m.minor = std::stoi(f[2].substr(colon + 1));
        } catch (const std::exception&) {
            continue;
        }
        m.root = unescape(f[3]);
        m.mountPoint = unescape(f[4]);
        // The file-system type is kept as written, without unescaping.
        m.fsType = *(dash + 1);
        m.source = unescape(*(dash + 2));
        out.push_back(std::move(m));
    }
    return out;
}

bool mountHolds(std::string_view mountPoint, std::string_view path) {
    // The root holds every absolute path. The boundary test below would fail for it, since its one
    // character is already the separator.
    if (mountPoint == "/") {
        return true;
    }
    if (!path.starts_with(mountPoint)) {
        return false;
    }
    // The match must end at a separator: "/mnt/a" holds "/mnt/a" and "/mnt/a/b" but not "/mnt/ab".
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

bool isNetworkFs(std::string_view fsType) {
    // Kernel clients of shares, then the user-space (FUSE) ones.
    static constexpr std::array<std::string_view, 19> kNetwork = {"nfs",           "nfs4",
                                                                  "cifs",          "smb3",
                                                                  "smbfs",         "ncpfs",
                                                                  "afs",           "ceph",
                                                                  "glusterfs",     "9p",
                                                                  "davfs",         "fuse.sshfs",
                                                                  "fuse.rclone",   "fuse.s3fs",
                                                                  "fuse.gcsfuse",  "fuse.curlftpfs",
                                                                  "fuse.davfs2",   "fuse.smbnetfs",
                                                                  "fuse.glusterfs"};
    // Exact, case-sensitive match, so a type counts only when listed verbatim: plain "fuse" or
    // "nfs3" count as local.
    return std::find(kNetwork.begin(), kNetwork.end(), fsType) != kNetwork.end();
}

}  // namespace kvq::sys
