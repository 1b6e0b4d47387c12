#pragma once
// Files written whole or not at all, and scratch files with a name of their own.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace kvq::files {

// Starts the write-out to the disk of a new file while the rest of it is written, a step at a
// time, so that its flush at the end waits for the last step only. Starting it promises
// nothing: what fails in it comes back from that flush.
class WriteOut {
  public:
    static constexpr uint64_t kStep = 16u << 20;
    // The file's bytes up to `end` are written.
    void wrote(int fd, uint64_t end);

  private:
    uint64_t handedOver_ = 0;  // bytes whose write-out was started
};

// A file that replaces `target` only on commit(): the bytes go to a fresh file in the same
// folder (with the permissions of the file it replaces), which is flushed to disk and renamed
// over the target, and the folder is flushed after. Without a successful commit the temporary
// file is removed and the target stays as it was.
class AtomicFile {
  public:
    explicit AtomicFile(const std::filesystem::path& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be made.
    bool ok() const { return buffer_ != nullptr; }
    // Writes to the temporary file; a failed write leaves its reason for error().
    std::ostream& stream() { return out_; }
    // Appends the first `length` bytes of the file `from` after what the stream wrote, copied
    // by the system where it can. False, with the reason for error(), when the file is shorter
    // or cannot be read, or a write fails.
    bool append(const std::filesystem::path& from, std::uint64_t length);
    // The temporary file open for reading and writing until commit (-1 when not made): for
    // callers that write or lock through a descriptor of their own (a dup of it).
    int descriptor() const { return fd_; }
    // Flushes the bytes to disk and closes the temporary file; commit() does it when needed.
    bool close();
    // Renames the temporary file over the target.
    bool commit();
    // The system's reason of the last failure.
    const std::error_code& error() const { return error_; }

  private:
    class Buffer;
    bool failed(int err);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::unique_ptr<Buffer> buffer_;
    std::ostream out_{nullptr};
    int fd_ = -1;
    std::error_code error_;
    bool closed_ = false;
    bool done_ = false;
};

// Replaces target by these bytes through an AtomicFile: false, with the old file left as it
// was, when they could not all be written.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Replaces `to` by a copy of `from` through an AtomicFile; on failure `to` is left as it was and
// error says why (cause, when given, gets the system's reason of a failed write).
bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string& error, std::error_code* cause = nullptr);

// True for the reasons a write gets from a full disk or a full quota.
bool isDiskFull(int err);
inline bool isDiskFull(const std::error_code& ec) {
    return ec.category() == std::generic_category() && isDiskFull(ec.value());
}

// "Недостаточно места на диске для файла <file>: <notDone>." and what the user can do.
std::string diskFullText(const std::string& file, const std::string& notDone);

// Why a file the user asked for was not written, for a stop box: a full disk as diskFullText,
// anything else as "Не удалось записать файл <file>" and the cause's line (sys::reasonLine).
std::string notWrittenText(const std::filesystem::path& file, const std::error_code& cause,
                           const std::string& notDone);

// A file of a unique name in a folder, open for reading and writing, removed with its object.
class ScratchFile {
  public:
    explicit ScratchFile(const std::filesystem::path& folder);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool ok() const { return io_.is_open(); }
    std::fstream& stream() { return io_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::fstream io_;
};

// Flushes a folder's entries (a rename or removal in it) to disk.
void syncFolder(const std::filesystem::path& folder);

// Makes a new empty file named after `pattern` (which must end in "XXXXXX") and returns its
// path, or an empty path on failure.
std::filesystem::path makeUniqueFile(const std::filesystem::path& pattern);

}  // namespace kvq::files
