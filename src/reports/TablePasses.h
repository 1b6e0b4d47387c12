#pragma once
// Passes over a table that the registers make once instead of once per listed row, keeping
// record numbers and counts, not texts, so that their memory is a few bytes a record.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::reports {

// A pass over the visible records in record order, whatever order the table has; its order
// is back afterwards and the pointer is left at the end.
void scanInTableOrder(dbf::Table& table, const std::function<void(dbf::Table&)>& body);

// Numbers distinct keys in the order they are first met. The keys are not kept, only their
// hashes: a key is told from another by asking whether the row that first had it has it
// (sameKey is asked only for a key of the same hash as that row's, whose length agrees with
// that row's key's in its low byte).
class KeyNumbers {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;
    using SameKey = std::function<bool(uint32_t row, std::string_view key)>;
    // Room for most keys is set aside at once, so the keys are never copied to grow; room not
    // yet written takes no memory.
    explicit KeyNumbers(SameKey sameKey, uint32_t most = 0);
    // The number of the key, met in row; the next free one when the key is new.
    uint32_t number(std::string_view key, uint32_t row);
    // The number of a key, or kNone.
    uint32_t find(std::string_view key) const;
    uint32_t firstRow(uint32_t number) const { return keys_[number].row; }
    // Makes sameKey be asked about another row of the key (firstRow then gives it): a pass
    // in record order that names the last row met compares with a row read moments ago, not
    // with one read long before.
    void moveRow(uint32_t number, uint32_t row) { keys_[number].row = row; }
    uint32_t size() const { return static_cast<uint32_t>(keys_.size()); }
    // The hash a key was numbered by: the same for the same key in any KeyNumbers.
    uint32_t hash(uint32_t number) const { return keys_[number].hash; }
    // No keys; the room for them, and the slots as grown, stay.
    void clear();

  private:
    struct Key {
        uint32_t row;
        uint32_t hash;
    };
    uint32_t slotOf(std::string_view key, uint32_t hash) const;
    void grow();

    SameKey sameKey_;
    std::vector<Key> keys_;
    std::vector<uint32_t> slots_;  // number + 1, 0 for a free slot
};

// Items grouped by number, each group's items in the order given.
class Grouped {
  public:
    Grouped() = default;
    // groupOf[i] is the group of item i (KeyNumbers::kNone: in none); itemOf(i) the item.
    Grouped(const std::vector<uint32_t>& groupOf, uint32_t groups,
            const std::function<uint32_t(uint32_t)>& itemOf);
    std::span<const uint32_t> of(uint32_t group) const;

  private:
    std::vector<uint32_t> start_;
    std::vector<uint32_t> items_;
};

// The key of a record that groups by a field: its stored bytes without trailing blanks, or
// empty (all in one group) when the field is not of characters.
std::string_view groupKeyAt(const dbf::Table& table, uint32_t recno, int field, bool text);

// The visible records of a table grouped by the stored bytes of one character field without
// trailing blanks (all in one group when it is of another type): the groups numbered in the
// order the pass first met them, each group's records in pass order. A group's records are
// chained through one number a record, the next of its group.
class FieldGroups {
  public:
    class Chain {
      public:
        class iterator {
          public:
            using value_type = uint32_t;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const std::vector<uint32_t>* next, uint32_t recno)
                : next_(next), recno_(recno) {}
            uint32_t operator*() const { return recno_; }
            iterator& operator++() {
                recno_ = (*next_)[recno_];
                return *this;
            }
            iterator operator++(int) {
                iterator was = *this;
                ++*this;
                return was;
            }
            bool operator==(const iterator& o) const { return recno_ == o.recno_; }

          private:
            const std::vector<uint32_t>* next_ = nullptr;
            uint32_t recno_ = 0;  // 0: past the last
        };
        Chain(const std::vector<uint32_t>* next, uint32_t first) : next_(next), first_(first) {}
        iterator begin() const { return {next_, first_}; }
        iterator end() const { return {next_, 0}; }
        bool empty() const { return first_ == 0; }

