#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/files/TempNames.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

// Makes the file, its trailing "XXXXXX" replaced by random characters, and returns it open for
// reading and writing (closed on exec), or -1. Unlike mkstemp's private files, a new table or
// archive gets the permissions the umask gives every other new file.
int openUnique(std::string& name) {
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const size_t n = name.size();
    if (n < 6 || name.compare(n - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = n - 6; i < n; ++i) {
            name[i] = kChars[random() % 36];
        }
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

fs::path folderOf(const fs::path& target) {
    const fs::path parent = target.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

std::error_code systemError(int err) {
    return {err != 0 ? err : EIO, std::generic_category()};
}

}  // namespace

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path makeUniqueFile(const fs::path& pattern) {
    std::string name = pattern.string();
    const int fd = openUnique(name);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return name;
}

AtomicFile::AtomicFile(const fs::path& target) : target_(target) {
    std::string name =
        (folderOf(target) / temporaryPattern("." + target.filename().string())).string();
    fd_ = openUnique(name);
    if (fd_ < 0) {
        error_ = systemError(errno);
        return;
    }
    temp_ = name;
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd_, st.st_mode & 07777);
    }
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) {
        error_ = systemError(errno);
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!done_ && !temp_.empty()) {
        out_.close();
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

bool AtomicFile::failed(int err) {
    error_ = systemError(err);
    return false;
}

bool AtomicFile::close() {
    if (closed_) {
        return true;
    }
    if (!out_.is_open()) {
        return false;
    }
    errno = 0;
    out_.flush();
    const bool written = out_.good();
    out_.close();
    if (!written || out_.fail()) {
        return failed(errno);
    }
    if (::fsync(fd_) != 0) {
        return failed(errno);
    }
    closed_ = true;
    return true;
}

bool AtomicFile::commit() {
    if (done_ || !close()) {
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return failed(errno);
    }
    done_ = true;
    ::close(fd_);
    fd_ = -1;
    syncFolder(folderOf(target_));
    return true;
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (!file.ok()) {
        return false;
    }
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.commit();
}

bool copyFileAtomically(const fs::path& from, const fs::path& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = from.string() + ": " + systemError(errno).message();
        return false;
    }
    AtomicFile file(to);
    if (!file.ok()) {
        error = file.error().message();
        return false;
    }
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        file.stream().write(buffer, in.gcount());
    }
    if (!in.eof()) {
        error = from.string() + ": " + systemError(errno).message();
        return false;
    }
    if (!file.commit()) {
        error = file.error().message();
        return false;
    }
    return true;
}

ScratchFile::ScratchFile(const fs::path& folder) {
    path_ =
        makeUniqueFile((folder.empty() ? fs::path(".") : folder) / temporaryPattern("kvq-scratch"));
    if (!path_.empty()) {
        io_.open(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    }
}

ScratchFile::~ScratchFile() {
    io_.close();
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

}  // namespace kvq::files
