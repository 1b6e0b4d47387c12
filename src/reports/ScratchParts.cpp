/*
 * ScratchParts buffers each part's bytes into one lazily made scratch file and records each part's
 * bounds. ScratchStretch reads one part through its own buffer, seeking the shared stream before
 * every read.
 */
#include "reports/ScratchParts.h"

#include <algorithm>

namespace kvq::reports {

ScratchStretch::ScratchStretch(std::fstream& io, uint64_t begin, uint64_t end, size_t buffer)
    : io_(&io), fileAt_(begin), end_(end), buffer_(buffer), step_(buffer) {}

void ScratchStretch::seek(uint64_t position) {
    const uint64_t bufferStart = fileAt_ - filled_;
    // A position inside the bytes already buffered is reached by moving used_, without reading.
    if (position >= bufferStart && position <= fileAt_) {
        used_ = static_cast<size_t>(position - bufferStart);
        return;
    }
    fileAt_ = position;
    used_ = filled_ = 0;
    step_ = kFirstStep;
}

bool ScratchStretch::fill(size_t need) {
    if (filled_ - used_ >= need) {
        return true;
    }
    if (failed_) {
        return false;
    }
    const size_t left = filled_ - used_;
    // Unread bytes move to the front, so a pointer got from data() is invalid after a fill.
    std::memmove(buffer_.data(), buffer_.data() + used_, left);
    used_ = 0;
    filled_ = left;
    if (need > buffer_.size()) {
        buffer_.resize(need);
    }
    // Reads at least what is missing, usually the step, within the stretch: buffer 4096, 10 bytes
    // left, need 16 reads 4086; the step then doubles, up to the buffer's size.
    const auto n = static_cast<size_t>(std::min<uint64_t>(
        std::max(need - filled_, std::min(step_, buffer_.size() - filled_)), end_ - fileAt_));
    step_ = std::min(step_ * 2, buffer_.size());
    if (n > 0) {
        // clear drops an end-of-file state that another stretch's read may have left on the shared
        // stream.
        io_->clear();
        io_->seekg(static_cast<std::streamoff>(fileAt_));
        io_->read(buffer_.data() + filled_, static_cast<std::streamsize>(n));
        if (static_cast<size_t>(io_->gcount()) != n) {
            failed_ = true;
            return false;
        }
        filled_ += n;
        fileAt_ += n;
    }
    if (filled_ < need) {
        // Ending exactly at an item's edge is a clean end; leftover bytes mean a torn item.
        failed_ = filled_ > 0;  // bytes that make no whole item
        return false;
    }
    return true;
}

namespace {
constexpr size_t kWriteBuffer = 256u << 10;
}

void ScratchParts::bytes(std::string_view b) {
    if (failed_) {
        return;
    }
    buffer_ += b;
    end_ += b.size();
    if (buffer_.size() >= kWriteBuffer) {
        writeOut();
    }
}

bool ScratchParts::writeOut() {
    if (failed_) {
        return false;
    }
    // The file is made only at the first write-out.
    if (!file_) {
        file_ = std::make_unique<files::ScratchFile>(folder_);
        if (!file_->ok()) {
            failed_ = true;
            buffer_.clear();
            return false;
        }
    }
    std::fstream& io = file_->stream();
    io.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    failed_ = !io;
    return !failed_;
}

bool ScratchParts::endPart() {
    if (!writeOut()) {
        return false;
    }
    file_->stream().flush();
    if (!file_->stream()) {
        failed_ = true;
        return false;
    }
    bounds_.emplace_back(begin_, end_);
    begin_ = end_;
    return true;
}

ScratchStretch ScratchParts::part(size_t i, size_t buffer) {
    return ScratchStretch(file_->stream(), bounds_[i].first, bounds_[i].second, buffer);
}

std::vector<ScratchStretch> ScratchParts::parts(size_t bytes) {
    // E.g. 4 MiB over 3 parts gives 1 MiB each after clamping, and over 2000 parts 4 KiB each, so
    // the total can pass bytes.
    const size_t each = std::clamp<size_t>(bytes / std::max<size_t>(bounds_.size(), 1),
                                           size_t{4} << 10, size_t{1} << 20);
    std::vector<ScratchStretch> out;
    out.reserve(bounds_.size());
    for (size_t i = 0; i < bounds_.size(); ++i) {
        out.push_back(part(i, each));
    }
    return out;
}

void ScratchParts::clear() {
    file_.reset();
    std::string().swap(buffer_);
    bounds_.clear();
    begin_ = end_ = 0;
    failed_ = false;
}

}  // namespace kvq::reports
