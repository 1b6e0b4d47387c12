/*
 * Keeps, for each table a group of changes will touch, what is needed to put it back: its record
 * length, its record count and allowed appends before the changes, the records to recall and the
 * old bytes of records to write back. noteTable must come first for a table; noteDeleteMark and
 * noteOverwrite then add to its entry. text() writes the entries as lines framed by a head and an
 * end line, parse() reads that text back with every field checked, and undo() applies the entries
 * to tables found in a folder or to one open table.
 */
#include "platform/dbf/UndoJournal.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/dbf/Workspace.h"

namespace kvq::dbf {
namespace {

constexpr std::string_view kHead = "kvq-undo 1";
constexpr std::string_view kEnd = "end";
// Lower-case digits only, so text() output always passes nibble() when read back.
constexpr char kHex[] = "0123456789abcdef";

std::string hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Only lower-case digits are accepted, matching kHex; "AB" fails where "ab" gives 0xab.
int nibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// An odd length or any character outside 0-9a-f gives nothing; "4a62" gives the two bytes 0x4a
// 0x62.
std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(hi << 4 | lo);
    }
    return out;
}

// from_chars takes no sign or spaces and reports values above UINT32_MAX as an error; trailing
// characters and the empty text also fail, so "12x" and "" give nothing.
std::optional<uint32_t> number(std::string_view text) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// Splits at every single space: "a  b" gives "a", "" and "b", and an empty line gives no words,
// which later fails every word-count check.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A bare file name of a table: nothing that could reach outside the folder.
bool plainTableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

// Changes are only journaled for records that existed before the changes: records past count are
// appended ones, which undo removes by delete-marking instead.
UndoJournal::Entry& UndoJournal::entryOf(const Table& t, uint32_t r) {
    const std::string file = t.path().filename().string();
    for (Entry& e : tables_) {
        if (e.file == file) {
            if (r < 1 || r > e.count) {
                throw DbfError(t.path().string() + ": record " + std::to_string(r) +
                               " was not there when the changes started");
            }
            return e;
        }
    }
    throw DbfError(t.path().string() + ": the table was not noted before its changes");
}

// The first note of a table wins; noting it again, even with another appends value, changes
// nothing.
void UndoJournal::noteTable(const Table& t, uint32_t appends) {
    const std::string file = t.path().filename().string();
    for (const Entry& e : tables_) {
        if (e.file == file) {
            return;
        }
    }
    Entry e;
    e.file = file;
    // The length of a blank record stands for the table's record length; parse() and undoIn()
    // compare against it.
    e.recordLength = static_cast<uint32_t>(t.blankRecord().bytes_.size());
    e.count = t.recCount();
    e.appends = appends;
    tables_.push_back(std::move(e));
}

void UndoJournal::noteDeleteMark(const Table& t, uint32_t r) {
    entryOf(t, r).recall.push_back(r);
}

// Takes a non-const table because reading record r means moving its record pointer.
void UndoJournal::noteOverwrite(Table& t, uint32_t r) {
    Entry& e = entryOf(t, r);
    // The bytes of record r; the table's pointer stays where it was.
    const RecordPointerGuard keep(t);
    t.go(r);
    e.restore.emplace_back(r, t.currentRecord().bytes_);
}

bool UndoJournal::notes(const Table& t) const {
    const std::string file = t.path().filename().string();
    return std::any_of(tables_.begin(), tables_.end(),
                       [&file](const Entry& e) { return e.file == file; });
}

// One "table" line per entry, followed by its "recall" and "restore" lines, so that parse() can
// attach each change to the table line just above it.
std::string UndoJournal::text() const {
    std::ostringstream out;
    out << kHead << '\n';
    for (const Entry& e : tables_) {
        out << "table " << e.file << ' ' << e.recordLength << ' ' << e.count << ' ' << e.appends
            << '\n';
        for (const uint32_t r : e.recall) {
            out << "recall " << r << '\n';
        }
        for (const auto& [r, bytes] : e.restore) {
            out << "restore " << r << ' ' << hex(bytes) << '\n';
        }
    }
    out << kEnd << '\n';
    return out.str();
}

