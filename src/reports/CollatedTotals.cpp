/*
 * Implements CollatedTotals. add keeps each distinct text once in the room with a running sum, and
 * when the room is full, spill writes its rows in collation order as one part of a scratch file.
 * sort then either orders the rows still in memory, when no part was written, or spills the rest
 * and merges all parts into one merged part, summing byte-equal texts across parts. A Reader walks
 * whichever result sort left: the records of the merged part, or the rows of the in-memory order.
 * The calls must go add, then sort, then read, and a scratch failure sets failed_ and stops
 * further work.
 */
#include "reports/CollatedTotals.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/text/Collation.h"

namespace kvq::reports {

namespace {

// A text as written to a scratch file: its length, its value, then its bytes.
constexpr size_t kHead = sizeof(uint32_t) + sizeof(double);

// The length and value are copied in the machine's byte order, and nextText reads them back the
// same way.
void writeText(ScratchParts& out, std::string_view text, double value) {
    out.word(static_cast<uint32_t>(text.size()));
    out.word(value);
    out.bytes(text);
}

// The next text of a stretch and its value; false at its end, or when the file cannot be read
// (the stretch's failed() tells).
bool nextText(ScratchStretch& part, std::string_view& text, double& value) {
    // Returning false here, with nothing taken, is the normal end of a stretch.
    if (!part.fill(kHead)) {
        return false;
    }
    uint32_t length = 0;
    std::memcpy(&length, part.data(), sizeof length);
    std::memcpy(&value, part.data() + sizeof length, sizeof value);
    // A head without all of its text bytes cuts the stretch short instead of yielding a partial
    // text.
    if (!part.fill(kHead + length)) {
        part.cutShort();
        return false;
    }
    // The view points into the stretch's buffer; take moves past the record, and the next fill may
    // reuse that memory.
    text = std::string_view(part.data() + kHead, length);
    part.take(kHead + length);
    return true;
}

}  // namespace

CollatedTotals::CollatedTotals(std::filesystem::path folder, size_t room)
    : room_(room),
      texts_(room, static_cast<uint32_t>(room / kRowCost)),
      parts_(folder),
      merged_(folder) {
    // values_ is reserved for as many rows as texts_ was sized for.
    values_.reserve(room_ / kRowCost);
}

CollatedTotals::~CollatedTotals() = default;

bool CollatedTotals::add(std::string_view text, double value) {
    if (failed_) {
        return false;
    }
    const auto [row, fresh] = texts_.add(text);
    if (!fresh) {
        // A repeated text only grows its sum and takes no new room, so it never causes a spill.
        values_[row] += value;
        return true;
    }
    values_.push_back(value);
    // A full room goes out with this text; the next starts the room again.
    return texts_.taken() + values_.size() * kValueCost < room_ || spill();
}

bool CollatedTotals::spill() {
    {
        // The block ends the order before the part is closed and the room cleared, because its
        // entries name rows of texts_ and it takes room of its own.
        const CollationOrder order(texts_.size(),
                                   [&](uint32_t row, std::string&) { return texts_.text(row); });
        for (uint32_t i = 0; i < order.size(); ++i) {
            writeText(parts_, texts_.text(order[i]), values_[order[i]]);
        }
    }
    if (!parts_.endPart()) {
        // After a failed part, add and sort refuse everything.
        failed_ = true;
        return false;
    }
    texts_.clear();
    values_.clear();
    return true;
}

bool CollatedTotals::sort() {
    if (failed_) {
        return false;
    }
    if (parts_.size() == 0) {
        // Everything fitted in the room, so no file is written and the rows are ordered once for
        // the Reader.
        texts_.keepTextsOnly();
        order_ = std::make_unique<CollationOrder>(
            texts_.size(), [&](uint32_t row, std::string&) { return texts_.text(row); });
        return true;
    }
    // The last add may already have spilled and left the room empty; in that case no empty part is
    // written.
    if (texts_.size() > 0 && !spill()) {
        return false;
    }
    // The room is freed before the merge, which takes half of room_ for its read buffers.
    texts_.release();
    std::vector<double>().swap(values_);
    return merge();
}

bool CollatedTotals::merge() {
    // Half the room for the parts' buffers.
    std::vector<ScratchStretch> parts = parts_.parts(room_ / 2);
    // The first text of each part, least first; of equal texts the earlier part's.
    struct Head {
        std::string_view text;
        double value;
        size_t part;
    };
    const auto after = [](const Head& a, const Head& b) {
        const int c = text::collateCp1251(a.text, b.text);
        // The heap's comparator means "greater", so the least text sits on top; of equal texts,
        // the lower part number comes out first.
        return c != 0 ? c > 0 : a.part > b.part;
    };
    std::vector<Head> heads;
    for (size_t p = 0; p < parts.size(); ++p) {
        Head h{{}, 0, p};
        if (nextText(parts[p], h.text, h.value)) {
            heads.push_back(h);
        }
    }
    std::make_heap(heads.begin(), heads.end(), after);
    std::string text;
    double total = 0;
    bool any = false;
    while (!heads.empty()) {
        Head& top = heads.front();
        // Sums join only byte-equal texts, since collateCp1251 decides the order, not sameness.
        // For example, if part 0 holds ("a",1),("b",2) and part 1 holds ("a",3), the merged part
        // holds ("a",4),("b",2).
        if (any && top.text == text) {
            total += top.value;
        } else {
            if (any) {
                writeText(merged_, text, total);
            }
            // The text is copied because top.text points into a part buffer that the next read of
            // that part may reuse.
            text.assign(top.text);
            total = top.value;
            any = true;
        }
        std::pop_heap(heads.begin(), heads.end(), after);
        Head& next = heads.back();
        // The popped head is refilled from its own part, and an exhausted part drops out of the
        // heap.
        if (nextText(parts[next.part], next.text, next.value)) {
            std::push_heap(heads.begin(), heads.end(), after);
        } else {
            heads.pop_back();
        }
    }
    if (any) {
        writeText(merged_, text, total);
    }
    // A part that failed ended early in nextText, so its texts are missing from the merge and the
    // result counts as failed.
    const bool partsRead = std::none_of(parts.begin(), parts.end(),
                                        [](const ScratchStretch& p) { return p.failed(); });
    // The stretches are released before the files they read from.
    parts.clear();
    parts_.clear();
    if (!partsRead || !merged_.endPart()) {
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
    if (totals.merged_.size() > 0) {
        // The reader gets a 256 KiB buffer, and position is then a byte offset in the merged part.
        part_ = std::make_unique<ScratchStretch>(totals.merged_.part(0, size_t{256} << 10));
        part_->seek(position);
    }
}

CollatedTotals::Reader::Reader(Reader&&) noexcept = default;
CollatedTotals::Reader& CollatedTotals::Reader::operator=(Reader&&) noexcept = default;
CollatedTotals::Reader::~Reader() = default;

bool CollatedTotals::Reader::next(std::string_view& text, double& total) {
    if (part_) {
        if (nextText(*part_, text, total)) {
            return true;
        }
        // At the end of the merged part, a read failure also marks the totals as failed.
        totals_->failed_ = totals_->failed_ || part_->failed();
        return false;
    }
    const CollationOrder* order = totals_->order_.get();
    // Here position is an index into order_; with no order_, as before sort() has run, nothing is
    // read.
    if (order == nullptr || at_ >= order->size()) {
        return false;
    }
    const uint32_t row = (*order)[at_++];
    text = totals_->texts_.text(row);
    total = totals_->values_[row];
    return true;
}

void CollatedTotals::Reader::seek(uint64_t position) {
    if (part_) {
        part_->seek(position);
    } else {
        // Without the merged part, a position is the row index in order_.
        at_ = position;
    }
}

uint64_t CollatedTotals::Reader::position() const {
    return part_ ? part_->position() : at_;
}

}  // namespace kvq::reports
