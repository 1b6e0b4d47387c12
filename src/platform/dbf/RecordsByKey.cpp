// The records-by-key index of one text field, for recordsHolding: taken in a pass, kept by
// every write.
#include "platform/dbf/Table.h"

#include <algorithm>

#include "platform/dbf/TableImpl.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf {

// Null for a key never seen and also for a key whose records were all removed, because its chain
// is emptied but kept.
const RecordsByKey::Chain* RecordsByKey::find(std::string_view key) const {
    const uint32_t k = numberOf(key);
    return k == kNone || chains[k].first == 0 ? nullptr : &chains[k];
}

uint32_t RecordsByKey::numberOf(std::string_view key) const {
    // Only keys of the width fixed by the first key can match. The table is empty until the first
    // key is numbered.
    if (slots.empty() || key.size() != width) {
        return kNone;
    }
    const size_t mask = slots.size() - 1;
    // Linear probing over a power-of-two table. A slot holds key number + 1, with 0 meaning empty.
    // The loop ends because growth keeps the table at most half full.
    for (size_t i = std::hash<std::string_view>{}(key)&mask;; i = (i + 1) & mask) {
        const uint32_t s = slots[i];
        if (s == 0) {
            return kNone;
        }
        if (keyAt(s - 1) == key) {
            return s - 1;
        }
    }
}

// Assumes the key is not yet present, and puts it in the first empty slot after its hash.
void RecordsByKey::placeInSlots(uint32_t k) {
    const size_t mask = slots.size() - 1;
    size_t i = std::hash<std::string_view>{}(keyAt(k)) & mask;
    while (slots[i] != 0) {
        i = (i + 1) & mask;
    }
    slots[i] = k + 1;
}

uint32_t RecordsByKey::numberFor(std::string_view key) {
    if (chains.empty()) {
        // The first key numbered fixes the width. Later keys are cut or padded with blanks to it:
        // with width 10, "ABC" is stored as ABC plus seven blanks.
        width = key.size();
    }
    if (const uint32_t k = numberOf(key); k != kNone) {
        return k;
    }
    const auto k = static_cast<uint32_t>(chains.size());
    keyBytes.append(key.substr(0, width));
    keyBytes.resize(static_cast<size_t>(k + 1) * width, ' ');
    chains.emplace_back();
    // Past half full, the table at least doubles, to 1024 or more, and every key is placed again.
    if (chains.size() * 2 > slots.size()) {
        slots.assign(std::max<size_t>(1024, slots.size() * 2), 0);
        for (uint32_t j = 0; j < chains.size(); ++j) {
            placeInSlots(j);
        }
    } else {
        placeInSlots(k);
    }
    return k;
}

void RecordsByKey::add(uint32_t r, std::string_view key) {
    // next is indexed by record number. next[r] is the following record with the same key, and 0
    // ends the chain.
    if (next.size() <= r) {
        // By an eighth: the pass that takes them reserved room for every record already.
        if (next.capacity() <= r) {
            next.reserve(static_cast<size_t>(r) + 1 + r / 8);
        }
        next.resize(static_cast<size_t>(r) + 1, 0);
    }
    next[r] = 0;
    // Consecutive records with the same key skip the hash lookup.
    if (lastAdded == kNone || keyAt(lastAdded) != key) {
        lastAdded = numberFor(key);
    }
    Chain& c = chains[lastAdded];
    if (c.first == 0) {
        c = {r, r};
    } else if (r > c.last) {  // the usual case: records come in record order
        next[c.last] = r;
        c.last = r;
    } else if (r < c.first) {
        next[r] = c.first;
        c.first = r;
    } else {
        // Chains stay in ascending order. Example: with chain 3→7, adding 5 stops at 3 because
        // next[3] is 7, then links 3→5→7.
        uint32_t p = c.first;
        while (next[p] != 0 && next[p] < r) {
            p = next[p];
        }
        next[r] = next[p];
        next[p] = r;
    }
}

void RecordsByKey::remove(uint32_t r, std::string_view key) {
    // Needs the key r holds now, so it must be called before r's bytes change. A record not in the
    // chain is left alone.
    const uint32_t k = numberOf(key);
    if (k == kNone || chains[k].first == 0) {
        return;
    }
    Chain& c = chains[k];
    if (c.first == r) {
        c.first = next[r];
        if (c.first == 0) {
            c.last = 0;
        }
        return;
    }
    uint32_t p = c.first;
    // Finds r's predecessor, so that a removed tail makes that predecessor the new last.
    while (p != 0 && next[p] != r) {
        p = next[p];
    }
    if (p != 0) {
        next[p] = next[r];
        if (c.last == r) {
            c.last = p;
        }
    }
}

