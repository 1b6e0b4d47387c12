#include "reports/TablePasses.h"

#include <algorithm>
#include <array>

#include "platform/text/Collation.h"
#include "platform/text/TextUtil.h"

namespace kvq::reports {

namespace {

// The key's hash with its length's low byte on top, so that a key is compared only with keys
// of a length that agrees with its own there.
uint32_t hashOf(std::string_view key) {
    const size_t h = std::hash<std::string_view>{}(key);
    return (static_cast<uint32_t>(h ^ (h >> 32)) & 0x00FFFFFFu) |
           static_cast<uint32_t>(key.size() & 0xFFu) << 24;
}

}  // namespace

void readAhead(const dbf::Table& table, uint32_t recno, int field, size_t bytes) {
    constexpr size_t kLine = 64;
    const std::string_view s = table.storedAt(recno, field);
    const size_t n = std::min(bytes, s.size());
    for (size_t at = 0; at < n; at += kLine) {
        __builtin_prefetch(s.data() + at);
    }
    if (n > 0) {
        __builtin_prefetch(s.data() + n - 1);
    }
}

void scanInTableOrder(dbf::Table& table, const std::function<void(dbf::Table&)>& body) {
    const std::string order = table.currentOrder();
    table.selectOrder("");
    struct Restore {
        dbf::Table& t;
        const std::string& order;
        ~Restore() { t.selectOrder(order); }
    } restore{table, order};
    table.scan(body);
}

KeyNumbers::KeyNumbers(SameKey sameKey, uint32_t most)
    : sameKey_(std::move(sameKey)), slots_(64, 0) {
    keys_.reserve(most);
}

uint32_t KeyNumbers::slotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t s = slots_[i];
        if (s == 0) {
            return static_cast<uint32_t>(i);
        }
        const Key& k = keys_[s - 1];
        if (k.hash == hash && sameKey_(k.row, key)) {
            return static_cast<uint32_t>(i);
        }
    }
}

