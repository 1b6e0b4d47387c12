#include "platform/dbf/Table.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "platform/dbf/TableImpl.h"
#include "platform/fault/Durable.h"
#include "platform/fault/FaultPoint.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf {
namespace {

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

constexpr int kLockPauseMs = 100;
// Passes over every record read them in parts of about this size; a pack writes the kept
// records of each part at once.
constexpr size_t kPackChunk = 1u << 20;

// Whole records closed by the end byte after the counted ones: the shape of a count written too
// low rather than of an append cut short (that leaves its records without the end byte after
// them, or the room taken ahead). Such a table is damaged: neither cut nor written over.
bool looksLikeMoreRecords(const file::Fd& fd, uint64_t end, uint64_t size,
                          const format::Layout& layout, const std::string& name) {
    if ((size - end - 1) % layout.recordLength != 0) {
        return false;
    }
    char last = 0;
    file::readAt(fd, &last, 1, size - 1, name);
    return last == format::kFileEnd;
}

// The end byte right after the counted records, and nothing after it.
bool closedByEndByte(const file::Fd& fd, uint64_t end, uint64_t size, const std::string& name) {
    if (size != end + 1) {
        return false;
    }
    char last = 0;
    file::readAt(fd, &last, 1, end, name);
    return last == format::kFileEnd;
}

}  // namespace

// ---- Impl ----------------------------------------------------------------------------------

void Table::Impl::requireWritable() const {
    requireFile();
    if (damaged()) {
        throw DbfError(name + ": the table is damaged and open for reading only");
    }
    if (access == Access::SharedReadOnly) {
        throw DbfError(name + ": the table is open for reading only");
    }
}

void Table::Impl::requireFile() const {
    if (lost()) {
        throw TableLostError(name, name +
                                       ": the file was cut short or its drive went away while "
                                       "the table was open");
    }
}

void Table::Impl::checkLength() {
    if (file::size(fd, name) < offsetOf(count + 1)) {
        cutUnderneath = true;
    }
    requireFile();
}

int Table::Impl::findField(std::string_view fieldName) const {
    // Records are mostly read and written field after field: the one after the last found,
    // that one again, or the first is tried first.
    const Structure& fields = layout.fields;
    for (const size_t i : {lastField + 1, lastField, size_t{0}}) {
        if (i < fields.size() && fields[i].name == fieldName) {
            lastField = i;
            return static_cast<int>(i);
        }
    }
    const bool upper = std::none_of(fieldName.begin(), fieldName.end(),
                                    [](char c) { return c >= 'a' && c <= 'z'; });
    const auto it = upper ? byName.find(fieldName) : byName.find(text::upperAscii(fieldName));
    if (it == byName.end()) {
        return -1;
    }
    lastField = static_cast<size_t>(it->second);
    return it->second;
}

int Table::Impl::requireField(std::string_view fieldName) const {
    const int i = findField(fieldName);
    if (i < 0) {
        throw DbfError(name + ": no field " + std::string(fieldName));
    }
    return i;
}

bool Table::Impl::visible(const Table& self, uint32_t r) {
    if (hideDeleted() && isDeleted(r)) {
        return false;
    }
    if (!filter) {
        return true;
    }
    CurrentRecord at(cur, eof, r);
    return filter(self);
}

bool Table::Impl::passes(const Table& self, uint32_t r, const Predicate& pred) {
    if (!visible(self, r)) {
        return false;
    }
    if (!pred) {
        return true;
    }
    CurrentRecord at(cur, eof, r);
    return pred(self);
}

void Table::Impl::appendKey(const Table& self, Order& o, uint32_t r) {
    if (o.field >= 0) {
        format::appendFieldKey(o.keys, layout.fields[static_cast<size_t>(o.field)],
                               fieldBytes(r, o.field));
        return;
    }
    CurrentRecord at(cur, eof, r);
    o.keys += format::sortKey(o.key(self));
}

Order* Table::Impl::active(const Table& self) {
    if (current != nullptr) {
        refresh(self, *current);
    }
    return current;
}

void Table::Impl::selectOrder(const std::string& tag) {
    currentOrder = tag;
    current = tag.empty() ? nullptr : &orders.at(tag);
}

