#pragma once
// The inside of an open table, shared by the files that implement Table.
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/File.h"
#include "platform/dbf/Format.h"
#include "platform/dbf/Order.h"
#include "platform/dbf/RecordsByKey.h"
#include "platform/dbf/Table.h"

namespace kvq::dbf {

// Passes over every record read them in parts of about this size; a pack writes the kept
// records of each part at once.
inline constexpr size_t kPackChunk = 1u << 20;

// Makes record r current for a predicate and puts the old position back afterwards.
class CurrentRecord {
  public:
    CurrentRecord(uint32_t& cur, bool& eof, uint32_t r)
        : cur_(cur), eof_(eof), saved_(cur), savedEof_(eof) {
        cur_ = r;
        eof_ = false;
    }
    ~CurrentRecord() {
        cur_ = saved_;
        eof_ = savedEof_;
    }
    CurrentRecord(const CurrentRecord&) = delete;
    CurrentRecord& operator=(const CurrentRecord&) = delete;

  private:
    uint32_t& cur_;
    bool& eof_;
    uint32_t saved_;
    bool savedEof_;
};

// A hash of texts that finds a std::string key by a std::string_view, without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

struct Table::Impl {
    std::string alias;
    std::filesystem::path path;
    std::string name;  // for messages
    Access access = Access::Exclusive;
    Damage damage = Damage::None;
    file::Fd fd;
    bool rangeLocked = false;
    const EngineSettings* settings = nullptr;

    std::string header;  // as on disk
    format::Layout layout;
    // Field names in upper case to indexes; looked up with a name as given when it is upper
    // case already.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> byName;
    mutable size_t lastField = 0;  // the field findField found last
    std::string blankRecord;       // made at the first append
    mutable std::string encoded;   // the bytes of the value set last (also by a Record)
    // The file's bytes, read and written through a shared mapping (writable for an exclusive
    // table). Appends take room ahead, so the file may be longer than its records until the
    // next commit or the close cuts it to its length.
    file::Mapping map;
    uint64_t fileSize = 0;
    bool roomAhead = false;      // the file is longer than the table by room appends took
    bool unflushed = false;      // written since the last flush
    bool cutUnderneath = false;  // the file was found shorter than the table
    uint32_t count = 0;
    // The deletion flags by record number - 1, once a pass needed them all (a pack, an order):
    // a pass in an order then touches no record it does not show. Every write keeps them.
    std::vector<bool> deletedFlags;
    bool flagsKnown = false;
    // The records of one text field by its stored bytes, for recordsHolding. Taken in the pass
    // of a pack when asked for before it, else by the first search; every write keeps them, a
    // rewrite takes them again.
    RecordsByKey holding;

    uint32_t cur = 1;
    bool bof = true;
    bool eof = true;

    Predicate filter;
    Predicate lastLocate;
    std::map<std::string, Order> orders;
    std::string currentOrder;
    Order* current = nullptr;  // the entry of currentOrder

    bool damaged() const { return damage != Damage::None; }
    bool readOnly() const { return access == Access::SharedReadOnly || damaged(); }
    uint32_t recordLength() const { return layout.recordLength; }
    uint64_t offsetOf(uint32_t r) const {
        return layout.headerLength + static_cast<uint64_t>(r - 1) * layout.recordLength;
    }
    // Records a pass reads through the descriptor (replaceAll): while it holds them, they are
    // read from its bytes, not from the mapping.
    struct Part {
        const char* bytes = nullptr;
        uint32_t first = 0;
        uint32_t n = 0;
    };
    Part part;
    struct PartRead {
        explicit PartRead(Impl& d) : d_(d) {}
        ~PartRead() { d_.part = Part{}; }
        PartRead(const PartRead&) = delete;
        PartRead& operator=(const PartRead&) = delete;

