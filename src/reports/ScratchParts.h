#pragma once
// The parts of a pass that does not fit in memory, written one after another to a scratch file
// and read back in order, several side by side to be merged.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/AtomicFile.h"

namespace kvq::reports {

// A stretch of a scratch file read in order through a buffer of its own.
class ScratchStretch {
  public:
    // The bytes [begin, end) of io, which the stretches of one file share: each read seeks.
    ScratchStretch(std::fstream& io, uint64_t begin, uint64_t end, size_t buffer);

    // At least `need` bytes from data() on; false when the stretch has fewer left, or when the
    // file cannot be read (failed() then tells).
    bool fill(size_t need);
    const char* data() const { return buffer_.data() + used_; }
    void take(size_t bytes) { used_ += bytes; }
    // A word of the stretch, or false as fill.
    template <typename Word>
    bool read(Word& word) {
        if (!fill(sizeof word)) {
            return false;
        }
        std::memcpy(&word, data(), sizeof word);
        take(sizeof word);
        return true;
    }
    // A stretch that ends inside what it was asked for holds bytes that make no whole item.
    void cutShort() { failed_ = true; }

    // Reads on from a position: from the buffer when it holds it, otherwise in reads that
    // start small, for a stretch of a few items.
    void seek(uint64_t position);
    uint64_t position() const { return fileAt_ - (filled_ - used_); }
    bool failed() const { return failed_; }

  private:
    static constexpr size_t kFirstStep = 4096;

    std::fstream* io_;
    uint64_t fileAt_;
    uint64_t end_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    size_t filled_ = 0;
    size_t step_;
    bool failed_ = false;
};

// Parts written one after another to one scratch file in a folder, made when the first part is
// written and removed with the object (or by clear).
class ScratchParts {
  public:
    explicit ScratchParts(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Bytes of the part being written, gathered and written in pieces of a buffer's size.
    template <typename Word>
    void word(Word w) {
        bytes(std::string_view(reinterpret_cast<const char*>(&w), sizeof w));
    }
    void bytes(std::string_view b);
    // Ends the part being written; false when the file could not be made or written, then or
    // with an earlier part.
    bool endPart();
    size_t size() const { return bounds_.size(); }

    // Part i, once ended, read through a buffer of that many bytes.
    ScratchStretch part(size_t i, size_t buffer);
    // Every part, their buffers sharing `bytes` (4 KB to 1 MB each).
    std::vector<ScratchStretch> parts(size_t bytes);
    // No parts, and no file.
    void clear();

  private:
    bool writeOut();

    std::filesystem::path folder_;
    std::unique_ptr<files::ScratchFile> file_;
    std::string buffer_;
    uint64_t begin_ = 0;  // of the part being written
    uint64_t end_ = 0;    // of what is written, buffered or not
    std::vector<std::pair<uint64_t, uint64_t>> bounds_;
    bool failed_ = false;
};

}  // namespace kvq::reports
