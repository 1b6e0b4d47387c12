/*
 * Linux-specific queries and setup steps that each stand alone: the allocator's mapping bound, the
 * executable's path, the temp folder, the host name, and a per-user private folder checked through
 * an open descriptor.
 */
#include "platform/system/System.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/system/Cause.h"

namespace kvq::sys {

namespace fs = std::filesystem;

void giveBackLargeBlocks() {
    // Setting the bound stops the allocator from moving it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

fs::path executablePath() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    // Any failure to read the link yields an empty path instead of an exception.
    return ec ? fs::path() : p;
}

fs::path systemTempFolder() {
    std::error_code ec;
    auto p = fs::temp_directory_path(ec);
    if (ec || p.empty()) {
        return "/tmp";
    }
    // Without the trailing separator, so that sub-folders join with exactly one.
    while (p.native().size() > 1 && p.native().back() == '/') {
        p = p.native().substr(0, p.native().size() - 1);
    }
    return p;
}

std::string shortHostName(std::string_view host) {
    return std::string(host.substr(0, host.find('.')));
}

std::string networkName() {
    char buf[256] = {};
    // One byte is held back so that buf stays terminated even when the name is cut.
    if (gethostname(buf, sizeof buf - 1) != 0) {
        return {};
    }
    const std::string name = shortHostName(buf);
    const auto first = name.find_first_not_of(" \t\r\n");
    const auto last = name.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

fs::path privateFolder(const fs::path& parent, const std::string& base, std::string& error) {
    const uid_t uid = geteuid();
    const fs::path dir = parent / (base + "-" + std::to_string(uid));
    // EEXIST is not an error here: an existing entry goes through the same checks below as a new
    // one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = dir.string() + ": " + causeWords(causeOf(errno));
        return {};
    }
    // Check what is really there through a descriptor, so that nothing can be swapped in
    // between the check and the change of mode.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = dir.string() + ": " +
                (errno == ELOOP || errno == ENOTDIR ? std::string("не является папкой")
                                                    : causeWords(causeOf(errno)));
        return {};
    }
    struct stat st {};
    // The owner check refuses a folder another user made under the same name. The mode is changed
    // only when group or other bits are set.
    const bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
    if (ok && (st.st_mode & 077) != 0) {
        fchmod(fd, 0700);
    }
    close(fd);
    if (!ok) {
        error = dir.string() + ": папка принадлежит другому пользователю";
        return {};
    }
    return dir;
}

}  // namespace kvq::sys
