/*
 * Groups records by text in a fixed room until it fills, then writes the room, sorted by hash and
 * text, as one part of a scratch file. sort() writes what is left and merges the parts through a
 * heap. In that merge it sums each text's counts and pairs its first record with each of its
 * records or with its total, sorting the pairs in runs of half a room. A Reader then walks the
 * room itself when nothing spilled, the pairs in memory when no run was written, or merges the
 * runs. add comes first, sort next, read last.
 */
#include "reports/FirstMetGroups.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace kvq::reports {

namespace {

// A text as written to a part: its hash, length, first record and count, its bytes, then with
// Keep::Records its records.
constexpr size_t kHead = 4 * sizeof(uint32_t);

// Parts are sorted by hash, then by bytes: an order only for finding equal texts, cheaper
// than comparing texts.
int compareTexts(uint32_t hashA, std::string_view a, uint32_t hashB, std::string_view b) {
    if (hashA != hashB) {
        return hashA < hashB ? -1 : 1;
    }
    // string_view::compare orders bytes as spill's operator< does, so each part is already in this
    // order and the merge heap agrees with it.
    return a.compare(b);
}

// One text read back from a part; text points into that part's buffer, so it holds only until that
// part's next fill moves the buffer.
struct Head {
    uint32_t hash = 0;
    std::string_view text;
    uint32_t first = 0;
    uint32_t count = 0;
    size_t part = 0;
};

// The next text of a part; false at its end, or when the file cannot be read (the stretch's
// failed() tells).
bool nextHead(ScratchStretch& part, Head& head) {
    // A clean end of the part returns false with the stretch not failed; a head cut short is
    // marked failed inside fill.
    if (!part.fill(kHead)) {
        return false;
    }
    uint32_t words[4];
    std::memcpy(words, part.data(), sizeof words);
    if (!part.fill(kHead + words[1])) {
        part.cutShort();
        return false;
    }
    head.hash = words[0];
    head.text = std::string_view(part.data() + kHead, words[1]);
    head.first = words[2];
    head.count = words[3];
    // Only the head and text are taken; with Keep::Records the count records follow, and merge
    // reads them before it asks this part for its next head.
    part.take(kHead + words[1]);
    return true;
}

}  // namespace

FirstMetGroups::FirstMetGroups(const std::filesystem::path& folder, Keep keep, size_t room)
    : keep_(keep),
      room_(room),
      texts_(room, static_cast<uint32_t>(room / (TextRoom::kTextCost + kGroupCost))),
      parts_(folder),
      runs_(folder) {
    // Set aside, not taken: memory not written takes none.
    groups_.reserve(room_ / (TextRoom::kTextCost + kGroupCost));
    if (keep_ == Keep::Records) {
        next_.reserve(room_ / kRecordCost);
    }
}

FirstMetGroups::~FirstMetGroups() = default;

// Each text costs kGroupCost and, with Keep::Records, each record costs kRecordCost on top of the
// TextRoom's own bytes. Once that sum reaches room_, the room is spilled with this record in it,
// and add returns spill's result.
bool FirstMetGroups::add(std::string_view text, uint32_t recno) {
    if (failed_) {
        return false;
    }
    // An empty room starts at this record: next_ is indexed by recno - base_, which needs records
    // in rising order.
    if (texts_.size() == 0) {
        base_ = recno;
    }
    if (keep_ == Keep::Records) {
        // New slots are zero, so the last record of each text ends its chain; e.g. texts A, B, A
        // at records 1, 2, 3 give next_ = 3, 0, 0.
        next_.resize(static_cast<size_t>(recno - base_) + 1, 0);
    }
    const auto [row, fresh] = texts_.add(text);
    if (!fresh) {
        Group& known = groups_[row];
        ++known.count;
        if (keep_ == Keep::Records) {
            next_[known.last - base_] = recno;
        }
        known.last = recno;
    } else {
        groups_.push_back({recno, recno, 1});
    }
    // A full room goes out with this record; the next starts the room again.
    return texts_.taken() + groups_.size() * kGroupCost + next_.size() * kRecordCost < room_ ||
           spill();
}