void KeyNumbers::grow() {
    // Made again from the keys' hashes: the old slots go first, never held beside the new.
    const size_t size = slots_.size() * 2;
    std::vector<uint32_t>().swap(slots_);
    slots_.assign(size, 0);
    const size_t mask = size - 1;
    for (uint32_t n = 0; n < keys_.size(); ++n) {
        size_t i = keys_[n].hash & mask;
        while (slots_[i] != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = n + 1;
    }
}

uint32_t KeyNumbers::number(std::string_view key, uint32_t row) {
    const uint32_t hash = hashOf(key);
    uint32_t slot = slotOf(key, hash);
    if (slots_[slot] != 0) {
        return slots_[slot] - 1;
    }
    if ((keys_.size() + 1) * 2 > slots_.size()) {
        grow();
        slot = slotOf(key, hash);
    }
    keys_.push_back({row, hash});
    slots_[slot] = static_cast<uint32_t>(keys_.size());
    return static_cast<uint32_t>(keys_.size() - 1);
}

void KeyNumbers::clear() {
    keys_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
}

uint32_t KeyNumbers::find(std::string_view key) const {
    const uint32_t s = slots_[slotOf(key, hashOf(key))];
    return s != 0 ? s - 1 : kNone;
}

Grouped::Grouped(const std::vector<uint32_t>& groupOf, uint32_t groups,
                 const std::function<uint32_t(uint32_t)>& itemOf)
    : start_(static_cast<size_t>(groups) + 1, 0) {
    for (const uint32_t g : groupOf) {
        if (g != KeyNumbers::kNone) {
            ++start_[g + 1];
        }
    }
    for (size_t g = 1; g < start_.size(); ++g) {
        start_[g] += start_[g - 1];
    }
    items_.resize(start_.back());
    std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
    for (uint32_t i = 0; i < groupOf.size(); ++i) {
        if (const uint32_t g = groupOf[i]; g != KeyNumbers::kNone) {
            items_[next[g]++] = itemOf(i);
        }
    }
}

std::span<const uint32_t> Grouped::of(uint32_t group) const {
    if (group + 1 >= start_.size()) {
        return {};
    }
    return std::span<const uint32_t>(items_).subspan(start_[group],
                                                     start_[group + 1] - start_[group]);
}

FieldGroups::FieldGroups(dbf::Table& table, std::string_view field, Pass pass, Keep keep)
    : table_(table),
      field_(table.fieldIndex(field)),
      text_(field_ >= 0 && table.field(field_).type == dbf::FieldType::Character),
      numbers_([this](uint32_t recno, std::string_view key) { return sameKey(recno, key); },
               field_ >= 0 ? table.recCount() : 0) {
    if (field_ < 0) {
        return;
    }
    // Room for a group a record, never copied to grow (room not written takes no memory).
    const bool chain = keep == Keep::Records;
    if (chain) {
        next_.assign(static_cast<size_t>(table.recCount()) + 1, 0);
        first_.reserve(table.recCount());
    } else {
        counts_.reserve(table.recCount());
    }
    const auto body = [&](dbf::Table& t) {
        const uint32_t r = t.recno();
        // In record order the field of a record some way on is asked for now: records of a
        // long table lie in pages the processor does not fetch ahead of the pass by itself.
        if (pass == Pass::RecordOrder) {
            readAhead(t, r + kReadAhead, field_);
        }
        const uint32_t groups = numbers_.size();
        const uint32_t g = numbers_.number(keyAt(r), r);
        if (!chain) {
            if (g == groups) {
                counts_.push_back(0);
            }
            ++counts_[g];
        } else if (g == groups) {
            first_.push_back(r);
        } else {
            next_[numbers_.firstRow(g)] = r;
            numbers_.moveRow(g, r);
        }
    };
    if (pass == Pass::RecordOrder) {
        scanInTableOrder(table, body);
    } else {
        table.scan(body);
    }
}

std::string_view groupKeyAt(const dbf::Table& table, uint32_t recno, int field, bool text) {
    return text ? text::rtrimView(table.storedAt(recno, field)) : std::string_view();
}

std::string_view FieldGroups::keyAt(uint32_t recno) const {
    return groupKeyAt(table_, recno, field_, text_);
}

bool FieldGroups::sameKey(uint32_t recno, std::string_view key) const {
    if (!text_) {
        return true;
    }
    const std::string_view s = table_.storedAt(recno, field_);
    if (s.substr(0, key.size()) != key) {
        return false;
    }
    // The record's key, no shorter than this one (which ends in no blank) and as long in the
    // low byte of its length, is as long when the field has less than 256 bytes past it.
    return s.size() < key.size() + 256 || text::rtrimView(s).size() == key.size();
}

uint32_t FieldGroups::find(std::string_view value) const {
    if (field_ < 0) {
        return KeyNumbers::kNone;
    }
    return numbers_.find(text_ ? text::rtrimView(value) : std::string_view());
}

FieldGroups::Chain FieldGroups::records(uint32_t group) const {
    if (group == KeyNumbers::kNone || next_.empty()) {
        return {&next_, 0};
    }
    return {&next_, firstRecord(group)};
}

void RecordRuns::open(uint32_t recno, uint32_t value) {
    if (dropped_) {
        return;
    }
    if (runs_.size() >= most_) {
        dropped_ = true;
        std::vector<Run>().swap(runs_);
        return;
    }
    runs_.push_back({recno, value});
}

uint32_t RecordRuns::at(uint32_t recno, size_t& cursor) const {
    if (runs_.empty() || recno < runs_.front().first) {
        return KeyNumbers::kNone;
    }
    if (cursor >= runs_.size() || runs_[cursor].first > recno) {
        cursor = 0;
    }
    // Runs from cursor on in steps that double, then halved back in the last step.
    size_t step = 1;
    while (cursor + step < runs_.size() && runs_[cursor + step].first <= recno) {
        cursor += step;
        step *= 2;
    }
    const auto past = std::upper_bound(
        runs_.begin() + static_cast<std::ptrdiff_t>(cursor) + 1,
        runs_.begin() + static_cast<std::ptrdiff_t>(std::min(cursor + step, runs_.size())), recno,
        [](uint32_t r, const Run& run) { return r < run.first; });
    cursor = static_cast<size_t>(past - runs_.begin()) - 1;
    return runs_[cursor].value;
}

namespace {

using SortEntry = CollationOrder::Entry;
constexpr size_t kWordBytes = 12;

bool entryLess(const SortEntry& a, const SortEntry& b) {
    if (a.high != b.high) {
        return a.high < b.high;
    }
    if (a.low != b.low) {
        return a.low < b.low;
    }
    return a.item < b.item;
}

class CollationSort {
  public:
    CollationSort(const StoredTextOf& textOf, const std::function<void(uint32_t)>& ahead)
        : textOf_(textOf), ahead_(ahead) {}

    // Entries [begin, end) in order of their 12 bytes of key at offset, then by item.
    void byWordsAt(std::vector<SortEntry>& e, size_t begin, size_t end, size_t offset) {
        for (size_t i = begin; i < end; ++i) {
            readAheadOf(e, i, end);
            std::array<char, kWordBytes> bytes;
            text::compactKeyBytesCp1251(textOf_(e[i].item, buffer_), offset, bytes);
            e[i].high = bigEndian<uint64_t>(bytes.data());
            e[i].low = bigEndian<uint32_t>(bytes.data() + 8);
        }
        std::sort(e.begin() + static_cast<std::ptrdiff_t>(begin),
                  e.begin() + static_cast<std::ptrdiff_t>(end), entryLess);
    }

    // Entries [begin, end) agree in their keys up to offset and are in item order.
    void refine(std::vector<SortEntry>& e, size_t begin, size_t end, size_t offset) {
        // Where their keys part: past the bytes they all share. The first text stays in a
        // buffer of its own while the others are asked for.
        const std::string_view first = text::rtrimView(textOf_(e[begin].item, first_));
        const size_t whole = 2 * first.size() + 1;
        size_t common = whole;
        for (size_t i = begin + 1; i < end && common > offset; ++i) {
            readAheadOf(e, i, end);
            common = std::min(
                common, text::compactKeyCommonPrefixCp1251(first, textOf_(e[i].item, buffer_)));
        }
        if (common >= whole) {
            return;  // the same text: in item order already
        }
        byWordsAt(e, begin, end, common);
        splitAndRefine(e, begin, end, common + kWordBytes);
    }

    // Refines each run of entries equal in their words.
    void splitAndRefine(std::vector<SortEntry>& e, size_t begin, size_t end, size_t offset) {
        for (size_t i = begin; i < end;) {
            size_t j = i + 1;
            while (j < end && e[j].high == e[i].high && e[j].low == e[i].low) {
                ++j;
            }
            if (j - i > 1) {
                refine(e, i, j, offset);
            }
            i = j;
        }
    }

  private:
    template <typename Word>
    static Word bigEndian(const char* bytes) {
        Word w = 0;
        for (size_t i = 0; i < sizeof(Word); ++i) {
            w = static_cast<Word>(w << 8 | static_cast<unsigned char>(bytes[i]));
        }
        return w;
    }

    void readAheadOf(const std::vector<SortEntry>& e, size_t i, size_t end) const {
        if (ahead_ && i + kReadAhead < end) {
            ahead_(e[i + kReadAhead].item);
        }
    }

    const StoredTextOf& textOf_;
    const std::function<void(uint32_t)>& ahead_;
    std::string first_;
    std::string buffer_;
};

// Sorted by 12 bytes of each text's compact sort key at a time, so that most comparisons are
// of two numbers and no key is kept: first the first 12 bytes; runs that agree there are
// sorted again by the 12 bytes past all they share.
void sortEntries(std::vector<SortEntry>& entries, const StoredTextOf& textOf,
                 const std::function<void(uint32_t)>& ahead) {
    CollationSort sort(textOf, ahead);
    sort.byWordsAt(entries, 0, entries.size(), 0);
    sort.splitAndRefine(entries, 0, entries.size(), kWordBytes);
}

}  // namespace

void sortByCollation(std::vector<uint32_t>& items, const StoredTextOf& textOf,
                     const std::function<void(uint32_t)>& ahead) {
    std::vector<SortEntry> entries;
    entries.reserve(items.size());
    for (const uint32_t item : items) {
        entries.push_back({0, 0, item});
    }
    sortEntries(entries, textOf, ahead);
    for (size_t i = 0; i < entries.size(); ++i) {
        items[i] = entries[i].item;
    }
}

CollationOrder::CollationOrder(uint32_t count, const StoredTextOf& textOf,
                               const std::function<void(uint32_t item)>& ahead) {
    entries_.reserve(count);
    for (uint32_t item = 0; item < count; ++item) {
        entries_.push_back({0, 0, item});
    }
    sortEntries(entries_, textOf, ahead);
}

}  // namespace kvq::reports
