#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

// mkstemp makes the file private; a new table or archive should read like any other.
constexpr mode_t kNewFileMode = 0644;

// Makes the file and returns it open for reading and writing (closed on exec), or -1.
int openUnique(std::string& name) {
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, kNewFileMode);
    }
    return fd;
}

fs::path folderOf(const fs::path& target) {
    const fs::path parent = target.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::error_code systemError(int err) {
    return {err != 0 ? err : EIO, std::generic_category()};
}

}  // namespace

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
    std::string name = (folderOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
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
    path_ = makeUniqueFile((folder.empty() ? fs::path(".") : folder) / "kvq-scratch-XXXXXX");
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