void Table::Impl::build(const Table& self, Order& o) {
    // The passes in the order then read the deletion flags from memory, not from every record.
    // This pass reads every record anyway: the flags come with it.
    const bool learnFlags = !flagsKnown;
    if (learnFlags) {
        deletedFlags.assign(count, false);
    }
    o.clear(count);
    // One pass in record order. The records of a wide table lie further apart than the
    // processor reads ahead by itself: the field of a record some way ahead is asked for early.
    constexpr uint32_t kAhead = 16;
    size_t first = 0;
    size_t last = 0;
    if (o.field >= 0) {
        first = layout.offsets[static_cast<size_t>(o.field)];
        last = first + static_cast<size_t>(layout.fields[static_cast<size_t>(o.field)].width) - 1;
    }
    for (uint32_t r = 1; r <= count; ++r) {
        if (o.field >= 0 && r + kAhead <= count) {
            const char* ahead = record(r + kAhead);
            __builtin_prefetch(ahead + first);
            __builtin_prefetch(ahead + last);
        }
        if (learnFlags && record(r)[0] == format::kDeletedFlag) {
            deletedFlags[r - 1] = true;
        }
        const size_t start = o.keys.size();
        appendKey(self, o, r);
        o.setKey(r, start);
    }
    requireFile();
    flagsKnown = true;
    o.sortAll();
    o.dirty.clear();
    o.stale = false;
}

void Table::Impl::refresh(const Table& self, Order& o) {
    if (o.stale) {
        build(self, o);
        return;
    }
    if (o.dirty.empty()) {
        return;
    }
    std::vector<uint32_t> dirty;
    dirty.swap(o.dirty);
    // Sorted, so that appended records come in turn.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (const uint32_t r : dirty) {
        if (r > count) {
            continue;
        }
        const size_t start = o.keys.size();
        appendKey(self, o, r);
        o.update(r, start);
    }
    requireFile();
    o.compact();
}

size_t Table::Impl::positionOf(const Order* o, uint32_t r) const {
    if (o == nullptr) {
        return r - 1;
    }
    if (o->hint < o->seq.size() && o->seq[o->hint] == r) {
        return o->hint;
    }
    const auto less = [o](uint32_t a, uint32_t b) { return o->less(a, b); };
    const auto it = std::lower_bound(o->seq.begin(), o->seq.end(), r, less);
    return static_cast<size_t>(it - o->seq.begin());
}

bool Table::Impl::seekForward(const Table& self, Order* o, size_t p, const Predicate& pred) {
    for (; p < count; ++p) {
        if (!passes(self, at(o, p), pred)) {
            continue;
        }
        requireFile();
        toPosition(o, p);
        return true;
    }
    requireFile();
    toEof();
    return false;
}

void Table::Impl::touch(uint32_t r) {
    const size_t limit = 32 + count / 16;
    for (auto& [tag, o] : orders) {
        if (o.stale) {
            continue;
        }
        o.dirty.push_back(r);
        if (o.dirty.size() > limit) {
            o.stale = true;
            o.dirty.clear();
        }
    }
}

void Table::Impl::touchAll() {
    for (auto& [tag, o] : orders) {
        o.stale = true;
        o.dirty.clear();
    }
}

const Table::Impl::Holding::Chain* Table::Impl::Holding::find(std::string_view key) const {
    const uint32_t k = numberOf(key);
    return k == kNone || chains[k].first == 0 ? nullptr : &chains[k];
}

