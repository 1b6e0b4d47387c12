#pragma once
// A temporary order of a table: every physical record sorted by (key, record number), the keys
// as sort-key bytes in one buffer. A changed record is placed again at the next use; many
// changes rebuild the order whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Types.h"

namespace kvq::dbf {

struct Order {
    KeyFunction key;
    int field = -1;  // an order on one field's stored bytes instead of a key function
    std::vector<uint32_t> seq;
    // The keys by record number - 1, as spans of one buffer; a changed key goes to its end.
    std::string keys;
    std::vector<uint64_t> keyStart;
    std::vector<uint32_t> keyLength;
    size_t spent = 0;             // bytes of the buffer that only replaced keys use
    std::vector<uint32_t> dirty;  // records changed or appended since the last use
    bool stale = true;
    size_t hint = 0;  // position of the record last landed on, to skip from it without a search

    uint32_t size() const { return static_cast<uint32_t>(keyLength.size()); }
    std::string_view keyOf(uint32_t r) const {
        return {keys.data() + keyStart[r - 1], keyLength[r - 1]};
    }
    bool less(uint32_t a, uint32_t b) const {
        const int c = keyOf(a).compare(keyOf(b));
        return c < 0 || (c == 0 && a < b);
    }

    // A build for n records: clear(n), then for every record its key appended to keys and
    // setKey(r, where it starts), then sortAll().
    void clear(uint32_t n);
    void setKey(uint32_t r, size_t start) {
        keyStart[r - 1] = start;
        keyLength[r - 1] = static_cast<uint32_t>(keys.size() - start);
    }
    void sortAll();
    // A record changed, or the next one appended: its new key was appended to keys at start.
    void update(uint32_t r, size_t start);
    // Gives back the room of replaced keys once they use most of the buffer.
    void compact();
};

}  // namespace kvq::dbf