void RecordsByKey::renumber(const std::vector<uint32_t>& renumbered, uint32_t n) {
    // Numbered anew: the keys left without records go.
    RecordsByKey kept(field);
    // The built flag carries over, so the renumbered index is still used without a rescan.
    kept.built = built;
    kept.next.assign(static_cast<size_t>(n) + 1, 0);
    for (uint32_t k = 0; k < chains.size(); ++k) {
        Chain c;
        for (uint32_t r = chains[k].first; r != 0; r = next[r]) {
            // renumbered maps an old record number to a new one, where 0 drops the record. A key
            // with no record left gets no new number.
            const uint32_t to = renumbered[r];
            if (to == 0) {
                continue;
            }
            if (c.last != 0) {
                kept.next[c.last] = to;
            } else {
                c.first = to;
            }
            c.last = to;
        }
        if (c.first != 0) {
            kept.chains[kept.numberFor(keyAt(k))] = c;
        }
    }
    *this = std::move(kept);
}

void Table::Impl::holdPart(uint32_t first, uint32_t n, const char* bytes) {
    const size_t at = layout.offsets[static_cast<size_t>(holding.field)];
    const auto width = static_cast<size_t>(layout.fields[static_cast<size_t>(holding.field)].width);
    for (uint32_t i = 0; i < n; ++i) {
        // Each record's key is its field bytes, read at the field's offset within the part's
        // consecutive records.
        holding.add(first + i, {bytes + static_cast<size_t>(i) * recordLength() + at, width});
    }
}

bool Table::Impl::holdsBytes(size_t at, size_t n) const {
    if (!holding.built) {
        return false;
    }
    const size_t from = layout.offsets[static_cast<size_t>(holding.field)];
    const auto width = static_cast<size_t>(layout.fields[static_cast<size_t>(holding.field)].width);
    // Tests whether the written bytes [at, at+n) overlap the field. Example: a field at 11 with
    // width 10 and a write of 3 bytes at 15 gives 15<21 and 11<18, so they overlap.
    return at < from + width && from < at + n;
}

void Table::Impl::holdRemove(uint32_t r) {
    holding.remove(r, fieldBytes(r, holding.field));
}

void Table::holdRecordsOf(std::string_view fieldName) {
    Impl& d = *impl_;
    const int i = d.requireField(fieldName);
    if (field(i).type != FieldType::Character) {
        throw DbfError(d.name + ": field " + field(i).name + " holds no text");
    }
    // Switching to another field drops the index. It is built at the next recordsHolding.
    if (d.holding.field != i) {
        d.holding = RecordsByKey(i);
    }
}

std::vector<uint32_t> Table::recordsHolding(std::string_view fieldName,
                                            std::string_view value) const {
    // The stored bytes compared, as a comparison of the texts would: both without trailing
    // blanks, and never equal to a text the code page cannot hold.
    const std::string wanted = text::rtrim(value);
    const std::string bytes = text::toCp1251(wanted);
    const bool storable = text::fromCp1251(bytes) == wanted;
    // A text the code page cannot hold still goes through the search with "" so that field errors
    // are thrown, but it returns nothing.
    std::vector<uint32_t> out = recordsHoldingStored(fieldName, storable ? bytes : "");
    if (!storable) {
        out.clear();
    }
    return out;
}

std::vector<uint32_t> Table::recordsHoldingStored(std::string_view fieldName,
                                                  std::string_view cp1251) const {
    // The held records are a cache of what the file holds: taking them changes nothing seen.
    Impl& d = *impl_;
    const int i = d.requireField(fieldName);
    const FieldDef& f = field(i);
    if (f.type != FieldType::Character) {
        throw DbfError(d.name + ": field " + f.name + " holds no text");
    }
    std::vector<uint32_t> out;
    const std::string_view wanted = text::rtrimView(cp1251);
    // Trailing blanks are trimmed. A longer text cannot match, and a shorter one is padded to the
    // width as stored.
    if (wanted.size() > static_cast<size_t>(f.width)) {
        return out;
    }
    std::string bytes(wanted);
    bytes.resize(static_cast<size_t>(f.width), ' ');
    if (d.holding.field != i || !d.holding.built) {
        d.holding = RecordsByKey(i);
        // Room for count + 1, because next is indexed by record numbers from 1.
        d.holding.next.reserve(static_cast<size_t>(d.count) + 1);
        d.forEachPart(1, d.count, [&d](uint32_t first, uint32_t n, const char* part) {
            d.holdPart(first, n, part);
        });
        d.holding.built = true;
    }
    const RecordsByKey::Chain* chain = d.holding.find(bytes);
    if (chain == nullptr) {
        return out;
    }
    for (uint32_t r = chain->first; r != 0; r = d.holding.next[r]) {
        // Deleted records are left out only while hideDeleted holds. The index itself keeps them.
        if (!(d.hideDeleted() && d.isDeleted(r))) {
            out.push_back(r);
        }
    }
    d.requireFile();
    return out;
}

}  // namespace kvq::dbf
