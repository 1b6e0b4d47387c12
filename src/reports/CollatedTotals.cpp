#include "reports/CollatedTotals.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/text/Collation.h"

namespace kvq::reports {

namespace {

// A text as written to a scratch file: its length, its value, then its bytes.
constexpr size_t kHead = sizeof(uint32_t) + sizeof(double);

void writeText(std::ostream& out, std::string_view text, double value) {
    char head[kHead];
    const auto length = static_cast<uint32_t>(text.size());
    std::memcpy(head, &length, sizeof length);
    std::memcpy(head + sizeof length, &value, sizeof value);
    out.write(head, kHead);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// The texts of a stretch of a scratch file, read in order through a buffer of its own.
class CollatedTotals::Part {
  public:
    Part(std::fstream& io, uint64_t begin, uint64_t end, size_t buffer)
        : io_(io), fileAt_(begin), end_(end), buffer_(buffer), step_(buffer) {}

    // Reads on from position: from the buffer when it holds it, otherwise in reads that start
    // small, for a stretch of a few texts.
    void seek(uint64_t position) {
        const uint64_t bufferStart = fileAt_ - filled_;
        if (position >= bufferStart && position <= fileAt_) {
            used_ = static_cast<size_t>(position - bufferStart);
            return;
        }
        fileAt_ = position;
        used_ = filled_ = 0;
        step_ = kFirstStep;
    }

    // False at the end of the stretch, or when the file cannot be read (failed() tells).
    bool next(std::string_view& text, double& value) {
        if (!fill(kHead)) {
            return false;
        }
        uint32_t length = 0;
        std::memcpy(&length, buffer_.data() + used_, sizeof length);
        std::memcpy(&value, buffer_.data() + used_ + sizeof length, sizeof value);
        if (!fill(kHead + length)) {
            failed_ = true;  // a text cut short
            return false;
        }
        text = std::string_view(buffer_.data() + used_ + kHead, length);
        used_ += kHead + length;
        return true;
    }
    uint64_t position() const { return fileAt_ - (filled_ - used_); }
    bool failed() const { return failed_; }

  private:
    // At least `need` bytes from used_ on in the buffer; false when the stretch has fewer.
    bool fill(size_t need) {
        if (filled_ - used_ >= need) {
            return true;
        }
        if (failed_) {
            return false;
        }
        const size_t left = filled_ - used_;
        std::memmove(buffer_.data(), buffer_.data() + used_, left);
        used_ = 0;
        filled_ = left;
        if (need > buffer_.size()) {
            buffer_.resize(need);
        }
        const auto n = static_cast<size_t>(std::min<uint64_t>(
            std::max(need - filled_, std::min(step_, buffer_.size() - filled_)), end_ - fileAt_));
        step_ = std::min(step_ * 2, buffer_.size());
        if (n > 0) {
            io_.clear();
            io_.seekg(static_cast<std::streamoff>(fileAt_));
            io_.read(buffer_.data() + filled_, static_cast<std::streamsize>(n));
            if (static_cast<size_t>(io_.gcount()) != n) {
                failed_ = true;
                return false;
            }
            filled_ += n;
            fileAt_ += n;
        }
        if (filled_ < need) {
            failed_ = filled_ > 0;  // bytes that make no whole text
            return false;
        }
        return true;
    }

    static constexpr size_t kFirstStep = 4096;

    std::fstream& io_;
    uint64_t fileAt_;
    uint64_t end_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    size_t filled_ = 0;
    size_t step_;
    bool failed_ = false;
};

CollatedTotals::CollatedTotals(std::filesystem::path folder, size_t room)
    : folder_(std::move(folder)), room_(room) {
    // Set aside, not taken: memory not written takes none.
    bytes_.reserve(room_);
    rows_.reserve(room_ / kRowCost);
}

CollatedTotals::~CollatedTotals() = default;

bool CollatedTotals::add(std::string_view text, double value) {
    if (failed_) {
        return false;
    }
    if (!numbers_) {
        numbers_ = std::make_unique<KeyNumbers>(
            [this](uint32_t row, std::string_view key) { return textOf(row) == key; },
            static_cast<uint32_t>(room_ / kRowCost));
    }
    const auto next = static_cast<uint32_t>(rows_.size());
    const uint32_t row = numbers_->number(text, next);
    if (row != next) {
        rows_[row].value += value;
        return true;
    }
    rows_.push_back(
        {static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(text.size()), value});
    bytes_ += text;
    // A full room goes out with this text; the next starts the room again.
    return bytes_.size() + rows_.size() * kRowCost < room_ || spill();
}

bool CollatedTotals::spill() {
    if (!parts_) {
        parts_ = std::make_unique<files::ScratchFile>(folder_);
        if (!parts_->ok()) {
            failed_ = true;
            return false;
        }
    }
    const uint64_t begin = partBounds_.empty() ? 0 : partBounds_.back().second;
    uint64_t end = begin;
    {
        const CollationOrder order(static_cast<uint32_t>(rows_.size()),
                                   [&](uint32_t row, std::string&) { return textOf(row); });
        std::fstream& io = parts_->stream();
        for (uint32_t i = 0; i < order.size(); ++i) {
            const Row& row = rows_[order[i]];
            writeText(io, textOf(order[i]), row.value);
            end += kHead + row.length;
        }
        if (!io) {
            failed_ = true;
            return false;
        }
    }
    partBounds_.emplace_back(begin, end);
    bytes_.clear();
    rows_.clear();
    numbers_.reset();
    return true;
}

bool CollatedTotals::sort() {
    if (failed_) {
        return false;
    }
    if (!parts_) {
        order_ = std::make_unique<CollationOrder>(
            static_cast<uint32_t>(rows_.size()),
            [&](uint32_t row, std::string&) { return textOf(row); });
        return true;
    }
    if (!rows_.empty() && !spill()) {
        return false;
    }
    std::string().swap(bytes_);
    std::vector<Row>().swap(rows_);
    numbers_.reset();
    return merge();
}

bool CollatedTotals::merge() {
    std::fstream& in = parts_->stream();
    in.flush();
    merged_ = std::make_unique<files::ScratchFile>(folder_);
    if (!in || !merged_->ok()) {
        failed_ = true;
        return false;
    }
    // Half the room for the parts' buffers.
    const size_t buffer =
        std::clamp<size_t>(room_ / 2 / partBounds_.size(), size_t{4} << 10, size_t{1} << 20);
    std::vector<Part> parts;
    parts.reserve(partBounds_.size());
    for (const auto& [begin, end] : partBounds_) {
        parts.emplace_back(in, begin, end, buffer);
    }
    // The first text of each part, least first; of equal texts the earlier part's.
    struct Head {
        std::string_view text;
        double value;
        size_t part;
    };
    const auto after = [](const Head& a, const Head& b) {
        const int c = text::collateCp1251(a.text, b.text);
        return c != 0 ? c > 0 : a.part > b.part;
    };
    std::vector<Head> heads;
    for (size_t p = 0; p < parts.size(); ++p) {
        Head h{{}, 0, p};
        if (parts[p].next(h.text, h.value)) {
            heads.push_back(h);
        }
    }
    std::make_heap(heads.begin(), heads.end(), after);
    std::fstream& out = merged_->stream();
    std::string text;
    double total = 0;
    bool any = false;
    while (!heads.empty()) {
        Head& top = heads.front();
        if (any && top.text == text) {
            total += top.value;
        } else {
            if (any) {
                writeText(out, text, total);
                mergedEnd_ += kHead + text.size();
            }
            text.assign(top.text);
            total = top.value;
            any = true;
        }
        std::pop_heap(heads.begin(), heads.end(), after);
        Head& next = heads.back();
        if (parts[next.part].next(next.text, next.value)) {
            std::push_heap(heads.begin(), heads.end(), after);
        } else {
            heads.pop_back();
        }
    }
    if (any) {
        writeText(out, text, total);
        mergedEnd_ += kHead + text.size();
    }
    out.flush();
    const bool partsRead =
        std::none_of(parts.begin(), parts.end(), [](const Part& p) { return p.failed(); });
    parts.clear();
    parts_.reset();
    if (!partsRead || !out) {
        failed_ = true;
        return false;
    }
    return true;
}

CollatedTotals::Reader CollatedTotals::read(uint64_t position) {
    return Reader(*this, position);
}

CollatedTotals::Reader::Reader(CollatedTotals& totals, uint64_t position)
    : totals_(&totals), at_(position) {
    if (totals.merged_) {
        part_ = std::make_unique<Part>(totals.merged_->stream(), position, totals.mergedEnd_,
                                       size_t{256} << 10);
    }
}

CollatedTotals::Reader::Reader(Reader&&) noexcept = default;
CollatedTotals::Reader& CollatedTotals::Reader::operator=(Reader&&) noexcept = default;
CollatedTotals::Reader::~Reader() = default;

bool CollatedTotals::Reader::next(std::string_view& text, double& total) {
    if (part_) {
        if (part_->next(text, total)) {
            return true;
        }
        totals_->failed_ = totals_->failed_ || part_->failed();
        return false;
    }
    const CollationOrder* order = totals_->order_.get();
    if (order == nullptr || at_ >= order->size()) {
        return false;
    }
    const uint32_t row = (*order)[at_++];
    text = totals_->textOf(row);
    total = totals_->rows_[row].value;
    return true;
}

void CollatedTotals::Reader::seek(uint64_t position) {
    if (part_) {
        part_->seek(position);
    } else {
        at_ = position;
    }
}

uint64_t CollatedTotals::Reader::position() const {
    return part_ ? part_->position() : at_;
}

}  // namespace kvq::reports
