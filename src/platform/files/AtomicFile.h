#pragma once
// Files written whole or not at all, and scratch files with a name of their own.
#include <filesystem>
#include <fstream>
#include <string_view>

namespace kvq::files {

// A file that replaces `target` only on commit(): the bytes go to a fresh file in the same
// folder, which is flushed to disk and renamed over the target. Without a successful commit the
// temporary file is removed and the target stays as it was.
class AtomicFile {
  public:
    explicit AtomicFile(const std::filesystem::path& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be made.
    bool ok() const { return out_.is_open(); }
    std::ofstream& stream() { return out_; }
    // Flushes the bytes to disk and closes the temporary file; commit() does it when needed.
    bool close();
    // Renames the temporary file over the target.
    bool commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::ofstream out_;
    bool closed_ = false;
    bool done_ = false;
};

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

// Replaces target by these bytes through an AtomicFile: false, with the old file left as it
// was, when they could not all be written.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Makes a new empty file named after `pattern` (which must end in "XXXXXX") and returns its
// path, or an empty path on failure.
std::filesystem::path makeUniqueFile(const std::filesystem::path& pattern);

}  // namespace kvq::files