      private:
        const std::vector<uint32_t>* next_;
        uint32_t first_;
    };

    enum class Pass { RecordOrder, CurrentOrder };  // the current order under the filter
    enum class Keep { Records, CountsOnly };
    // Without the field there is no group.
    FieldGroups(dbf::Table& table, std::string_view field, Pass pass, Keep keep = Keep::Records);
    FieldGroups(const FieldGroups&) = delete;
    FieldGroups& operator=(const FieldGroups&) = delete;

    uint32_t size() const { return numbers_.size(); }
    // The group of a value as stored (trailing blanks do not count), or kNone.
    uint32_t find(std::string_view value) const;
    uint32_t firstRecord(uint32_t group) const {
        return first_.empty() ? numbers_.firstRow(group) : first_[group];
    }
    // The number of records of a group, with Keep::CountsOnly.
    uint32_t count(uint32_t group) const { return counts_[group]; }
    // The records of a group in pass order; none for kNone. Empty with Keep::CountsOnly.
    Chain records(uint32_t group) const;

  private:
    std::string_view keyAt(uint32_t recno) const;
    bool sameKey(uint32_t recno, std::string_view key) const;

    const dbf::Table& table_;
    int field_;
    bool text_;
    KeyNumbers numbers_;
    std::vector<uint32_t> counts_;  // with Keep::CountsOnly
    // With Keep::Records, by record number: the next record of its group, or 0; by group,
    // its first record (the key numbers keep its last).
    std::vector<uint32_t> next_;
    std::vector<uint32_t> first_;
};

// The runs of a pass's records that share a value, one entry a run, the value found again by
// record number: for a pass in record order that meets each value in records that follow one
// another (the programs of a computer in SOFT), a few bytes a run instead of a number a record.
class RecordRuns {
  public:
    // A pass that makes more runs than `most` keeps none (held() then is false).
    explicit RecordRuns(size_t most) : most_(most) {}
    // Records from recno on, up to the next run's first, have value; runs open in rising
    // record order.
    void open(uint32_t recno, uint32_t value);
    bool held() const { return !dropped_; }
    // The value of the run that holds recno (KeyNumbers::kNone before the first run), searched
    // from the run at cursor on: records asked for in rising order are found in a step or two.
    uint32_t at(uint32_t recno, size_t& cursor) const;

  private:
    struct Run {
        uint32_t first;
        uint32_t value;
    };
    std::vector<Run> runs_;
    size_t most_;
    bool dropped_ = false;
};

// Asks for the first `bytes` of a field of a record (all of it by default) before they are
// read, so that a pass reading records out of their order waits for memory once for several
// records, not once for each. Reads nothing itself.
void readAhead(const dbf::Table& table, uint32_t recno, int field, size_t bytes = SIZE_MAX);

// How many items ahead of the one read a pass asks for its bytes (a record past the last gives
// none).
inline constexpr uint32_t kReadAhead = 16;

// Sorts items by the program's collation of a text stored in Windows-1251 that textOf gives
// for an item (into the buffer it is handed, or as a view of the table), ties by item: as an
// order of the table on that text would list them, without a key kept for every item. ahead,
// when given, is told of an item some way before its text is asked for (readAhead).
using StoredTextOf = std::function<std::string_view(uint32_t item, std::string& buffer)>;
void sortByCollation(std::vector<uint32_t>& items, const StoredTextOf& textOf,
                     const std::function<void(uint32_t item)>& ahead = {});

// The items 0 to count-1 in the order sortByCollation gives, read where the sort left them:
// no list of items is made beside its working entries.
class CollationOrder {
  public:
    // Twelve bytes of key and the item: 16 bytes an entry.
    struct Entry {
        uint64_t high;
        uint32_t low;
        uint32_t item;
    };
    CollationOrder(uint32_t count, const StoredTextOf& textOf,
                   const std::function<void(uint32_t item)>& ahead = {});
    uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
    uint32_t operator[](size_t i) const { return entries_[i].item; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace kvq::reports