bool FirstMetGroups::spill() {
    {
        // By hash, then by text among the rare rows of one hash.
        std::vector<uint64_t> order;
        order.reserve(texts_.size());
        for (uint32_t row = 0; row < texts_.size(); ++row) {
            // Hash in the high word, row in the low: sorting the keys sorts by hash, and by row
            // among equal hashes.
            order.push_back(static_cast<uint64_t>(texts_.hash(row)) << 32 | row);
        }
        std::sort(order.begin(), order.end());
        const auto rowOf = [](uint64_t entry) { return static_cast<uint32_t>(entry); };
        for (auto run = order.begin(); run != order.end();) {
            const auto past = std::find_if(run, order.end(),
                                           [&](uint64_t e) { return (e >> 32) != (*run >> 32); });
            // Only rows sharing a hash need reordering by text, to match compareTexts.
            if (past - run > 1) {
                std::sort(run, past, [&](uint64_t a, uint64_t b) {
                    return texts_.text(rowOf(a)) < texts_.text(rowOf(b));
                });
            }
            run = past;
        }
        for (const uint64_t entry : order) {
            const Group& row = groups_[rowOf(entry)];
            const std::string_view text = texts_.text(rowOf(entry));
            for (const uint32_t word : {static_cast<uint32_t>(entry >> 32),
                                        static_cast<uint32_t>(text.size()), row.first, row.count}) {
                parts_.word(word);
            }
            parts_.bytes(text);
            if (keep_ == Keep::Records) {
                // Walks the text's chain from its first record; a 0 in next_ ends it, which is why
                // records are numbered from 1.
                for (uint32_t rec = row.first; rec != 0; rec = next_[rec - base_]) {
                    parts_.word(rec);
                }
            }
        }
    }
    if (!parts_.endPart()) {
        failed_ = true;
        return false;
    }
    texts_.clear();
    groups_.clear();
    next_.clear();
    return true;
}

// With no part written the room itself is the result; otherwise the rest of the room is spilled,
// its memory freed and the parts merged.
bool FirstMetGroups::sort() {
    if (failed_) {
        return false;
    }
    if (parts_.size() == 0) {
        // The rows are in the order their texts were first met already.
        inRoom_ = true;
        texts_.release();
        return true;
    }
    if (texts_.size() > 0 && !spill()) {
        return false;
    }
    texts_.release();
    std::vector<Group>().swap(groups_);
    std::vector<uint32_t>().swap(next_);
    return merge();
}

// merge reserves half the room as pairs, e.g. 1,048,576 pairs for the default 16 MiB room;
// reaching that capacity writes them out as a run.
bool FirstMetGroups::pair(uint32_t first, uint32_t value) {
    pairs_.push_back(static_cast<uint64_t>(first) << 32 | value);
    return pairs_.size() < pairs_.capacity() || writeRun();
}

