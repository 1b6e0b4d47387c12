#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace kvq::files {

namespace fs = std::filesystem;

fs::path makeUniqueFile(const fs::path& pattern) {
    std::string name = pattern.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return {};
    }
    // mkstemp makes the file private; a replaced table or archive should read like any other.
    ::fchmod(fd, 0644);
    ::close(fd);
    return name;
}

namespace {

bool syncFile(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

fs::path folderOf(const fs::path& target) {
    const fs::path parent = target.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target) : target_(target) {
    temp_ = makeUniqueFile(folderOf(target) / ("." + target.filename().string() + ".XXXXXX"));
    if (!temp_.empty()) {
        out_.open(temp_, std::ios::binary | std::ios::trunc);
    }
}

AtomicFile::~AtomicFile() {
    if (!done_ && !temp_.empty()) {
        out_.close();
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

bool AtomicFile::close() {
    if (closed_) {
        return true;
    }
    if (!out_.is_open()) {
        return false;
    }
    out_.flush();
    const bool written = out_.good();
    out_.close();
    if (!written || out_.fail() || !syncFile(temp_)) {
        return false;
    }
    closed_ = true;
    return true;
}

bool AtomicFile::commit() {
    if (done_ || !close()) {
        return false;
    }
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        return false;
    }
    done_ = true;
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
