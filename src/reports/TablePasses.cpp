#include "reports/TablePasses.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Collation.h"
#include "platform/text/TextUtil.h"

namespace kvq::reports {

namespace {

uint32_t hashOf(std::string_view key) {
    const size_t h = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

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

KeyNumbers::KeyNumbers(std::function<std::string_view(uint32_t row)> keyOfRow)
    : keyOfRow_(std::move(keyOfRow)), slots_(64, 0) {}

uint32_t KeyNumbers::slotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t s = slots_[i];
        if (s == 0) {
            return static_cast<uint32_t>(i);
        }
        const Key& k = keys_[s - 1];
        if (k.hash == hash && keyOfRow_(k.row) == key) {
            return static_cast<uint32_t>(i);
        }
    }
}

void KeyNumbers::grow() {
    std::vector<uint32_t> slots(slots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t n = 0; n < keys_.size(); ++n) {
        size_t i = keys_[n].hash & mask;
        while (slots[i] != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = n + 1;
    }
    slots_ = std::move(slots);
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
      numbers_([this](uint32_t recno) { return keyAt(recno); }) {
    if (field_ < 0) {
        return;
    }
    std::vector<uint32_t> groupOf;
    std::vector<uint32_t> visited;
    const auto body = [&](dbf::Table& t) {
        const uint32_t r = t.recno();
        const uint32_t g = numbers_.number(keyAt(r), r);
        if (g == counts_.size()) {
            counts_.push_back(0);
        }
        ++counts_[g];
        if (keep == Keep::Records) {
            groupOf.push_back(g);
            if (pass == Pass::CurrentOrder) {
                visited.push_back(r);
            }
        }
    };
    if (pass == Pass::RecordOrder) {
        // Visible records in record order: the records are rebuilt from the pass, in order.
        scanInTableOrder(table, [&](dbf::Table& t) {
            const uint32_t r = t.recno();
            while (groupOf.size() + 1 < r && keep == Keep::Records) {
                groupOf.push_back(KeyNumbers::kNone);
            }
            body(t);
        });
        if (keep == Keep::Records) {
            records_ = Grouped(groupOf, numbers_.size(), [](uint32_t i) { return i + 1; });
        }
    } else {
        table.scan(body);
        if (keep == Keep::Records) {
            records_ = Grouped(groupOf, numbers_.size(), [&](uint32_t i) { return visited[i]; });
        }
    }
}

std::string_view FieldGroups::keyAt(uint32_t recno) const {
    return text_ ? text::rtrimView(table_.storedAt(recno, field_)) : std::string_view();
}

uint32_t FieldGroups::find(std::string_view value) const {
    if (field_ < 0) {
        return KeyNumbers::kNone;
    }
    return numbers_.find(text_ ? text::rtrimView(value) : std::string_view());
}

std::span<const uint32_t> FieldGroups::records(uint32_t group) const {
    return group == KeyNumbers::kNone ? std::span<const uint32_t>() : records_.of(group);
}

void sortByCollation(std::vector<uint32_t>& items, const StoredTextOf& textOf) {
    // Sorted first by the first 16 bytes of each text's compact sort key, so that most
    // comparisons are of two numbers; items equal so are then sorted by their whole texts.
    struct Entry {
        uint64_t high;
        uint64_t low;
        uint32_t item;
    };
    std::vector<Entry> entries;
    entries.reserve(items.size());
    std::string buffer;
    std::string key;
    const auto word = [](const std::string& k, size_t at) {
        unsigned char bytes[8] = {};
        if (at < k.size()) {
            std::memcpy(bytes, k.data() + at, std::min<size_t>(8, k.size() - at));
        }
        uint64_t w = 0;
        for (const unsigned char b : bytes) {
            w = w << 8 | b;
        }
        return w;
    };
    for (const uint32_t item : items) {
        key.clear();
        text::appendCompactKeyCp1251(key, textOf(item, buffer));
        entries.push_back({word(key, 0), word(key, 8), item});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        if (a.low != b.low) {
            return a.low < b.low;
        }
        return a.item < b.item;
    });
    std::string other;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].high == entries[i].high &&
               entries[j].low == entries[i].low) {
            ++j;
        }
        if (j - i > 1) {
            std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(i),
                             entries.begin() + static_cast<std::ptrdiff_t>(j),
                             [&](const Entry& a, const Entry& b) {
                                 const std::string_view ta = textOf(a.item, buffer);
                                 const std::string_view tb = textOf(b.item, other);
                                 return text::collateCp1251(ta, tb) < 0;
                             });
        }
        i = j;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        items[i] = entries[i].item;
    }
}

}  // namespace kvq::reports
