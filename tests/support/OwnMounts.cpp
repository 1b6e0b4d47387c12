/*
 * Forks children for tests that need Linux mounts or fewer capabilities. inChild runs an entry
 * step and then the body in the child, and the child sends a tagged string back over a pipe, which
 * the parent reads to end of file before reaping the child. The mount, disk-filling, capability
 * and immutable-flag helpers act on the calling process. Inside such a body, their mounts stay in
 * the child's namespace and any dropped rights end with the child.
 */
#include "support/OwnMounts.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kvq::test {

namespace fs = std::filesystem;

namespace {

// write may take only part of the buffer, so the loop resumes at the first unwritten byte. An
// error or a zero-byte write gives false.
bool writeAll(int fd, const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
        if (n <= 0) {
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

// Runs body in a child once enter() (in the child) gave no reason not to: 'N' and the reason,
// or 'A' and the body's answer, come back through a pipe.
std::optional<std::string> inChild(const std::function<std::string()>& enter,
                                   const std::function<std::string()>& body, std::string& why) {
    int up[2];
    if (::pipe(up) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        ::close(up[0]);
        ::close(up[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(up[0]);
        if (const std::string refused = enter(); !refused.empty()) {
            writeAll(up[1], "N" + refused);
            ::_exit(0);
        }
        std::string answer;
        try {
            // Only exceptions derived from std::exception become an answer, which starts with
            // "threw: " once the tag is cut off. Any other exception ends the child without it
            // writing anything.
            answer = "A" + body();
        } catch (const std::exception& e) {
            answer = std::string("Athrew: ") + e.what();
        }
        writeAll(up[1], answer);
        ::_exit(0);
    }
    ::close(up[1]);
    std::string got;
    char buf[4096];
    // read returns 0 only when no write end is left open, which is why the parent closed its own
    // copy first. EINTR is retried, and any other error keeps what has arrived so far.
    for (ssize_t n; (n = ::read(up[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(up[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An empty result means the child wrote nothing before it ended, for example after a crash.
    // The raw wait status is put in why.
    if (got.empty()) {
        why = "the child ended without an answer (status " + std::to_string(status) + ")";
        return std::nullopt;
    }
    if (got[0] == 'N') {
        why = got.substr(1);
        return std::nullopt;
    }
    return got.substr(1);
}

}  // namespace

std::optional<std::string> inOwnMounts(const std::function<std::string()>& body, std::string& why) {
    return inChild(
        [] {
            // Making / recursively private after unshare keeps mounts from propagating between
            // this namespace and the parent's. Either failure refuses with errno's text.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return std::string("no mount namespace of its own: ") + std::strerror(errno);
            }
            return std::string();
        },
        body, why);
}

std::optional<std::string> asAUser(const std::function<std::string()>& body, std::string& why) {
    return inChild(
        [] {
            std::string refused;
            return dropRootOverrides(refused) ? std::string() : refused;
        },
        body, why);
}

bool dropRootOverrides(std::string& why) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, caps) != 0) {
        why = std::string("capget: ") + std::strerror(errno);
        return false;
    }
    // Version 3 capability sets span two 32-bit words: CAP_TO_INDEX picks the word and CAP_TO_MASK
    // picks the bit, so CAP_SYS_RESOURCE (24) is bit 24 of word 0. Clearing the permitted set as
    // well means the process cannot raise these capabilities again.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_SYS_RESOURCE}) {
        caps[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        caps[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
        caps[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
    }
    if (::syscall(SYS_capset, &header, caps) != 0) {
        why = std::string("capset: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool mountSmallDisk(const fs::path& at, size_t bytes, std::string& why) {
    std::error_code ec;
    fs::create_directories(at, ec);
    // nr_inodes=64 limits the number of files as well as the bytes. Mode 0777 lets a process
    // without root's overrides write onto the disk.
    const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=64,mode=0777";
    if (::mount("kvqtest", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why = std::string("cannot mount a small disk: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool mountSmallDiskHolding(const fs::path& folder, size_t bytes, std::string& why) {
    // The copy goes to a sibling folder named "<name>.held", and fs::copy throws on failure. When
    // the mount fails, the held copy is still removed and the folder is left as it was.
    const fs::path held = folder.parent_path() / (folder.filename().string() + ".held");
    fs::copy(folder, held, fs::copy_options::recursive);
    const bool mounted = mountSmallDisk(folder, bytes, why);
    if (mounted) {
        fs::copy(held, folder, fs::copy_options::recursive);
    }
    fs::remove_all(held);
    return mounted;
}

void fillDisk(const fs::path& folder, uintmax_t leave) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Free space is measured again after each flushed 4096-byte block. With leave 8192 and 20480
    // bytes free, three blocks are written before available stops exceeding leave. A failed write
    // also ends the loop.
    while (fs::space(folder).available > leave &&
           filler.write(block.data(), block.size()).flush()) {
    }
}

bool mountReadOnly(const fs::path& folder, std::string& why) {
    // A new bind mount does not take MS_RDONLY, so the folder is first bound onto itself and that
    // bind is then remounted read-only.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        why = std::string("cannot mount read-only: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool giveUpFileRights(std::string& why) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &head, data) != 0) {
        why = std::string("capget: ") + std::strerror(errno);
        return false;
    }
    // Unlike dropRootOverrides, this keeps CAP_SYS_RESOURCE.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
    }
    if (::syscall(SYS_capset, &head, data) != 0) {
        why = std::string("capset: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool setImmutable(const fs::path& file, bool on) {
    // O_NONBLOCK keeps the open from waiting on a FIFO. The flags are read first so that only the
    // immutable bit changes, and changing that bit needs CAP_LINUX_IMMUTABLE.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace kvq::test
