#pragma once
// File access of the engine: descriptors, whole reads and writes, locks, and the replacement
// of a file through a temporary file in the same folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