uint32_t Table::Impl::Holding::numberOf(std::string_view key) const {
    if (slots.empty() || key.size() != width) {
        return kNone;
    }
    const size_t mask = slots.size() - 1;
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

void Table::Impl::Holding::placeInSlots(uint32_t k) {
    const size_t mask = slots.size() - 1;
    size_t i = std::hash<std::string_view>{}(keyAt(k)) & mask;
    while (slots[i] != 0) {
        i = (i + 1) & mask;
    }
    slots[i] = k + 1;
}

uint32_t Table::Impl::Holding::numberFor(std::string_view key) {
    if (chains.empty()) {
        width = key.size();
    }
    if (const uint32_t k = numberOf(key); k != kNone) {
        return k;
    }
    const auto k = static_cast<uint32_t>(chains.size());
    keyBytes.append(key.substr(0, width));
    keyBytes.resize(static_cast<size_t>(k + 1) * width, ' ');
    chains.emplace_back();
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

void Table::Impl::Holding::add(uint32_t r, std::string_view key) {
    if (next.size() <= r) {
        // By an eighth: the pass that takes them reserved room for every record already.
        if (next.capacity() <= r) {
            next.reserve(static_cast<size_t>(r) + 1 + r / 8);
        }
        next.resize(static_cast<size_t>(r) + 1, 0);
    }
    next[r] = 0;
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
        uint32_t p = c.first;
        while (next[p] != 0 && next[p] < r) {
            p = next[p];
        }
        next[r] = next[p];
        next[p] = r;
    }
}

void Table::Impl::Holding::remove(uint32_t r, std::string_view key) {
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

void Table::Impl::Holding::renumber(const std::vector<uint32_t>& renumbered, uint32_t n) {
    // Numbered anew: the keys left without records go.
    Holding kept(field);
    kept.built = built;
    kept.next.assign(static_cast<size_t>(n) + 1, 0);
    for (uint32_t k = 0; k < chains.size(); ++k) {
        Chain c;
        for (uint32_t r = chains[k].first; r != 0; r = next[r]) {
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
        holding.add(first + i, {bytes + static_cast<size_t>(i) * recordLength() + at, width});
    }
}

bool Table::Impl::holdsBytes(size_t at, size_t n) const {
    if (!holding.built) {
        return false;
    }
    const size_t from = layout.offsets[static_cast<size_t>(holding.field)];
    const auto width = static_cast<size_t>(layout.fields[static_cast<size_t>(holding.field)].width);
    return at < from + width && from < at + n;
}

void Table::Impl::holdRemove(uint32_t r) {
    holding.remove(r, fieldBytes(r, holding.field));
}

void Table::Impl::forEachPart(uint32_t first, uint32_t last,
                              const std::function<void(uint32_t, uint32_t, const char*)>& body) {
    const uint32_t per = std::max<uint32_t>(1, static_cast<uint32_t>(kPackChunk / recordLength()));
    checkLength();
    if (last < first || last == 0) {
        return;
    }
    // Every byte is read into before it is looked at: no zeros written first.
    const auto part = std::make_unique_for_overwrite<char[]>(
        static_cast<size_t>(std::min(per, last - first + 1)) * recordLength());
    for (uint32_t r = first; r <= last;) {
        const uint32_t n = std::min(per, last - r + 1);
        try {
            file::readAt(fd, part.get(), static_cast<size_t>(n) * recordLength(), offsetOf(r),
                         name);
        } catch (const DbfError&) {
            checkLength();  // cut short while read: the table is lost, not damaged
            throw;
        }
        body(r, n, part.get());
        r += n;
    }
}

void Table::Impl::wrote() {
    unflushed = true;
    KVQ_DURABLE(fault::Durable::Write, path);
}

void Table::Impl::flush() {
    requireFile();
    if (!unflushed) {
        return;
    }
    // On Linux the data flush writes back the pages stored through the shared mapping as well
    // as those written with pwrite, and the length.
    KVQ_FAULT_POINT(fault::Point::TableFlush);
    file::flushData(fd, name);
    // Cut short underneath meanwhile, the file on the disk is not the table written.
    checkLength();
    unflushed = false;
}

void Table::Impl::writeBytes(uint32_t r, size_t at, std::string_view bytes, bool stamp) {
    requireWritable();
    wrote();
    const bool held = holdsBytes(at, bytes.size());
    if (held) {
        holdRemove(r);
    }
    bytes.copy(map.writable() + offsetOf(r) + at, bytes.size());
    requireFile();
    if (held) {
        holding.add(r, fieldBytes(r, holding.field));
    }
    if (flagsKnown && at == 0 && !bytes.empty()) {
        deletedFlags[r - 1] = bytes[0] == format::kDeletedFlag;
    }
    touch(r);
    if (stamp) {
        writeStamp();
    }
}

void Table::Impl::writeStamp() {
    // Most writes change neither the count nor the system's date: within the second of the
    // last stamp, with the count it stamped, there is nothing to do.
    const bool clock = settings != nullptr && settings->today;
    const std::time_t now = clock ? -1 : std::time(nullptr);
    if (!clock && count == stampedCount && now == stampedAt) {
        return;
    }
    stampedCount = count;
    stampedAt = now;
    char was[8];  // version, date and count
    std::memcpy(was, header.data(), sizeof was);
    format::stampHeader(header, count, stampDate());
    if (std::memcmp(was, header.data(), sizeof was) != 0) {
        wrote();
        std::memcpy(map.writable(), header.data(), sizeof was);
        requireFile();
    }
}

void Table::Impl::append(std::string_view records, uint32_t n) {
    requireWritable();
    if (n == 0) {
        return;
    }
    if (n > UINT32_MAX - count - 1) {
        throw DbfError(name + ": the table cannot hold more records");
    }
    wrote();
    const uint64_t end = offsetOf(count + 1);
    const uint64_t need = end + records.size() + 1;
    // Room for a run of appends: an eighth of the file more, at least 64 KB and at most 4 MB
    // (its zeros are written and flushed: a few records appended to a large table must not
    // cost hundreds of megabytes). The room is never filled to its last byte, so that what an end
    // in the middle leaves never ends in the end byte (see looksLikeMoreRecords).
    if (need >= fileSize) {
        // Room is never taken in a file cut short underneath: it would fill the gap with zeros.
        if (file::size(fd, name) < fileSize) {
            cutUnderneath = true;
            requireFile();
        }
        const uint64_t was = fileSize;
        const uint64_t ahead = std::clamp<uint64_t>(fileSize / 8, 64u << 10, 4u << 20);
        try {
            file::resize(fd, need + ahead, name);
            fileSize = need + ahead;
            roomAhead = true;
        } catch (const DbfError&) {
            file::resize(fd, need + 1, name);  // a nearly full disk: only what this append needs
            fileSize = need + 1;
            roomAhead = true;
        }
        // The new room written once with zeros: the page cache takes it in large parts, where
        // stores into the mapping would bring it in page by page.
        file::writeZeros(fd, was, fileSize, name);
        map.cover(fd, fileSize, true, name);
    }
    char* to = map.writable() + end;
    records.copy(to, records.size());
    to[records.size()] = format::kFileEnd;
    requireFile();
    KVQ_FAULT_POINT(fault::Point::TableRecordsBeforeCount);
    for (uint32_t i = 1; i <= n; ++i) {
        touch(count + i);
        if (flagsKnown) {
            deletedFlags.push_back(records[(i - 1) * recordLength()] == format::kDeletedFlag);
        }
    }
    if (holding.built) {
        holdPart(count + 1, n, records.data());
    }
    count += n;
    writeStamp();
}

void Table::Impl::settle() {
    if (!roomAhead || lost()) {
        return;
    }
    // Cut short underneath: making it the table's length again would fill it with zeros.
    if (file::size(fd, name) < offsetOf(count + 1)) {
        cutUnderneath = true;
        return;
    }
    wrote();
    file::resize(fd, length(), name);
    fileSize = length();
    roomAhead = false;
}

void Table::Impl::rewrite(uint32_t n, const std::function<void(file::Replacement&)>& body) {
    requireWritable();
    file::Replacement out(path, false, name);
    out.write(header);
    body(out);
    replaceWith(out, n);
}

void Table::Impl::replaceWith(file::Replacement& out, uint32_t n) {
    std::string stamped = header;
    format::stampHeader(stamped, n, stampDate());
    out.writeOver(0, stamped);
    out.write(std::string_view(&format::kFileEnd, 1));
    file::Fd fresh = out.commit();
    // The old descriptor goes, and with it its locks; the new file is already flock'ed.
    const bool relock = rangeLocked;
    fd = std::move(fresh);
    rangeLocked = false;
    if (relock) {
        rangeLocked = file::tryRangeLock(fd, true, name);
    }
    header = std::move(stamped);
    count = n;
    flagsKnown = false;
    deletedFlags.clear();
    holding = Holding(holding.field);
    fileSize = length();
    roomAhead = false;
    unflushed = false;  // the new file was flushed before its rename
    map = file::Mapping();
    map.cover(fd, fileSize, true, name);
    touchAll();
}

// ---- Opening -------------------------------------------------------------------------------

Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Table::~Table() {
    if (impl_) {
        try {
            impl_->settle();
        } catch (const DbfError&) {
            // Nowhere to report it from here; Workspace::close and commit report it first. The
            // next exclusive opening cuts the room off.
        }
    }
    if (impl_ && impl_->rangeLocked) {
        file::rangeUnlock(impl_->fd);
    }
}

std::unique_ptr<Table> Table::load(const std::filesystem::path& path, std::string alias,
                                   Access access, const EngineSettings* settings) {
    auto impl = std::make_unique<Impl>();
    impl->alias = std::move(alias);
    impl->path = path;
    impl->name = path.string();
    impl->access = access;
    impl->settings = settings;
    const std::string& name = impl->name;
    const bool exclusive = access == Access::Exclusive;

    // The lock is taken on what the path names after locking, not on a file replaced meanwhile.
    for (int attempt = 0;; ++attempt) {
        file::Fd fd = file::open(path, exclusive);
        if (!file::tryFlock(fd, exclusive, name)) {
            throw TableBusyError(name + ": the table is in use by another program");
        }
        if (file::samePath(fd, path) || attempt == 5) {
            impl->fd = std::move(fd);
            break;
        }
    }

    uint64_t size = file::size(impl->fd, name);
    if (size < format::kHeaderSize) {
        throw DbfError(name + ": the file is too short to be a dBase table (" +
                       std::to_string(size) + " bytes)");
    }
    std::string fixed(format::kHeaderSize, '\0');
    file::readAt(impl->fd, fixed.data(), fixed.size(), 0, name);
    const uint32_t headerLength = format::headerLength(fixed);
    if (headerLength > size) {
        throw DbfError(name + ": the header length " + std::to_string(headerLength) +
                       " runs past the end of the file");
    }
    std::string header(std::max<size_t>(headerLength, format::kHeaderSize), '\0');
    file::readAt(impl->fd, header.data(), header.size(), 0, name);
    impl->layout = format::parseHeader(header, name);
    impl->header = std::move(header);

    const uint64_t whole = (size - impl->layout.headerLength) / impl->layout.recordLength;
    impl->count = impl->layout.recordCount;
    const uint64_t end =
        impl->layout.headerLength + static_cast<uint64_t>(impl->count) * impl->layout.recordLength;
    if (impl->layout.recordCount > whole) {
        impl->damage = Damage::CutShort;
        impl->count = static_cast<uint32_t>(whole);
    } else if (size > end + 1 && looksLikeMoreRecords(impl->fd, end, size, impl->layout, name)) {
        impl->damage = Damage::RecordsAfterCount;
    } else if (exclusive && !closedByEndByte(impl->fd, end, size, name)) {
        // Bytes after the counted records (a write of appended records that ended before the
        // count was written), or no end byte after them (a copy that lost it): cut off and the
        // end byte written, so that the file is a sound table again.
        impl->wrote();
        file::resize(impl->fd, end, name);
        file::writeAt(impl->fd, std::string_view(&format::kFileEnd, 1), end, name);
        size = end + 1;
    }
    impl->fileSize = size;
    impl->map.cover(impl->fd, size, !impl->readOnly(), name);
    for (size_t i = 0; i < impl->layout.fields.size(); ++i) {
        impl->byName.emplace(impl->layout.fields[i].name, static_cast<int>(i));
    }
    std::unique_ptr<Table> t(new Table(std::move(impl)));
    t->goTop();
    return t;
}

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
    if (!d.seekForward(*this, o, 0, {})) {
        d.toEmpty();
    }
}

void Table::goBottom() {
    Impl& d = *impl_;
    Order* o = d.active(*this);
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
    if (d.count == 0) {
        d.toEmpty();
    } else {
        d.toRecord(d.count);
    }
}

void Table::go(uint32_t recno) {
    Impl& d = *impl_;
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
    return impl_->eof ? impl_->count + 1 : impl_->cur;
}
uint32_t Table::recCount() const {
    return impl_->count;
}

uint32_t Table::count(const Predicate& pred) {
    Impl& d = *impl_;
    Order* o = d.active(*this);
    uint32_t n = 0;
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

// ---- Fields --------------------------------------------------------------------------------

Value Table::get(int index) const {
    const FieldDef& f = field(index);
    if (!impl_->onRecord()) {
        return format::decode(f, format::blankField(f));
    }
    Value v = format::decode(f, impl_->fieldBytes(impl_->cur, index));
    impl_->requireFile();
    return v;
}

Value Table::get(std::string_view name) const {
    return get(impl_->requireField(name));
}

std::string Table::getString(std::string_view name) const {
    const int i = impl_->requireField(name);
    const FieldDef& f = field(i);
    if (!impl_->onRecord()) {
        return format::text(f, format::blankField(f));
    }
    std::string s = format::text(f, impl_->fieldBytes(impl_->cur, i));
    impl_->requireFile();
    return s;
}

std::string_view Table::stored(int index) const {
    return storedAt(impl_->onRecord() ? impl_->cur : 0, index);
}

std::string_view Table::storedAt(uint32_t recno, int index) const {
    const FieldDef& f = field(index);
    if (recno < 1 || recno > impl_->count) {
        static const std::string blanks(254, ' ');
        return std::string_view(blanks).substr(0, static_cast<size_t>(f.width));
    }
    return impl_->fieldBytes(recno, index);
}

Value Table::getAt(uint32_t recno, int index) const {
    return format::decode(field(index), storedAt(recno, index));
}

double Table::asStored(int index, double v) const {
    const FieldDef& f = field(index);
    return format::parseNumber(format::formatNumber(v, f.width, f.decimals));
}

std::string Table::getTrimmed(std::string_view name) const {
    const int i = impl_->requireField(name);
    if (field(i).type == FieldType::Date && std::get<Date>(get(i)).empty()) {
        return {};
    }
    return text::trim(getString(name));
}

double Table::getNumber(std::string_view name) const {
    const int i = impl_->requireField(name);
    const Value v = get(i);
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return format::parseNumber(*s);
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1.0 : 0.0;
    }
    throw DbfError(impl_->name + ": field " + field(i).name + " is a date, not a number");
}

Date Table::getDate(std::string_view name) const {
    const int i = impl_->requireField(name);
    const Value v = get(i);
    if (const auto* d = std::get_if<Date>(&v)) {
        return *d;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return Date::fromText(*s).value_or(Date{});
    }
    throw DbfError(impl_->name + ": field " + field(i).name + " is not a date");
}

bool Table::getLogical(std::string_view name) const {
    const int i = impl_->requireField(name);
    const Value v = get(i);
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return format::parseLogical(*s);
    }
    throw DbfError(impl_->name + ": field " + field(i).name + " is not a logical field");
}

void Table::set(int index, const Value& v) {
    Impl& d = *impl_;
    const FieldDef& f = field(index);
    d.requireWritable();
    if (!d.onRecord()) {
        throw DbfError(d.name + ": no current record to write field " + f.name + " into");
    }
    format::encodeInto(d.encoded, f, v, d.name);
    d.writeBytes(d.cur, d.layout.offsets[static_cast<size_t>(index)], d.encoded);
}

void Table::set(std::string_view name, const Value& v) {
    set(impl_->requireField(name), v);
}

// ---- Records -------------------------------------------------------------------------------

void Table::appendBlank() {
    Impl& d = *impl_;
    d.requireWritable();
    if (d.blankRecord.empty()) {
        d.blankRecord.assign(d.recordLength(), ' ');
    }
    d.append(d.blankRecord, 1);
    d.toRecord(d.count);
}

Record Table::blankRecord() const {
    return Record(*this, std::string(impl_->recordLength(), ' '));
}

Record Table::currentRecord() const {
    const Impl& d = *impl_;
    if (!d.onRecord()) {
        throw DbfError(d.name + ": no current record to copy");
    }
    Record copy(*this, std::string(d.record(d.cur), d.recordLength()));
    d.requireFile();
    return copy;
}

void Table::append(const std::vector<Record>& records) {
    Impl& d = *impl_;
    d.requireWritable();
    std::string bytes;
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
    d.writeBytes(d.cur, 0, record.bytes_);
}

void Record::set(std::string_view name, const Value& v) {
    const Table::Impl& d = *table_->impl_;
    const int i = d.requireField(name);
    format::encodeInto(d.encoded, d.layout.fields[static_cast<size_t>(i)], v, d.name);
    d.encoded.copy(bytes_.data() + d.layout.offsets[static_cast<size_t>(i)], d.encoded.size());
}

std::string Record::getString(std::string_view name) const {
    const Table::Impl& d = *table_->impl_;
    const int i = d.requireField(name);
    const FieldDef& f = d.layout.fields[static_cast<size_t>(i)];
    const size_t at = d.layout.offsets[static_cast<size_t>(i)];
    return format::text(f, std::string_view(bytes_).substr(at, static_cast<size_t>(f.width)));
}

void Table::commit() {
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
    impl_->requireFile();
    return marked;
}

void Table::pack() {
    Impl& d = *impl_;
    d.requireWritable();
    const size_t length = d.recordLength();
    std::optional<file::Replacement> out;
    std::vector<std::string_view> kept;  // runs of live records of the part read
    uint32_t n = 0;
    // The runs of live records of a part go out in one write, straight from the part read.
    const auto keepLive = [&](uint32_t first, uint32_t count, const char* bytes) {
        for (uint32_t i = 0; i < count;) {
            if (d.deletedFlags[first - 1 + i]) {
                ++i;
                continue;
            }
            uint32_t end = i + 1;
            while (end < count && !d.deletedFlags[first - 1 + end]) {
                ++end;
            }
            kept.emplace_back(bytes + i * length, (end - i) * length);
            n += end - i;
            i = end;
        }
        if (!kept.empty()) {
            out->write(kept);
            kept.clear();
            KVQ_FAULT_POINT(fault::Point::PackMidStream);
        }
    };
    const auto begin = [&] {
        out.emplace(d.path, false, d.name);
        out->write(d.header);  // its count once it is known
    };
    if (d.flagsKnown) {
        if (std::find(d.deletedFlags.begin(), d.deletedFlags.end(), true) != d.deletedFlags.end()) {
            begin();
            d.forEachPart(1, d.count, keepLive);
        }
    } else {
        // One pass through the descriptor (not the mapping, so that a table nobody reads
        // further stays out of memory) learns the flags and the held records and, from the
        // first part with a marked record on, writes the live records; the parts before that
        // one are read again.
        d.deletedFlags.assign(d.count, false);
        const bool hold = d.holding.field >= 0 && !d.holding.built;
        if (hold) {
            d.holding = Impl::Holding(d.holding.field);
            d.holding.next.reserve(static_cast<size_t>(d.count) + 1);
        }
        d.forEachPart(1, d.count, [&](uint32_t first, uint32_t count, const char* bytes) {
            bool marked = false;
            for (uint32_t i = 0; i < count; ++i) {
                if (bytes[static_cast<size_t>(i) * length] == format::kDeletedFlag) {
                    d.deletedFlags[first - 1 + i] = true;
                    marked = true;
                }
            }
            if (hold) {
                d.holdPart(first, count, bytes);
            }
            if (!out && marked) {
                begin();
                if (first > 1) {
                    d.forEachPart(1, first - 1, keepLive);
                }
            }
            if (out) {
                keepLive(first, count, bytes);
            }
        });
        d.flagsKnown = true;
        d.holding.built = d.holding.built || hold;
    }
    // Nothing marked: the file already is its packed form, and start-up packs every table.
    if (!out) {
        goTop();
        return;
    }
    d.requireFile();
    // The held records are numbered anew after the rewrite; a rewrite that fails leaves them
    // to be taken again.
    Impl::Holding was = std::move(d.holding);
    d.holding = Impl::Holding(was.field);
    std::vector<uint32_t> renumbered;  // by old number, 0 for a record that goes
    if (was.built) {
        renumbered.assign(d.count + 1, 0);
        uint32_t next = 0;
        for (uint32_t r = 1; r <= d.count; ++r) {
            renumbered[r] = d.deletedFlags[r - 1] ? 0 : ++next;
        }
    }
    d.replaceWith(*out, n);
    if (was.built) {
        was.renumber(renumbered, n);
        d.holding = std::move(was);
    }
    d.deletedFlags.assign(n, false);
    d.flagsKnown = true;
    goTop();
}

void Table::zap() {
    Impl& d = *impl_;
    d.rewrite(0, [](file::Replacement&) {});
    d.flagsKnown = true;
    d.toEmpty();
}

void Table::replaceAll(std::string_view name, const Value& v, const Predicate& pred) {
    Impl& d = *impl_;
    const int i = d.requireField(name);
    d.requireWritable();
    const std::string bytes = format::encode(field(i), v, d.name);
    std::vector<uint32_t> targets;
    {
        // The records are judged as read through the descriptor: a pass that writes few of
        // them (the marks cleared at every start) leaves the table's pages out of memory.
        const Impl::PartRead reading(d);
        d.forEachPart(1, d.count, [&](uint32_t first, uint32_t n, const char* part) {
            d.part = {part, first, n};
            for (uint32_t r = first; r < first + n; ++r) {
                if (d.passes(*this, r, pred)) {
                    targets.push_back(r);
                }
            }
        });
    }
    const size_t offset = d.layout.offsets[static_cast<size_t>(i)];
    for (const uint32_t r : targets) {
        d.writeBytes(r, offset, bytes, false);
    }
    if (!targets.empty()) {
        d.writeStamp();
    }
    d.toEof();
}

// ---- Searches and passes -------------------------------------------------------------------

bool Table::locate(const Predicate& pred) {
    Impl& d = *impl_;
    d.lastLocate = pred;
    Order* o = d.active(*this);
    return d.seekForward(*this, o, 0, pred);
}

bool Table::continueLocate() {
    Impl& d = *impl_;
    if (!d.lastLocate || !d.onRecord()) {
        d.toEof();
        return false;
    }
    Order* o = d.active(*this);
    const Predicate pred = d.lastLocate;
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
        o = d.active(*this);
        d.seekForward(*this, o, d.positionOf(o, r) + 1, pred);
    }
    d.toEof();
}

