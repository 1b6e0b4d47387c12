// What rewrites a table whole or changes many records: pack, zap and replaceAll.
#include "platform/dbf/Table.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/dbf/TableImpl.h"
#include "platform/fault/FaultPoint.h"

namespace kvq::dbf {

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
            d.holding = RecordsByKey(d.holding.field);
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
    RecordsByKey was = std::move(d.holding);
    d.holding = RecordsByKey(was.field);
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

}  // namespace kvq::dbf
