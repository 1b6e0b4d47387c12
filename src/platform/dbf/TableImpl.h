#pragma once
// The inside of an open table, shared by the files that implement Table.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/File.h"
#include "platform/dbf/Format.h"
#include "platform/dbf/Table.h"

namespace kvq::dbf {

// A temporary order: every physical record sorted by (key, record number). Keys are cached per
// record as sort-key bytes; a changed record is re-placed at the next use, many changes rebuild
// it whole.
struct Order {
    KeyFunction key;
    std::vector<uint32_t> seq;
    std::vector<std::string> keys;  // format::sortKey, by record number - 1
    std::vector<uint32_t> dirty;    // records changed or appended since the last use
    bool stale = true;
    size_t hint = 0;  // position of the record last landed on, to skip from it without a search
};

struct Table::Impl {
    std::string alias;
    std::filesystem::path path;
    std::string name;  // for messages
    Access access = Access::Exclusive;
    bool damaged = false;
    file::Fd fd;
    bool rangeLocked = false;
    const EngineSettings* settings = nullptr;

    std::string header;  // as on disk
    format::Layout layout;
    std::unordered_map<std::string, int> byName;
    std::string data;  // the records, recordLength bytes each
    uint32_t count = 0;

    uint32_t cur = 1;
    bool bof = true;
    bool eof = true;

    Predicate filter;
    Predicate lastLocate;
    std::map<std::string, Order> orders;
    std::string currentOrder;

    bool readOnly() const { return access == Access::SharedReadOnly || damaged; }
    uint32_t recordLength() const { return layout.recordLength; }
    const char* record(uint32_t r) const {
        return data.data() + static_cast<size_t>(r - 1) * layout.recordLength;
    }
    std::string_view fieldBytes(uint32_t r, int i) const {
        return {record(r) + layout.offsets[static_cast<size_t>(i)],
                static_cast<size_t>(layout.fields[static_cast<size_t>(i)].width)};
    }
    bool onRecord() const { return !eof && cur >= 1 && cur <= count; }
    bool isDeleted(uint32_t r) const { return record(r)[0] == format::kDeletedFlag; }
    bool hideDeleted() const { return settings == nullptr || settings->hideDeleted; }
    // The date of last update for the header: the workspace's clock, else the system's.
    format::HeaderDate stampDate() const {
        return settings != nullptr && settings->today ? format::headerDate(settings->today())
                                                      : format::today();
    }

    void requireWritable() const;
    int requireField(std::string_view fieldName) const;

    // Visibility and keys are judged with the record made current for the predicate.
    bool visible(const Table& self, uint32_t r);
    std::string keyAt(const Table& self, Order& o, uint32_t r);

    // The pass sequence: record order or the current order, brought up to date.
    Order* active(const Table& self);
    void refresh(const Table& self, Order& o);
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

    // Writes through to the file: one record, records appended at the end, the header stamp.
    void writeRecord(uint32_t r, const std::string& bytes, bool stamp = true);
    void writeAppended(const std::string& records, uint32_t n);
    void writeStamp();
    // Replaces the whole file by this header and these records (temporary file and rename).
    void rewrite(std::string records, uint32_t n);
};

}  // namespace kvq::dbf