bool FirstMetGroups::writeRun() {
    std::sort(pairs_.begin(), pairs_.end());
    runs_.bytes(std::string_view(reinterpret_cast<const char*>(pairs_.data()),
                                 pairs_.size() * sizeof(uint64_t)));
    pairs_.clear();
    if (!runs_.endPart()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool FirstMetGroups::merge() {
    std::vector<ScratchStretch> parts = parts_.parts(room_ / 4);
    // The first text of each part, least first; of equal texts the earlier part's, whose
    // first record comes before the others'.
    const auto after = [](const Head& a, const Head& b) {
        const int c = compareTexts(a.hash, a.text, b.hash, b.text);
        // Inverted so that std's max-heap keeps the least text at the front.
        return c != 0 ? c > 0 : a.part > b.part;
    };
    std::vector<Head> heads;
    for (size_t p = 0; p < parts.size(); ++p) {
        Head h;
        h.part = p;
        if (nextHead(parts[p], h)) {
            heads.push_back(h);
        }
    }
    std::make_heap(heads.begin(), heads.end(), after);
    pairs_.reserve(room_ / 2 / sizeof(uint64_t));
    std::string text;
    uint32_t hash = 0;
    uint32_t first = 0;
    uint32_t total = 0;
    bool any = false;
    const bool counts = keep_ == Keep::CountsOnly;
    while (!heads.empty()) {
        const Head& top = heads.front();
        // A new text starts a group; text is copied because top.text lies in a buffer that the
        // part's next fill moves.
        if (!any || top.hash != hash || top.text != text) {
            if (any && counts && !pair(first, total)) {
                return false;
            }
            hash = top.hash;
            text.assign(top.text);
            first = top.first;
            total = 0;
            any = true;
        }
        // Each part holds a text once, so its total sums the counts of the parts holding it, e.g.
        // 2 + 3 = 5 for two parts.
        total += top.count;
        if (!counts) {
            ScratchStretch& part = parts[top.part];
            for (uint32_t i = 0, n = top.count; i < n; ++i) {
                uint32_t recno = 0;
                if (!part.read(recno)) {
                    failed_ = true;  // records cut short
                    return false;
                }
                if (!pair(first, recno)) {
                    return false;
                }
            }
        }
        // The popped head moves to the back and is refilled from its own part, or dropped when
        // that part ends.
        std::pop_heap(heads.begin(), heads.end(), after);
        Head& next = heads.back();
        if (nextHead(parts[next.part], next)) {
            std::push_heap(heads.begin(), heads.end(), after);
        } else {
            heads.pop_back();
        }
    }
    if (any && counts && !pair(first, total)) {
        return false;
    }
    const bool partsRead = std::none_of(parts.begin(), parts.end(),
                                        [](const ScratchStretch& p) { return p.failed(); });
    parts.clear();
    // Clearing removes the parts' scratch file; the read failures were collected before it.
    parts_.clear();
    if (!partsRead) {
        failed_ = true;
        return false;
    }
    // With no run written the pairs stay in memory, sorted here for Reader.
    if (runs_.size() == 0) {
        std::sort(pairs_.begin(), pairs_.end());
        return true;
    }
    if (!pairs_.empty() && !writeRun()) {
        return false;
    }
    std::vector<uint64_t>().swap(pairs_);
    return true;
}

FirstMetGroups::Reader FirstMetGroups::read() {
    return Reader(*this);
}

FirstMetGroups::Reader::Reader(FirstMetGroups& groups)
    : groups_(&groups), runs_(groups.runs_.parts(groups.room_ / 4)) {
    for (size_t run = 0; run < runs_.size(); ++run) {
        uint64_t pair = 0;
        if (runs_[run].read(pair)) {
            heads_.emplace_back(pair, run);
        }
    }
    std::make_heap(heads_.begin(), heads_.end(), std::greater<>());
}

FirstMetGroups::Reader::Reader(Reader&&) noexcept = default;
FirstMetGroups::Reader& FirstMetGroups::Reader::operator=(Reader&&) noexcept = default;
FirstMetGroups::Reader::~Reader() = default;

bool FirstMetGroups::Reader::next(uint32_t& first, uint32_t& value) {
    FirstMetGroups& g = *groups_;
    if (g.inRoom_) {
        if (at_ >= g.groups_.size()) {
            return false;
        }
        const Group& row = g.groups_[at_];
        first = row.first;
        if (g.keep_ == Keep::CountsOnly) {
            value = row.count;
            ++at_;
            return true;
        }
        // Walks the row's chain: with next_ = 3, 0, 0 and base_ 1, text A first at 1 gives (1, 1),
        // then (1, 3), then next_ reads 0 and the row ends.
        value = record_ != 0 ? record_ : row.first;
        record_ = g.next_[value - g.base_];
        if (record_ == 0) {
            ++at_;
        }
        return true;
    }
    uint64_t pair = 0;
    if (g.runs_.size() == 0) {
        if (at_ >= g.pairs_.size()) {
            return false;
        }
        pair = g.pairs_[at_++];
    } else {
        if (heads_.empty()) {
            return false;
        }
        std::pop_heap(heads_.begin(), heads_.end(), std::greater<>());
        size_t run = 0;
        std::tie(pair, run) = heads_.back();
        heads_.pop_back();
        uint64_t following = 0;
        // The run's next pair takes its place in the heap; an ended run is dropped, and a failed
        // read is kept in failed_ for failed().
        if (runs_[run].read(following)) {
            heads_.emplace_back(following, run);
            std::push_heap(heads_.begin(), heads_.end(), std::greater<>());
        } else if (runs_[run].failed()) {
            g.failed_ = true;
        }
    }
    // High word is the group's first record, low word the record or count.
    first = static_cast<uint32_t>(pair >> 32);
    value = static_cast<uint32_t>(pair);
    return true;
}

// Without the field nothing is added and sort leaves an empty room, so readers find no groups.
bool groupInRecordOrder(dbf::Table& table, std::string_view field, FirstMetGroups& groups,
                        const RecordVisit& visit) {
    const int f = table.fieldIndex(field);
    if (f >= 0) {
        const bool text = table.field(f).type == dbf::FieldType::Character;
        bool added = true;
        scanInTableOrder(table, [&](dbf::Table& t) {
            const uint32_t r = t.recno();
            // Records of a long table lie in pages the processor does not fetch ahead of the
            // pass by itself.
            readAhead(t, r + kReadAhead, f);
            // After a failed add no more are made, while visit still sees every record.
            added = added && groups.add(groupKeyAt(t, r, f, text), r);
            if (visit) {
                visit(t, r);
            }
        });
        if (!added) {
            return false;
        }
    }
    return groups.sort();
}

}  // namespace kvq::reports
