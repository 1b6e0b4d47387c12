#pragma once
// The distinct texts of a pass that totals or groups by text, each kept once, one after another
// in one buffer, and numbered in the order they come.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reports/TablePasses.h"

namespace kvq::reports {

class TextRoom {
  public:
    // What a text takes besides its bytes: its place and its key number (and up to four slots
    // for it).
    static constexpr size_t kTextCost = 2 * sizeof(uint32_t) + 24;

    // Room for `bytes` of texts and `most` texts is set aside, not taken: memory not written
    // takes none.
    TextRoom(size_t bytes, uint32_t most);

    // The number of a text, and whether it came now for the first time.
    std::pair<uint32_t, bool> add(std::string_view text);
    std::string_view text(uint32_t number) const {
        return std::string_view(bytes_).substr(spans_[number].first, spans_[number].second);
    }
    uint32_t size() const { return static_cast<uint32_t>(spans_.size()); }
    // The hash a text was numbered by (before keepTextsOnly): the same for the same text in any
    // room.
    uint32_t hash(uint32_t number) const { return numbers_->hash(number); }
    // The texts' bytes and their costs.
    size_t taken() const { return bytes_.size() + spans_.size() * kTextCost; }
    // No texts; what was set aside, and the numbering's slots as grown, stay.
    void clear();
    // No texts, and the memory given back.
    void release();
    // Numbers no more texts (add must not follow): the texts stay, the numbering goes.
    void keepTextsOnly() { numbers_.reset(); }

  private:
    std::string bytes_;
    std::vector<std::pair<uint32_t, uint32_t>> spans_;  // start and length
    std::unique_ptr<KeyNumbers> numbers_;
    uint32_t most_;
};

}  // namespace kvq::reports
