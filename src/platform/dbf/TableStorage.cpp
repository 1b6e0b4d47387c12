// A table's storage: the length and lost-file checks, the part reads, the writes through the
// mapping, the header stamp, the flush, appends, the room they take ahead and the rewrites.
#include "platform/dbf/Table.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dbf/TableImpl.h"
#include "platform/fault/Durable.h"
#include "platform/fault/FaultPoint.h"

namespace kvq::dbf {

// ---- Checks --------------------------------------------------------------------------------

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

// ---- Reads and writes ----------------------------------------------------------------------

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
    holding = RecordsByKey(holding.field);
    fileSize = length();
    roomAhead = false;
    unflushed = false;  // the new file was flushed before its rename
    map = file::Mapping();
    map.cover(fd, fileSize, true, name);
    touchAll();
}

}  // namespace kvq::dbf