      private:
        Impl& d_;
    };
    const char* record(uint32_t r) const {
        if (r - part.first < part.n) {  // unsigned: never below first
            return part.bytes + static_cast<size_t>(r - part.first) * recordLength();
        }
        return map.data() + offsetOf(r);
    }
    // Header, records and the end byte.
    uint64_t length() const { return offsetOf(count + 1) + 1; }
    std::string_view fieldBytes(uint32_t r, int i) const {
        return {record(r) + layout.offsets[static_cast<size_t>(i)],
                static_cast<size_t>(layout.fields[static_cast<size_t>(i)].width)};
    }
    bool onRecord() const { return !eof && cur >= 1 && cur <= count; }
    bool isDeleted(uint32_t r) const {
        return flagsKnown ? static_cast<bool>(deletedFlags[r - 1])
                          : record(r)[0] == format::kDeletedFlag;
    }
    // Adds n records from `first` on, their bytes laid out as in the file.
    void holdPart(uint32_t first, uint32_t n, const char* bytes);
    // Whether a write of n bytes at `at` into a record changes the held field.
    bool holdsBytes(size_t at, size_t n) const;
    // Takes record r out from under its present key, before a write changes it.
    void holdRemove(uint32_t r);
    // Reads records first..last through the descriptor in parts of about a megabyte and hands
    // each part to body(first record of the part, records in it, their bytes). A file found
    // cut short underneath marks the table lost (TableLostError), as a read of the mapping does.
    void forEachPart(uint32_t first, uint32_t last,
                     const std::function<void(uint32_t, uint32_t, const char*)>& body);
    bool hideDeleted() const { return settings == nullptr || settings->hideDeleted; }
    // The date of last update for the header: the workspace's clock, else the system's.
    format::HeaderDate stampDate() const {
        if (settings != nullptr && settings->today) {
            return format::headerDate(settings->today());
        }
        // Every write stamps the header: the local date is worked out once a second at most.
        const std::time_t now = std::time(nullptr);
        if (now != systemDateAt) {
            systemDate = format::today();
            systemDateAt = now;
        }
        return systemDate;
    }
    mutable format::HeaderDate systemDate;
    mutable std::time_t systemDateAt = -1;
    uint32_t stampedCount = UINT32_MAX;  // what writeStamp stamped last, and when
    std::time_t stampedAt = -1;

    void requireWritable() const;
    // Throws TableLostError once the file went out of reach (a page of the mapping found
    // missing, or the file found shorter than the table): called after a pass through the
    // mapping, before what it read is handed out or its writes are taken as done.
    void requireFile() const;
    bool lost() const { return cutUnderneath || map.lost(); }
    // Throws TableLostError when the file is now shorter than the table's records: cut short
    // by someone else.
    void checkLength();
    int findField(std::string_view fieldName) const;  // -1 when there is none
    int requireField(std::string_view fieldName) const;

    // Visibility and keys are judged with the record made current for the predicate.
    bool visible(const Table& self, uint32_t r);
    // Visible, and passes pred (any record when pred is empty).
    bool passes(const Table& self, uint32_t r, const Predicate& pred);
    void appendKey(const Table& self, Order& o, uint32_t r);

    // The pass sequence: record order or the current order, brought up to date.
    Order* active(const Table& self);
    void refresh(const Table& self, Order& o);
    void build(const Table& self, Order& o);
    void selectOrder(const std::string& tag);
    static uint32_t at(const Order* o, size_t p) {
        return o != nullptr ? o->seq[p] : static_cast<uint32_t>(p + 1);
    }
    size_t positionOf(const Order* o, uint32_t r) const;

    void toEof() {
        cur = count + 1;
        eof = true;
        bof = false;
    }
    void toEmpty() {
        cur = count + 1;
        eof = true;
        bof = true;
    }
    void toRecord(uint32_t r) {
        cur = r;
        eof = false;
        bof = false;
    }
    void toPosition(Order* o, size_t p) {
        toRecord(at(o, p));
        if (o != nullptr) {
            o->hint = p;
        }
    }
    // Moves to the first visible record at or after position p; eof when there is none.
    bool seekForward(const Table& self, Order* o, size_t p, const Predicate& pred);

    // Notes a record change for the orders.
    void touch(uint32_t r);
    void touchAll();

    // Writes through to the file: bytes of one record, the header stamp.
    void writeBytes(uint32_t r, size_t at, std::string_view bytes, bool stamp = true);
    void writeStamp();
    // Notes that the file's bytes or length changed: the next flush has something to do.
    void wrote();
    // Puts what was written since the last flush on the disk.
    void flush();
    // Writes records and the end byte after the last record, then the header count: an end in
    // between leaves the old count, and the bytes after it go at the next exclusive opening.
    void append(std::string_view records, uint32_t n);
    // Cuts the room taken ahead by appends, so that the file is exactly the table.
    void settle();
    // Replaces the whole file by the header for n records, what body writes, and the end byte
    // (temporary file and rename), then reads the new file.
    void rewrite(uint32_t n, const std::function<void(file::Replacement&)>& body);
    // Puts the replacement in place of the file as a table of n records: its header written
    // over with the count, the end byte after the records.
    void replaceWith(file::Replacement& out, uint32_t n);
};

}  // namespace kvq::dbf
