// The passes of a table: which records a pass shows (the deleted switch, the filter) and in
// which sequence (record order or a temporary order, kept up to date as records change).
#include "platform/dbf/Table.h"

#include <algorithm>

#include "platform/dbf/TableImpl.h"

namespace kvq::dbf {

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

}  // namespace kvq::dbf
