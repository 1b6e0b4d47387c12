/*
 * Writes files so that a target is replaced whole or not at all. AtomicFile makes a uniquely named
 * temporary beside the target, and its Buffer sends the stream's bytes straight to that descriptor
 * while WriteOut starts the disk write-out each 16 MiB. close() flushes and fsyncs, commit()
 * renames over the target and syncs the folder, and the destructor removes the temporary unless
 * commit succeeded. writeFileAtomically and copyFileAtomically are one-call uses of it; the other
 * functions build disk-full messages, unique empty files and self-removing scratch files.
 */
#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "platform/fault/Durable.h"
#include "platform/files/TempNames.h"
#include "platform/system/Cause.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

// Makes the file, its trailing "XXXXXX" replaced by random characters, and returns it open for
// reading and writing (closed on exec), or -1. Unlike mkstemp's private files, a new table or
// archive gets the permissions the umask gives every other new file.
int openUnique(std::string& name) {
    // 36 characters, so random() % 36 can pick each of them for each of the six places.
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const size_t n = name.size();
    // The pattern must end in six X's; a shorter or different ending fails with EINVAL before any
    // file is made.
    if (n < 6 || name.compare(n - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    std::random_device random;
    // O_EXCL makes open fail with EEXIST when the name is taken, so a clash only draws new
    // characters; any other error returns at once, and after 100 clashes -1 comes back with errno
    // still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = n - 6; i < n; ++i) {
            name[i] = kChars[random() % 36];
        }
        // Mode 0666 is reduced by the umask, as for any other new file.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

fs::path folderOf(const fs::path& target) {
    const fs::path parent = target.parent_path();
    // A bare name such as "table.dbf" has an empty parent; "." keeps both the temporary and the
    // folder sync in the working folder.
    return parent.empty() ? fs::path(".") : parent;
}

std::error_code systemError(int err) {
    // A zero err becomes EIO, so a failure never gives an error_code that tests false.
    return {err != 0 ? err : EIO, std::generic_category()};
}

}  // namespace

// The stream's bytes go straight to the temporary file's descriptor, and the reason of a failed
// write is kept: a stream of the library forgets it, and a full disk would read as an I/O error.
class AtomicFile::Buffer : public std::streambuf {
  public:
    // The put area is the 64 KiB data_ array: small writes collect there until drain() writes them
    // out.
    explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
    int error() const { return error_; }

  protected:
    // Called when the put area is full: writes it out, then stores c in the emptied buffer; eof
    // tells the ostream to set badbit.
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Writes smaller than the buffer go through the base class, which fills the put area;
        // larger ones drain what is buffered first, to keep the order, then go straight to the
        // descriptor.
        if (n < static_cast<std::streamsize>(sizeof data_)) {
            return std::streambuf::xsputn(s, n);
        }
        return drain() && writeAll(s, static_cast<size_t>(n)) ? n : 0;
    }
    int sync() override { return drain() ? 0 : -1; }

  public:
    // Copies `length` bytes of `in` from its offset after the buffered bytes: in the kernel,
    // else through the buffer where the two files do not allow it.
    bool append(int in, uint64_t length) {
        // Buffered bytes must reach the file first, so that the copied bytes land after them.
        if (!drain()) {
            return false;
        }
        bool inKernel = true;
        while (error_ == 0 && length > 0) {
            // At most 1 GiB per call: a length of 3 GiB takes three passes.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(length, 1u << 30));
            ssize_t n;
            if (inKernel) {
                // Null offsets make both descriptors' own positions advance, so `in` is read from
                // where it stands and the output continues after what was written.
                n = ::copy_file_range(in, nullptr, fd_, nullptr, want, 0);
                // These errors mean the kernel cannot copy between these two files; the same chunk
                // is retried through read and write, and that path is kept for the rest.
                if (n < 0 &&
                    (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                    inKernel = false;
                    continue;
                }
            } else {
                n = ::read(in, data_, std::min(want, sizeof data_));
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A read of 0 bytes means the source ended before `length` bytes.
            if (n <= 0) {
                error_ = n < 0 && errno != 0 ? errno : EIO;  // a source shorter than said: EIO
                break;
            }
            if (inKernel) {
                // copy_file_range bypasses writeAll, so the byte count and the write-out progress
                // are kept here.
                written_ += static_cast<uint64_t>(n);
                writeOut_.wrote(fd_, written_);
            } else if (!writeAll(data_, static_cast<size_t>(n))) {
                break;
            }
            length -= static_cast<uint64_t>(n);
        }
        return error_ == 0;
    }

  private:
    bool drain() {
        // The put area is reset even when the write fails: the unwritten bytes are dropped and the
        // reason stays in error_.
        const bool written = writeAll(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(data_, data_ + sizeof data_);
        return written;
    }
    bool writeAll(const char* from, size_t n) {
        // Once error_ is set, no further write is tried: a failed Buffer stays failed.
        while (error_ == 0 && n > 0) {
            const ssize_t r = ::write(fd_, from, n);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                // A write of 0 bytes counts as a failure, so the loop cannot spin.
                error_ = r < 0 && errno != 0 ? errno : EIO;
                break;
            }
            from += r;
            n -= static_cast<size_t>(r);
            written_ += static_cast<uint64_t>(r);
        }
        writeOut_.wrote(fd_, written_);
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    uint64_t written_ = 0;
    WriteOut writeOut_;
    char data_[64 * 1024];
};

void WriteOut::wrote(int fd, uint64_t end) {
    // With handedOver_ 0 and end at 20 MiB, 20 >= 16, so the write-out of bytes 0 to 20 MiB starts
    // and the next needs end >= 36 MiB. SYNC_FILE_RANGE_WRITE only starts writes; their errors
    // come back from fsync.
    if (end - handedOver_ >= kStep) {
        ::sync_file_range(fd, static_cast<off_t>(handedOver_),
                          static_cast<off_t>(end - handedOver_), SYNC_FILE_RANGE_WRITE);
        handedOver_ = end;
    }
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped, and fsync's result is not checked.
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
    // The temporary lies in the target's folder because rename replaces only within one file
    // system.
    std::string name =
        (folderOf(target) / temporaryPattern("." + target.filename().string())).string();
    fd_ = openUnique(name);
    // buffer_ stays null, so ok() is false and append, close and commit all fail.
    if (fd_ < 0) {
        error_ = systemError(errno);
        return;
    }
    temp_ = name;
    KVQ_DURABLE(fault::Durable::Write, temp_);
    // A replaced file keeps its permissions.
    struct stat st {};
    // Only the permission bits are copied; with no regular target the umask-based mode stays.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd_, st.st_mode & 07777);
    }
    buffer_ = std::make_unique<Buffer>(fd_);
    // out_ was built with no buffer and so in a failed state; rdbuf() clears that state as it sets
    // the buffer.
    out_.rdbuf(buffer_.get());
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    // Without a successful commit the temporary is removed and the target is untouched.
    if (!done_ && !temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

bool AtomicFile::failed(int err) {
    error_ = systemError(err);
    return false;
}

bool AtomicFile::append(const fs::path& from, std::uint64_t length) {
    // A stream already in error gets nothing appended, so no bytes land after a gap.
    if (!buffer_ || !out_.good()) {
        return false;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return failed(errno);
    }
    const bool copied = buffer_->append(in, length);
    ::close(in);
    if (!copied) {
        // badbit makes the later close() and commit() fail too, not only this call.
        out_.setstate(std::ios::badbit);
        return failed(buffer_->error());
    }
    return true;
}

bool AtomicFile::close() {
    // A second close, such as the one commit() makes after an explicit close, does nothing.
    if (closed_) {
        return true;
    }
    if (!buffer_) {
        return false;
    }
    out_.flush();
    if (!out_.good() || buffer_->error() != 0) {
        return failed(buffer_->error());
    }
    // The data must be on disk before the rename, or a crash right after it could show the new
    // name with missing bytes.
    if (::fsync(fd_) != 0) {
        return failed(errno);
    }
    closed_ = true;
    return true;
}

bool AtomicFile::commit() {
    // A second commit returns false; a failed close leaves the temporary for the destructor to
    // remove.
    if (done_ || !close()) {
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return failed(errno);
    }
    // Set before anything else, so that the destructor never removes the renamed file.
    done_ = true;
    ::close(fd_);
    fd_ = -1;
    // The rename lives in the folder's entries; syncing the folder makes it last through a crash.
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

bool copyFileAtomically(const fs::path& from, const fs::path& to, std::string& error,
                        std::error_code* cause) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = from.string() + ": " + sys::causeWords(systemError(errno));
        return false;
    }
    AtomicFile file(to);
    const auto failed = [&] {
        error = sys::causeWords(file.error());
        if (cause != nullptr) {
            *cause = file.error();
        }
        return false;
    };
    if (!file.ok()) {
        return failed();
    }
    char buffer[64 * 1024];
    // Ends when the source runs out (the last short chunk's gcount bytes are still written) or a
    // write fails.
    while (in && file.stream()) {
        in.read(buffer, sizeof buffer);
        file.stream().write(buffer, in.gcount());
    }
    // A good stream with the source not at its end means the read failed, so the source is named.
    if (file.stream() && !in.eof()) {
        error = from.string() + ": " + sys::causeWords(systemError(errno));
        return false;
    }
    if (!file.commit()) {
        return failed();
    }
    return true;
}

bool isDiskFull(int err) {
    return err == ENOSPC || err == EDQUOT;
}

std::string diskFullText(const std::string& file, const std::string& notDone) {
    return "Недостаточно места на диске для файла " + file + ": " + notDone +
           ". Освободите место на диске и повторите.";
}

std::string notWrittenText(const fs::path& file, const std::error_code& cause,
                           const std::string& notDone) {
    return isDiskFull(cause) ? diskFullText(file.string(), notDone)
                             : "Не удалось записать файл " + file.string() + sys::reasonLine(cause);
}

ScratchFile::ScratchFile(const fs::path& folder) {
    path_ =
        makeUniqueFile((folder.empty() ? fs::path(".") : folder) / temporaryPattern("kvq-scratch"));
    if (!path_.empty()) {
        // The file already exists from makeUniqueFile; trunc lets in|out open it empty for both
        // reading and writing.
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
