#pragma once
// The records of one text field of a table by its stored bytes: each key's records chained in
// record order through one number a record. The keys lie side by side in one buffer (they all
// have the field's width), found through a table of key numbers by hash: a few bytes a key
// where a map of strings took a node and a string each. The table keeps it up to date as
// records change.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvq::dbf {

struct RecordsByKey {
    struct Chain {
        uint32_t first = 0;  // 0: the key has no record (left for when it comes again)
        uint32_t last = 0;
    };
    RecordsByKey() = default;
    explicit RecordsByKey(int heldField) : field(heldField) {}
    int field = -1;
    bool built = false;
    std::vector<uint32_t> next;  // by record number: the key's next record, 0 after its last

    // The key's chain; nullptr when no record holds it.
    const Chain* find(std::string_view key) const;
    void add(uint32_t r, std::string_view key);
    void remove(uint32_t r, std::string_view key);
    // Keeps the records that renumbered (by old number) gives a number, under it.
    void renumber(const std::vector<uint32_t>& renumbered, uint32_t n);

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    std::string_view keyAt(uint32_t k) const { return {keyBytes.data() + k * width, width}; }
    // The key's number, or kNone.
    uint32_t numberOf(std::string_view key) const;
    // The key's number, made when the key is new.
    uint32_t numberFor(std::string_view key);
    void placeInSlots(uint32_t k);
    size_t width = 0;  // of every key: the first one's
    std::string keyBytes;
    std::vector<Chain> chains;    // by key number
    std::vector<uint32_t> slots;  // key number + 1 by hash, 0 free; at most half are taken
    // The key the last add went to (the records of one key mostly come one after another).
    uint32_t lastAdded = kNone;
};

}  // namespace kvq::dbf
