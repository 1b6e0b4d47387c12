/*
 * Carries out the public Table operations on the state in Impl: navigation, counts, record writes,
 * searches, the filter and the whole-file lock. Every pass asks d.active for its sequence (an
 * Order, or nullptr for record order), maps positions to record numbers through Impl::at and
 * judges each record with visible or passes. The pointer only moves through toRecord, toPosition,
 * toEof and toEmpty. After a pass that read the mapping, requireFile runs before the pointer is
 * set or a result is handed out, so a file cut short underneath throws instead of yielding what a
 * lost page read.
 */
#include "platform/dbf/Table.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dbf/TableImpl.h"

namespace kvq::dbf {
namespace {

// Pause between lock attempts: lock(3) sleeps twice, 200 ms in all, before it gives up.
constexpr int kLockPauseMs = 100;

}  // namespace

// ---- Identity and structure ----------------------------------------------------------------

const std::string& Table::alias() const {
    return impl_->alias;
}
const std::filesystem::path& Table::path() const {
    return impl_->path;
}
bool Table::readOnly() const {
    return impl_->readOnly();
}
bool Table::damaged() const {
    return impl_->damaged();
}
Damage Table::damage() const {
    return impl_->damage;
}
bool Table::stillAtPath() const {
    return file::samePath(impl_->fd, impl_->path);
}
int Table::fieldCount() const {
    return static_cast<int>(impl_->layout.fields.size());
}

const FieldDef& Table::field(int index) const {
    if (index < 0 || index >= fieldCount()) {
        // The message counts fields from 1: index 4 reads "no field number 5".
        throw DbfError(impl_->name + ": no field number " + std::to_string(index + 1));
    }
    return impl_->layout.fields[static_cast<size_t>(index)];
}

const Structure& Table::structure() const {
    return impl_->layout.fields;
}

int Table::fieldIndex(std::string_view name) const {
    return impl_->findField(name);
}

// ---- Navigation ----------------------------------------------------------------------------

void Table::goTop() {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    // From position 0 with no predicate: the first visible record; with none, toEmpty sets both
    // bof and eof.
    if (!d.seekForward(*this, o, 0, {})) {
        d.toEmpty();
    }
}

void Table::goBottom() {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    // p-- > 0 walks positions count-1 down to 0 with no unsigned wrap; an empty table skips the
    // loop.
    for (size_t p = d.count; p-- > 0;) {
        const uint32_t r = Impl::at(o, p);
        if (d.visible(*this, r)) {
            d.requireFile();
            d.toPosition(o, p);
            return;
        }
    }
    d.requireFile();
    d.toEmpty();
}

void Table::goLastPhysical() {
    Impl& d = *impl_;
    // Neither the order, the filter nor the deleted switch counts here: the last record by number.
    if (d.count == 0) {
        d.toEmpty();
    } else {
        d.toRecord(d.count);
    }
}

void Table::go(uint32_t recno) {
    Impl& d = *impl_;
    // Record 0 and numbers past the end both give eof; with 10 records, go(11) leaves recno() at
    // 11.
    if (recno < 1 || recno > d.count) {
        d.toEof();
    } else {
        d.toRecord(recno);
    }
}

void Table::skip(int n) {
    Impl& d = *impl_;
    if (n == 0) {
        return;
    }
    Order* o = d.active(*this);
    if (n > 0) {
        if (d.eof) {
            return;
        }
        // Each step counts only visible records; running past the last one ends at eof with bof
        // cleared.
        size_t p = d.positionOf(o, d.cur);
        for (; n > 0; --n) {
            ++p;
            while (p < d.count && !d.visible(*this, Impl::at(o, p))) {
                ++p;
            }
            if (p >= d.count) {
                d.requireFile();
                d.toEof();
                return;
            }
        }
        d.requireFile();
        d.toPosition(o, p);
        return;
    }
    // Backwards; from eof the first step lands on the last visible record.
    size_t p = d.onRecord() ? d.positionOf(o, d.cur) : d.count;
    for (; n < 0; ++n) {
        bool found = false;
        while (p > 0) {
            --p;
            if (d.visible(*this, Impl::at(o, p))) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Before the first visible record: bof, standing on that record.
            goTop();
            d.bof = true;
            return;
        }
    }
    d.requireFile();
    d.toPosition(o, p);
}

bool Table::bof() const {
    return impl_->bof;
}
bool Table::eof() const {
    return impl_->eof;
}
uint32_t Table::recno() const {
    // At eof the answer is count + 1 whatever cur holds.
    return impl_->eof ? impl_->count + 1 : impl_->cur;
}
uint32_t Table::recCount() const {
    return impl_->count;
}

uint32_t Table::count(const Predicate& pred) {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    uint32_t n = 0;
    // Every position is judged by passes, so the filter, the deleted switch and pred all count.
    for (size_t p = 0; p < d.count; ++p) {
        if (d.passes(*this, Impl::at(o, p), pred)) {
            ++n;
        }
    }
    d.requireFile();
    d.toEof();
    return n;
}

std::vector<uint32_t> Table::visibleRecords() {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    std::vector<uint32_t> out;
    if (o != nullptr) {
        for (size_t p = 0; p < d.count; ++p) {
            if (const uint32_t r = Impl::at(o, p); d.visible(*this, r)) {
                out.push_back(r);
            }
        }
        d.requireFile();
        return out;
    }
    // In record order the records are judged as read through the descriptor, as replaceAll
    // does: a browse of a large table leaves its pages out of memory.
    const Impl::PartRead reading(d);
    // Setting d.part makes record(), and so visible, read these records from the part's bytes; the
    // PartRead above clears it when the pass ends, also by an exception.
    d.forEachPart(1, d.count, [&](uint32_t first, uint32_t n, const char* part) {
        d.part = {part, first, n};
        for (uint32_t r = first; r < first + n; ++r) {
            if (d.visible(*this, r)) {
                out.push_back(r);
            }
        }
    });
    d.requireFile();
    return out;
}

// ---- Records -------------------------------------------------------------------------------

void Table::appendBlank() {
    Impl& d = *impl_;
    d.requireWritable();
    // Built once and kept for every later blank append.
    if (d.blankRecord.empty()) {
        d.blankRecord.assign(d.recordLength(), ' ');
    }
    d.append(d.blankRecord, 1);
    d.toRecord(d.count);
}

void Table::append(const std::vector<Record>& records) {
    Impl& d = *impl_;
    d.requireWritable();
    std::string bytes;
    // A record of another table throws before anything is written; an empty vector appends nothing
    // and leaves the pointer where it was.
    bytes.reserve(records.size() * d.recordLength());
    for (const Record& r : records) {
        if (r.table_ != this) {
            throw DbfError(d.name + ": a record built for another table");
        }
        bytes += r.bytes_;
    }
    d.append(bytes, static_cast<uint32_t>(records.size()));
    if (!records.empty()) {
        d.toRecord(d.count);
    }
}

void Table::overwrite(const Record& record) {
    Impl& d = *impl_;
    d.requireWritable();
    if (record.table_ != this) {
        throw DbfError(d.name + ": a record built for another table");
    }
    if (!d.onRecord()) {
        throw DbfError(d.name + ": no current record to write over");
    }
    // The whole record from offset 0, so its deletion flag is written too.
    d.writeBytes(d.cur, 0, record.bytes_);
}

void Table::commit() {
    // The room cut by settle is flushed along with earlier writes.
    impl_->settle();
    impl_->flush();
}

void Table::flush() {
    impl_->flush();
}

void Table::deleteRecord() {
    Impl& d = *impl_;
    if (!d.onRecord()) {
        return;
    }
    // Only the flag byte at offset 0 of the record is written.
    d.writeBytes(d.cur, 0, std::string_view(&format::kDeletedFlag, 1));
}

void Table::recall() {
    Impl& d = *impl_;
    if (!d.onRecord()) {
        return;
    }
    d.writeBytes(d.cur, 0, std::string_view(&format::kLiveFlag, 1));
}

bool Table::deleted() const {
    const bool marked = impl_->onRecord() && impl_->isDeleted(impl_->cur);
    // The flag is read first, then the file is checked, so a lost file throws rather than
    // answering from a missing page.
    impl_->requireFile();
    return marked;
}

// ---- Searches and passes -------------------------------------------------------------------

bool Table::locate(const Predicate& pred) {
    Impl& d = *impl_;
    // Kept for continueLocate, which repeats this search.
    d.lastLocate = pred;
    Order* o = d.active(*this);
    return d.seekForward(*this, o, 0, pred);
}

bool Table::continueLocate() {
    Impl& d = *impl_;
    // Without an earlier locate or a current record there is nothing to go on from: eof and false.
    if (!d.lastLocate || !d.onRecord()) {
        d.toEof();
        return false;
    }
    Order* o = d.active(*this);
    const Predicate pred = d.lastLocate;
    // Resumes at the position after the current record in the active sequence.
    return d.seekForward(*this, o, d.positionOf(o, d.cur) + 1, pred);
}

void Table::scan(const std::function<void(Table&)>& body, const Predicate& pred) {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    d.seekForward(*this, o, 0, pred);
    while (d.onRecord()) {
        const uint32_t r = d.cur;
        body(*this);
        // Go on from the record the body was given, wherever it left the pointer.
        if (r > d.count) {
            break;
        }
        d.toRecord(r);
        // The body may have changed the order or the records, so the sequence and r's position in
        // it are looked up again.
        o = d.active(*this);
        d.seekForward(*this, o, d.positionOf(o, r) + 1, pred);
    }
    d.toEof();
}

void Table::scanRecords(const std::function<void(Table&)>& body, const Predicate& pred) {
    Impl& d = *impl_;
    // n is taken at the start: records the body appends are not visited, and r <= d.count stops
    // when records go.
    const uint32_t n = d.count;
    for (uint32_t r = 1; r <= n && r <= d.count; ++r) {
        // Skipped without moving the pointer; the filter and the current order are not consulted.
        if (d.hideDeleted() && d.isDeleted(r)) {
            continue;
        }
        d.requireFile();
        d.toRecord(r);
        if (!pred || pred(*this)) {
            body(*this);
        }
    }
    d.requireFile();
    d.toEof();
}

void Table::setFilter(Predicate pred) {
    impl_->filter = std::move(pred);
}
bool Table::hasFilter() const {
    return static_cast<bool>(impl_->filter);
}

// ---- Locks ---------------------------------------------------------------------------------

bool Table::lock(int attempts) {
    Impl& d = *impl_;
    // Exclusive access needs no lock, and a second call takes none on top of the first.
    if (d.access == Access::Exclusive || d.rangeLocked) {
        return true;
    }
    // Zero or negative attempts still try once.
    for (int i = 0; i < std::max(attempts, 1); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockPauseMs));
        }
        // A table open for reading can only take a read lock on its descriptor.
        if (file::tryRangeLock(d.fd, !d.readOnly(), d.name)) {
            d.rangeLocked = true;
            return true;
        }
    }
    return false;
}

void Table::unlock() {
    Impl& d = *impl_;
    // Only a lock taken by lock is released; an exclusive table has none to release.
    if (d.rangeLocked) {
        file::rangeUnlock(d.fd);
        d.rangeLocked = false;
    }
}

bool Table::locked() const {
    return impl_->access == Access::Exclusive || impl_->rangeLocked;
}

}  // namespace kvq::dbf