void Table::scanRecords(const std::function<void(Table&)>& body, const Predicate& pred) {
    Impl& d = *impl_;
    const uint32_t n = d.count;
    for (uint32_t r = 1; r <= n && r <= d.count; ++r) {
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

void Table::holdRecordsOf(std::string_view fieldName) {
    Impl& d = *impl_;
    const int i = d.requireField(fieldName);
    if (field(i).type != FieldType::Character) {
        throw DbfError(d.name + ": field " + field(i).name + " holds no text");
    }
    if (d.holding.field != i) {
        d.holding = Impl::Holding(i);
    }
}

std::vector<uint32_t> Table::recordsHolding(std::string_view fieldName,
                                            std::string_view value) const {
    // The stored bytes compared, as a comparison of the texts would: both without trailing
    // blanks, and never equal to a text the code page cannot hold.
    const std::string wanted = text::rtrim(value);
    const std::string bytes = text::toCp1251(wanted);
    const bool storable = text::fromCp1251(bytes) == wanted;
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
    if (wanted.size() > static_cast<size_t>(f.width)) {
        return out;
    }
    std::string bytes(wanted);
    bytes.resize(static_cast<size_t>(f.width), ' ');
    if (d.holding.field != i || !d.holding.built) {
        d.holding = Impl::Holding(i);
        d.holding.next.reserve(static_cast<size_t>(d.count) + 1);
        d.forEachPart(1, d.count, [&d](uint32_t first, uint32_t n, const char* part) {
            d.holdPart(first, n, part);
        });
        d.holding.built = true;
    }
    const Impl::Holding::Chain* chain = d.holding.find(bytes);
    if (chain == nullptr) {
        return out;
    }
    for (uint32_t r = chain->first; r != 0; r = d.holding.next[r]) {
        if (!(d.hideDeleted() && d.isDeleted(r))) {
            out.push_back(r);
        }
    }
    d.requireFile();
    return out;
}

void Table::setFilter(Predicate pred) {
    impl_->filter = std::move(pred);
}
bool Table::hasFilter() const {
    return static_cast<bool>(impl_->filter);
}

// ---- Orders --------------------------------------------------------------------------------

void Table::setOrder(const std::string& tag, KeyFunction key) {
    Impl& d = *impl_;
    if (tag.empty() || !key) {
        throw DbfError(d.name + ": an order needs a name and a key");
    }
    Order o;
    o.key = std::move(key);
    d.orders[tag] = std::move(o);
    d.selectOrder(tag);
    goTop();
}

void Table::selectOrder(const std::string& tag) {
    Impl& d = *impl_;
    if (!tag.empty() && d.orders.find(tag) == d.orders.end()) {
        throw DbfError(d.name + ": no order " + tag);
    }
    d.selectOrder(tag);
}

std::string Table::currentOrder() const {
    return impl_->currentOrder;
}

void Table::setFieldOrder(const std::string& tag, int index) {
    Impl& d = *impl_;
    field(index);  // throws for a field the table lacks
    if (tag.empty()) {
        throw DbfError(d.name + ": an order needs a name");
    }
    Order o;
    o.field = index;
    d.orders[tag] = std::move(o);
    d.selectOrder(tag);
    goTop();
}

void Table::dropOrders() {
    impl_->orders.clear();
    impl_->selectOrder({});
}

// ---- Locks ---------------------------------------------------------------------------------

bool Table::lock(int attempts) {
    Impl& d = *impl_;
    if (d.access == Access::Exclusive || d.rangeLocked) {
        return true;
    }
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
    if (d.rangeLocked) {
        file::rangeUnlock(d.fd);
        d.rangeLocked = false;
    }
}

bool Table::locked() const {
    return impl_->access == Access::Exclusive || impl_->rangeLocked;
}

}  // namespace kvq::dbf
