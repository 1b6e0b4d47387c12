/*
 * Keeps each distinct text once, one after another in bytes_, with its start and length in spans_,
 * and numbers the texts through a KeyNumbers made on the first add whose sameKey compares the key
 * against the stored text of that number.
 */
#include "reports/TextRoom.h"

namespace kvq::reports {

TextRoom::TextRoom(size_t bytes, uint32_t most) : most_(most) {
    bytes_.reserve(bytes);
    spans_.reserve(most);
}

std::pair<uint32_t, bool> TextRoom::add(std::string_view text) {
    if (!numbers_) {
        numbers_ = std::make_unique<KeyNumbers>(
            [this](uint32_t n, std::string_view key) { return this->text(n) == key; }, most_);
    }
    const uint32_t fresh = size();
    // The next free number is handed in as the row, so a result other than fresh means the text
    // was met before and nothing is stored.
    const uint32_t n = numbers_->number(text, fresh);
    if (n != fresh) {
        return {n, false};
    }
    spans_.emplace_back(static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(text.size()));
    bytes_ += text;
    return {n, true};
}

void TextRoom::clear() {
    bytes_.clear();
    spans_.clear();
    if (numbers_) {
        numbers_->clear();
    }
}

void TextRoom::release() {
    std::string().swap(bytes_);
    std::vector<std::pair<uint32_t, uint32_t>>().swap(spans_);
    numbers_.reset();
}

}  // namespace kvq::reports