std::optional<UndoJournal> UndoJournal::parse(std::string_view text, std::string& error) {
    UndoJournal j;
    std::vector<std::string_view> lines;
    size_t at = 0;
    // Every line, the last included, must end in a newline; a text cut off mid-write is rejected
    // here rather than half-read.
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            error = "the last line is not whole";
            return std::nullopt;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // The head and end lines must both be there, so a journal whose writing stopped early never
    // parses.
    if (lines.size() < 2 || lines.front() != kHead || lines.back() != kEnd) {
        error = "not a whole journal";
        return std::nullopt;
    }
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto w = words(lines[i]);
        const auto fail = [&](const char* why) {
            error = "line " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        };
        if (w.size() == 5 && w[0] == "table") {
            const auto length = number(w[2]);
            const auto count = number(w[3]);
            const auto appends = number(w[4]);
            // A zero record length, a name that could reach outside the folder, or count + appends
            // above UINT32_MAX is refused; e.g. count 4294967290 with appends 10 fails.
            if (!plainTableName(w[1]) || !length || *length == 0 || !count || !appends ||
                *appends > UINT32_MAX - *count) {
                return fail("a table that cannot be");
            }
            j.tables_.push_back(Entry{std::string(w[1]), *length, *count, *appends, {}, {}});
            continue;
        }
        if (j.tables_.empty()) {
            return fail("a change before its table");
        }
        Entry& e = j.tables_.back();
        const auto r = w.size() >= 2 ? number(w[1]) : std::nullopt;
        // Records are checked against the most recent table line, with the same range rule that
        // entryOf keeps while noting.
        if (!r || *r < 1 || *r > e.count) {
            return fail("a record that was not there");
        }
        if (w.size() == 2 && w[0] == "recall") {
            e.recall.push_back(*r);
        } else if (w.size() == 3 && w[0] == "restore") {
            auto bytes = unhex(w[2]);
            if (!bytes || bytes->size() != e.recordLength) {
                return fail("record bytes that do not fit the table");
            }
            e.restore.emplace_back(*r, std::move(*bytes));
        } else {
            return fail("an unknown change");
        }
    }
    return j;
}

// A file that is gone, or whose existence cannot be checked, is skipped; each other table is
// opened exclusively under the alias UNDO in a workspace of its own that ends with the iteration.
void UndoJournal::undo(const std::filesystem::path& folder) const {
    for (const Entry& e : tables_) {
        const std::filesystem::path file = folder / e.file;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            continue;
        }
        Workspace ws;
        undoIn(ws.open(file, "UNDO", Access::Exclusive), e);
    }
}

// Entries are matched to t by file name only, as noteTable stored them.
void UndoJournal::undo(Table& t) const {
    for (const Entry& e : tables_) {
        if (e.file == t.path().filename().string()) {
            undoIn(t, e);
        }
    }
}

void UndoJournal::undoIn(Table& t, const Entry& e) {
    // Accepts only a table the changes could have left: same record length and
    // count..count+appends records; with count 10 and appends 3, 10 to 13 records are undone and 9
    // or 14 are left alone.
    if (t.blankRecord().bytes_.size() != e.recordLength || t.recCount() < e.count ||
        t.recCount() - e.count > e.appends) {
        return;
    }
    const RecordPointerGuard keep(t);
    // Already-deleted appended records are skipped, so running undo a second time leaves the table
    // as the first run did.
    for (uint32_t r = e.count + 1; r <= t.recCount(); ++r) {
        t.go(r);
        if (!t.deleted()) {
            t.deleteRecord();
        }
    }
    for (const uint32_t r : e.recall) {
        t.go(r);
        t.recall();
    }
    for (const auto& [r, bytes] : e.restore) {
        t.go(r);
        t.overwrite(Record(t, bytes));
    }
    // Written before the guard puts the record pointer back.
    t.commit();
}

}  // namespace kvq::dbf
