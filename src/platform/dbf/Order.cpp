/*
 * Keeps every record number of a table sorted by its key bytes, then by record number. A build
 * runs clear, then setKey for each record once its key is appended to keys, then sortAll. sortAll
 * drops the prefix that all keys share, packs the next eight bytes into one number, radix-sorts on
 * it, and fully compares only runs whose numbers tie. update moves one record within seq by binary
 * search, compact reclaims the bytes of replaced keys, and both rely on keyStart and keyLength
 * matching the buffer.
 */
#include "platform/dbf/Order.h"

#include <algorithm>
#include <array>

namespace kvq::dbf {
namespace {

// A record in the sort: the eight key bytes after the part every key shares, as one number.
struct Item {
    // The first eight key bytes after the shared prefix, high byte first, padded with zero bytes,
    // so that comparing numbers matches comparing bytes.
    uint64_t prefix;
    uint32_t r;
};

// Stable radix sort of the items by prefix, a byte at a time from the lowest; a byte that all
// items share costs no pass.
void radixSort(std::vector<Item>& items) {
    const size_t n = items.size();
    if (n < 2) {
        return;
    }
    // Counts for all eight byte positions are gathered in one pass, before any pass reorders the
    // items.
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const Item& it : items) {
        for (size_t b = 0; b < 8; ++b) {
            ++counts[b][(it.prefix >> (8 * b)) & 0xFF];
        }
    }
    std::vector<Item> other(n);
    for (size_t b = 0; b < 8; ++b) {
        std::array<uint32_t, 256>& c = counts[b];
        // If the first item's byte has a count of n, every item has that byte, and a pass would
        // leave the order unchanged.
        if (c[(items[0].prefix >> (8 * b)) & 0xFF] == n) {
            continue;
        }
        // Counts become start positions: counts 2, 0, 3 for bytes 0, 1, 2 become 0, 2, 2.
        uint32_t sum = 0;
        for (uint32_t& k : c) {
            const uint32_t here = k;
            k = sum;
            sum += here;
        }
        for (const Item& it : items) {
            other[c[(it.prefix >> (8 * b)) & 0xFF]++] = it;
        }
        items.swap(other);
    }
}

}  // namespace

void Order::clear(uint32_t n) {
    keys.clear();
    spent = 0;
    keyStart.resize(n);
    keyLength.resize(n);
}

void Order::sortAll() {
    const uint32_t n = size();
    // Starts at the first key's length and shrinks with each key; once it reaches 0, the remaining
    // keys are skipped.
    size_t common = n > 0 ? keyLength[0] : 0;
    if (n > 0) {
        const std::string_view first = keyOf(1);
        for (uint32_t r = 2; r <= n && common > 0; ++r) {
            const std::string_view k = keyOf(r);
            const auto end =
                first.begin() + static_cast<std::ptrdiff_t>(std::min(common, k.size()));
            common = static_cast<size_t>(std::mismatch(first.begin(), end, k.begin()).first -
                                         first.begin());
        }
    }
    std::vector<Item> items(n);
    for (uint32_t r = 1; r <= n; ++r) {
        const std::string_view k = keyOf(r).substr(common);
        uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b) {
            // Example: the remainder "AB" packs to 0x4142000000000000, and an empty remainder
            // packs to 0.
            prefix = prefix << 8 | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
        }
        items[r - 1] = {prefix, r};
    }
    radixSort(items);
    // Equal prefixes are in record order; the whole keys decide where they differ.
    const auto byKey = [this, common](const Item& a, const Item& b) {
        const int c = keyOf(a.r).substr(common).compare(keyOf(b.r).substr(common));
        return c < 0 || (c == 0 && a.r < b.r);
    };
    // Within a run of equal prefixes, std::sort runs only if the whole keys differ. Identical keys
    // are already in record order because the radix sort is stable.
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        bool same = true;
        for (; j < n && items[j].prefix == items[i].prefix; ++j) {
            same = same && keyOf(items[j].r) == keyOf(items[i].r);
        }
        if (!same) {
            std::sort(items.begin() + static_cast<std::ptrdiff_t>(i),
                      items.begin() + static_cast<std::ptrdiff_t>(j), byKey);
        }
        i = j;
    }
    seq.resize(n);
    for (uint32_t p = 0; p < n; ++p) {
        seq[p] = items[p].r;
    }
}

void Order::update(uint32_t r, size_t start) {
    const auto length = static_cast<uint32_t>(keys.size() - start);
    const auto byKey = [this](uint32_t a, uint32_t b) { return less(a, b); };
    // An appended record has the next number, so its key span is pushed before the search, which
    // reads it through less.
    if (r > size()) {
        keyStart.push_back(start);
        keyLength.push_back(length);
        seq.insert(std::upper_bound(seq.begin(), seq.end(), r, byKey), r);
        return;
    }
    // An unchanged key only drops the bytes just appended, and seq is left as it is.
    if (std::string_view(keys.data() + start, length) == keyOf(r)) {
        keys.resize(start);
        return;
    }
    // The search runs while keyStart still holds the old key, so it lands on the record's current
    // place.
    const auto old = std::lower_bound(seq.begin(), seq.end(), r, byKey);
    if (old != seq.end() && *old == r) {
        seq.erase(old);
    }
    // The old key's bytes stay in the buffer unused until compact.
    spent += keyLength[r - 1];
    keyStart[r - 1] = start;
    keyLength[r - 1] = length;
    seq.insert(std::lower_bound(seq.begin(), seq.end(), r, byKey), r);
}

void Order::compact() {
    // Example: with a 1000-byte buffer and 600 spent, the 400 live bytes are copied. With 500
    // spent, nothing happens.
    if (spent <= keys.size() / 2) {
        return;
    }
    std::string live;
    live.reserve(keys.size() - spent);
    // The live keys are copied in record-number order, and only the start of each key changes.
    for (uint32_t r = 1; r <= size(); ++r) {
        const std::string_view k = keyOf(r);
        keyStart[r - 1] = live.size();
        live += k;
    }
    keys.swap(live);
    spent = 0;
}

}  // namespace kvq::dbf
