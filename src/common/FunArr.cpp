/*
 * Sorts rows of field values or {code, name} pairs by one or two 1-based columns, copies the
 * current record of a workspace table into a row and back, and packs a list of strings into one
 * length-prefixed string and back. Both sorts check every column they will use before sorting, so
 * a bad column throws while the rows are still untouched. The record functions reach the table
 * through its alias and act only on its current record.
 */
#include "common/FunArr.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "platform/text/Collation.h"

namespace kvq::common {

namespace {

// Builds the three-way result from operator< alone, so any type that defines < can be compared.
template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a 1-based column into a vector index, so column 1 gives 0. Zero or below throws, which is
// why ASORTA turns a second column of 0 into none before it calls this.
size_t columnIndex(int column) {
    if (column < 1) {
        throw std::out_of_range("column " + std::to_string(column));
    }
    return static_cast<size_t>(column - 1);
}

}  // namespace

int compareValues(const dbf::Value& a, const dbf::Value& b) {
    // Values of different alternatives are ordered by variant index, so two different types never
    // reach the per-type comparison below.
    if (a.index() != b.index()) {
        return threeWay(a.index(), b.index());
    }
    return std::visit(
        [&](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            // This cannot throw, because the index check above guarantees that b holds the same
            // alternative as a.
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::string>) {
                return text::collate(x, y);
            } else {
                return threeWay(x, y);
            }
        },
        a);
}

std::vector<Row>& ASORTA(std::vector<Row>& rows, int column, int column2) {
    const size_t c1 = columnIndex(column);
    const std::optional<size_t> c2 =
        column2 == 0 ? std::nullopt : std::optional<size_t>(columnIndex(column2));
    // Check every row first, so that a bad column leaves the array as it was.
    for (const Row& r : rows) {
        // With no second column, value_or(0) leaves only c1 in the check, so a row of size 3
        // accepts columns 1 to 3.
        if (r.size() <= std::max(c1, c2.value_or(0))) {
            throw std::out_of_range("row without column " + std::to_string(column));
        }
    }
    // stable_sort keeps rows that compare equal in the order they already had.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int c = compareValues(a[c1], b[c1]);
        if (c != 0 || !c2) {
            return c < 0;
        }
        return compareValues(a[*c2], b[*c2]) < 0;
    });
    return rows;
}

RefList& ASORTA(RefList& rows, int column, int column2) {
    auto field = [](const RefRow& r, int column) -> const std::string& {
        switch (column) {
            case 1:
                return r.code;
            case 2:
                return r.name;
            default:
                throw std::out_of_range("column " + std::to_string(column));
        }
    };
    // Asking a default row for each column throws for any column other than 1 or 2 before the sort
    // starts, so the list is left as it was.
    field(RefRow{}, column);
    if (column2 != 0) {
        field(RefRow{}, column2);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const RefRow& a, const RefRow& b) {
        const int c = text::collate(field(a, column), field(b, column));
        if (c != 0 || column2 == 0) {
            return c < 0;
        }
        return text::collate(field(a, column2), field(b, column2)) < 0;
    });
    return rows;
}

Row REC2ARRAY(dbf::Workspace& db, std::string_view alias) {
    const dbf::Table& t = db.table(alias);
    Row values;
    values.reserve(static_cast<size_t>(t.fieldCount()));
    for (int i = 0; i < t.fieldCount(); ++i) {
        values.push_back(t.get(i));
    }
    return values;
}

void ARRAY2REC(dbf::Workspace& db, std::string_view alias, const Row& values) {
    dbf::Table& t = db.table(alias);
    // Fewer values than fields is allowed: only the first values.size() fields are written, and
    // the rest keep their contents.
    if (values.size() > static_cast<size_t>(t.fieldCount())) {
        throw dbf::DbfError(t.path().string() + ": " + std::to_string(values.size()) +
                            " values for " + std::to_string(t.fieldCount()) + " fields");
    }
    for (size_t i = 0; i < values.size(); ++i) {
        t.set(static_cast<int>(i), values[i]);
    }
}

std::optional<std::string> ARRAY2STR(const std::vector<std::string>& strings) {
    std::string out;
    for (const std::string& s : strings) {
        if (s.size() > 32767) {
            return std::nullopt;
        }
        // The low byte comes first, so a 300-byte string is preceded by 0x2C, 0x01.
        out.push_back(static_cast<char>(s.size() & 0xFF));
        out.push_back(static_cast<char>((s.size() >> 8) & 0xFF));
        out += s;
    }
    return out;
}

std::vector<std::string> STR2ARRAY(std::string_view packed) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < packed.size()) {
        size_t n = static_cast<unsigned char>(packed[pos]);
        if (pos + 1 < packed.size()) {
            n |= static_cast<size_t>(static_cast<unsigned char>(packed[pos + 1])) << 8;
        }
        // A single last byte leaves pos at the end, so take is 0 and an empty string is added.
        // Bytes 05 00 'a' 'b' give n 5 and take 2, which yields the one string "ab".
        pos = std::min(pos + 2, packed.size());
        const size_t take = std::min(n, packed.size() - pos);
        out.emplace_back(packed.substr(pos, take));
        pos += take;
    }
    return out;
}

}  // namespace kvq::common
