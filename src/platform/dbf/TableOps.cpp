// Operations between two tables: totals into a new table and appending from another file.
#include <system_error>

#include "platform/dbf/Table.h"
#include "platform/dbf/TableImpl.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf {
namespace {

// An empty view is blank as well as one of spaces only.
bool blank(std::string_view raw) {
    return raw.find_first_not_of(' ') == std::string_view::npos;
}

// Cuts to the width or pads with spaces on the right: "ABC" at width 5 gives "ABC  ", "ABCDEF" at
// width 3 gives "ABC".
std::string fit(std::string_view s, int width) {
    std::string out(s.substr(0, static_cast<size_t>(width)));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

// The bytes of a target field for the bytes of a source field of the same name; a value that
// has no sound form in the target type leaves the field blank.
std::string convert(const FieldDef& from, std::string_view raw, const FieldDef& to) {
    // Worked out first, because every pairing of types that has no conversion falls back to it.
    const std::string none = format::blankField(to);
    // A blank source gives a blank target whatever the two types are.
    if (blank(raw)) {
        return none;
    }
    using T = FieldType;
    switch (to.type) {
        case T::Character:
            switch (from.type) {
                case T::Character:
                    return fit(raw, to.width);
                case T::Numeric:
                    // Trimmed so that a right-aligned number such as "   12.50" starts the text
                    // field: "12.50" and then padding.
                    return fit(text::trim(raw), to.width);
                case T::Date: {
                    // A date that cannot be read becomes the empty Date and so a blank field.
                    const Date d = Date::fromDbf(raw).value_or(Date{});
                    return d.empty() ? none : fit(d.toText(), to.width);
                }
                case T::Logical:
                    return fit(format::parseLogical(raw) ? "T" : "F", to.width);
            }
            break;
        case T::Numeric:
            if (from.type == T::Numeric || from.type == T::Character) {
                // Same width and decimals: the bytes are copied as they stand, with no parse and
                // format round trip.
                if (from.type == T::Numeric && from.width == to.width &&
                    from.decimals == to.decimals) {
                    return std::string(raw);
                }
                // Otherwise, and for a character source, the value is parsed and formatted again
                // to the target's width and decimals.
                return format::formatNumber(format::parseNumber(raw), to.width, to.decimals);
            }
            break;
        case T::Date:
            if (from.type == T::Date) {
                return Date::fromDbf(raw) ? std::string(raw) : none;
            }
            if (from.type == T::Character) {
                // The text is decoded from Cp1251 before its date form is parsed.
                const auto d = Date::fromText(text::fromCp1251(raw));
                return d ? d->toDbf() : none;
            }
            break;
        case T::Logical:
            if (from.type == T::Logical || from.type == T::Character) {
                return format::parseLogical(raw) ? "T" : "F";
            }
            break;
    }
    // Pairings not handled above, such as a date into a numeric field, leave the field blank.
    return none;
}

}  // namespace

// One record per run of consecutive visible records with equal keys, in the active order; keys are
// compared only with the run's key, so equal keys apart in the order make separate runs.
void Table::total(const std::filesystem::path& target,
                  const std::function<std::string(const Table&)>& key,
                  const std::vector<std::string>& sumFields) {
    Impl& d = *impl_;
    const std::string targetName = target.string();
    std::vector<int> sums;
    // Every summed field is checked before anything is read or written.
    for (const std::string& s : sumFields) {
        const int i = d.requireField(s);
        if (field(i).type != FieldType::Numeric) {
            throw DbfError(d.name + ": field " + field(i).name +
                           " is not numeric and cannot be summed");
        }
        sums.push_back(i);
    }
    // With an error code, a target that does not exist yet gives false rather than an exception,
    // so a new file passes.
    std::error_code ec;
    if (std::filesystem::equivalent(target, d.path, ec)) {
        throw DbfError(targetName + ": a table cannot be totalled into itself");
    }

    std::string records;
    uint32_t n = 0;
    std::string runKey;
    std::vector<double> runSums(sums.size());
    const auto closeRun = [&] {
        if (n == 0) {
            return;
        }
        // The run's record is the last one appended: with records of 50 bytes and n = 3 it starts
        // at byte 100.
        char* rec = records.data() + static_cast<size_t>(n - 1) * d.recordLength();
        for (size_t k = 0; k < sums.size(); ++k) {
            const FieldDef& f = d.layout.fields[static_cast<size_t>(sums[k])];
            const std::string bytes = format::formatNumber(runSums[k], f.width, f.decimals);
            bytes.copy(rec + d.layout.offsets[static_cast<size_t>(sums[k])], bytes.size());
        }
    };
    Order* o = d.active(*this);
    for (size_t p = 0; p < d.count; ++p) {
        const uint32_t r = Impl::at(o, p);
        if (!d.visible(*this, r)) {
            continue;
        }
        d.toRecord(r);
        std::string k = key(*this);
        if (n == 0 || k != runKey) {
            closeRun();
            records.append(d.record(r), d.recordLength());
            // A deleted record shown by the pass still yields a live total record.
            records[static_cast<size_t>(n) * d.recordLength()] = format::kLiveFlag;
            ++n;
            runKey = std::move(k);
            std::fill(runSums.begin(), runSums.end(), 0.0);
        }
        for (size_t s = 0; s < sums.size(); ++s) {
            // Two records of a run holding 10 and 5 leave 15 in the run's record.
            runSums[s] += format::parseNumber(d.fieldBytes(r, sums[s]));
        }
    }
    closeRun();
    // Checked before the target is written, so that a table lost during the pass throws instead of
    // giving a total.
    d.requireFile();
    d.toEof();

    // The target keeps the source's fields and code page byte, with n as its count.
    const unsigned char codePage = static_cast<unsigned char>(d.header[format::kCodePageOffset]);
    std::string bytes = format::makeHeader(d.layout.fields, codePage, n, d.stampDate());
    bytes += records;
    bytes += format::kFileEnd;
    file::replace(target, bytes, true, targetName);
}

void Table::appendFrom(const std::filesystem::path& source) {
    Impl& d = *impl_;
    d.requireWritable();
    std::error_code ec;
    if (std::filesystem::equivalent(source, d.path, ec)) {
        throw DbfError(d.name + ": a table cannot be appended to itself");
    }
    // The unique_ptr closes the source table when this method returns.
    const std::unique_ptr<Table> from = load(source, {}, Access::SharedReadOnly, nullptr);
    const Impl& s = *from->impl_;

    struct Pair {
        int from;
        int to;
    };
    std::vector<Pair> pairs;
    // Fields match by name: a target field with no match stays blank, and a source field with no
    // match is dropped.
    for (int i = 0; i < fieldCount(); ++i) {
        if (const int j = from->fieldIndex(field(i).name); j >= 0) {
            pairs.push_back({j, i});
        }
    }
    std::string records;
    uint32_t n = 0;
    // Every byte starts as a space, the flag byte included.
    const std::string blankRecord(d.recordLength(), ' ');
    // Deleted source records are skipped, with no filter applied; record numbers start at 1.
    for (uint32_t r = 1; r <= s.count; ++r) {
        if (s.isDeleted(r)) {
            continue;
        }
        std::string rec = blankRecord;
        for (const Pair& p : pairs) {
            const FieldDef& ff = s.layout.fields[static_cast<size_t>(p.from)];
            const FieldDef& tf = d.layout.fields[static_cast<size_t>(p.to)];
            const std::string bytes = convert(ff, s.fieldBytes(r, p.from), tf);
            rec.replace(d.layout.offsets[static_cast<size_t>(p.to)], bytes.size(), bytes);
        }
        records += rec;
        ++n;
    }
    // Checked before the append, so that records read from a lost source are not written.
    s.requireFile();
    d.append(records, n);
    if (n > 0) {
        // The last appended record becomes current; with none appended the position stays.
        d.toRecord(d.count);
    }
}

}  // namespace kvq::dbf
