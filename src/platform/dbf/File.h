#pragma once
// File access of the engine: descriptors, whole reads and writes, locks, and the replacement
// of a file through a temporary file in the same folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dbf/MapGuard.h"
#include "platform/files/AtomicFile.h"

namespace kvq::dbf::file {

// An open file descriptor, closed with the object.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

// Every failure throws DbfError with the file's name and the system's reason.
Fd open(const std::filesystem::path& path, bool write);
uint64_t size(const Fd& fd, const std::string& name);
void readAt(const Fd& fd, char* to, size_t n, uint64_t offset, const std::string& name);
void writeAt(const Fd& fd, std::string_view bytes, uint64_t offset, const std::string& name);
// The pieces one after another from offset on, in as few calls as the system takes.
void writeAt(const Fd& fd, std::span<const std::string_view> pieces, uint64_t offset,
             const std::string& name);
// Zero bytes over [from, to) of the file.
void writeZeros(const Fd& fd, uint64_t from, uint64_t to, const std::string& name);

// Puts the file's written bytes and its length on the disk (fdatasync).
void flushData(const Fd& fd, const std::string& name);

// Cuts the file to size bytes, or makes it that long (room taken on the disk at once, so that a
// full disk shows here and not when the room is written).
void resize(const Fd& fd, uint64_t size, const std::string& name);

// A view of a file's bytes (a shared mapping: what is stored in it is in the file at once). It
// may reach past the end of the file so that growth seldom needs a new mapping; only the
// bytes the file has may be touched. A page found missing (the file cut short underneath, its
// drive gone) reads as zeros and marks the view lost (MapGuard.h).
class Mapping {
  public:
    Mapping() = default;
    Mapping(Mapping&& o) noexcept;
    Mapping& operator=(Mapping&& o) noexcept;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping();
    // Makes the view cover at least the first size bytes of the file, writable or not.
    void cover(const Fd& fd, uint64_t size, bool writable, const std::string& name);
    const char* data() const { return data_; }
    char* writable() { return data_; }
    // What was read through the view since a page went missing is not the file's; what was
    // written did not reach it.
    bool lost() const { return guard_.lost(); }

  private:
    void reset();
    char* data_ = nullptr;
    size_t length_ = 0;
    GuardedRange guard_;
};

// A new file written in parts beside path and put in its place at commit() (flushed, locked
// exclusively with flock, renamed over path, folder flushed). Without commit the temporary file
// goes. With checkFree, an existing file at path that another holder keeps locked is refused.
class Replacement {
  public:
    Replacement(const std::filesystem::path& path, bool checkFree, const std::string& name);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    void write(std::string_view bytes);
    // The pieces one after another, as one write.
    void write(std::span<const std::string_view> pieces);
    // Writes over bytes written before (a header once its count is known).
    void writeOver(uint64_t offset, std::string_view bytes);
    // Returns the new file open for reading and writing with the lock held.
    Fd commit();

  private:
    std::string name_;
    Fd old_;  // the file being replaced, kept locked while checkFree asks for it
    std::unique_ptr<files::AtomicFile> out_;
    Fd fd_;
    uint64_t written_ = 0;
    files::WriteOut writeOut_;
};

// flock without waiting: false when another holder keeps it.
bool tryFlock(const Fd& fd, bool exclusive, const std::string& name);
// Whole-file record lock (fcntl) without waiting: false when another process holds it.
bool tryRangeLock(const Fd& fd, bool write, const std::string& name);
void rangeUnlock(const Fd& fd);

// True when the descriptor still refers to the file at path (not one renamed over it).
bool samePath(const Fd& fd, const std::filesystem::path& path);

// Writes bytes as the whole new content of path: a temporary file in the same folder, flushed,
// locked exclusively (flock) and renamed over path. Returns the new file open for reading and
// writing with that lock held. With checkFree, an existing file at path that another holder
// keeps locked is refused rather than replaced.
Fd replace(const std::filesystem::path& path, std::string_view bytes, bool checkFree,
           const std::string& name);

}  // namespace kvq::dbf::file
