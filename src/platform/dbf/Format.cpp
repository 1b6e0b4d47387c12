/*
 * Reads and writes the dBase III table format: the fixed header, the field descriptors ended by
 * kHeaderEnd, and each field's fixed-width text. checkStructure validates and normalizes a field
 * list, makeHeader lays it out, and stampHeader fills in the date and record count. parseHeader
 * checks an existing header and yields a Layout with each field's byte offset in a record. encode
 * and encodeInto turn a Value into a field's CP1251 bytes, decode and text read them back, and
 * sortKey and appendFieldKey build byte strings that compare in key order.
 */
#include "platform/dbf/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf::format {
namespace {

constexpr size_t kNameLength = 11;  // with its terminating NUL
// These limits hold both when a structure is made and when a header is read. The record length
// counts the one byte each record has before its first field.
constexpr size_t kMaxFields = 255;
constexpr uint32_t kMaxRecordLength = 65535;

// Little-endian: the bytes 0x34, 0x12 give 0x1234. u32 joins two such halves, low half first.
uint32_t u16(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

uint32_t u32(std::string_view b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Writes the low byte first, into bytes the string must already have.
void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Called only after the name has been upper-cased, so lowercase letters pass as their capitals.
bool nameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw DbfError(file + ": " + what);
}

// Width rules of one field; reading is a little more lenient than creating.
std::string widthProblem(const FieldDef& f, bool reading) {
    // An empty result means the width is fine. Decimals must leave room: width 5 takes at most 3
    // decimals when creating but 4 when reading. A character field of width 255 is read but never
    // created.
    switch (f.type) {
        case FieldType::Character:
            if (f.width < 1 || f.width > (reading ? 255 : 254)) {
                return "character field " + f.name + " has width " + std::to_string(f.width);
            }
            return {};
        case FieldType::Numeric:
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > 15 ||
                (f.decimals > 0 && f.decimals > f.width - (reading ? 1 : 2))) {
                return "numeric field " + f.name + " has width " + std::to_string(f.width) +
                       " with " + std::to_string(f.decimals) + " decimals";
            }
            return {};
        case FieldType::Date:
            return f.width == 8 ? std::string{}
                                : "date field " + f.name + " has width " + std::to_string(f.width);
        case FieldType::Logical:
            return f.width == 1
                       ? std::string{}
                       : "logical field " + f.name + " has width " + std::to_string(f.width);
    }
    return "field " + f.name + " has an unknown type";
}

// The four letters that FieldType values are cast to and from.
bool knownType(char t) {
    return t == 'C' || t == 'N' || t == 'D' || t == 'L';
}

}  // namespace

// Today's date in local time.
HeaderDate today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// An empty date stands for today.
HeaderDate headerDate(const Date& d) {
    return d.empty() ? today() : HeaderDate{d.year, d.month, d.day};
}

// Returns a normalized copy and leaves the argument unchanged: names are upper-cased, and decimals
// are zeroed for every non-numeric field. A name has 1 to 10 characters, starts with A to Z and
// goes on with letters, digits or underscore. Duplicates are found after upper-casing, so "amount"
// and "AMOUNT" clash. length starts at 1 for the byte before the first field.
Structure checkStructure(const Structure& structure, const std::string& file) {
    if (structure.empty()) {
        fail(file, "a table needs at least one field");
    }
    if (structure.size() > kMaxFields) {
        fail(file, "too many fields (" + std::to_string(structure.size()) + ")");
    }
    Structure out = structure;
    std::set<std::string> names;
    uint32_t length = 1;
    for (FieldDef& f : out) {
        for (char& c : f.name) {
            c = text::upperAscii(c);
        }
        if (f.name.empty() || f.name.size() > kNameLength - 1 || f.name[0] < 'A' ||
            f.name[0] > 'Z') {
            fail(file, "bad field name \"" + f.name + "\"");
        }
        for (const char c : f.name) {
            if (!nameChar(c)) {
                fail(file, "bad field name \"" + f.name + "\"");
            }
        }
        if (!names.insert(f.name).second) {
            fail(file, "field " + f.name + " occurs twice");
        }
        if (!knownType(static_cast<char>(f.type))) {
            fail(file, "field " + f.name + " has an unknown type");
        }
        if (f.type != FieldType::Numeric) {
            f.decimals = 0;
        }
        if (const std::string p = widthProblem(f, false); !p.empty()) {
            fail(file, p);
        }
        length += static_cast<uint32_t>(f.width);
    }
    if (length > kMaxRecordLength) {
        fail(file, "records would be longer than " + std::to_string(kMaxRecordLength) + " bytes");
    }
    return out;
}

// Expects a structure already passed through checkStructure, since nothing is validated here. The
// buffer is zero-filled first, so unused descriptor bytes and name padding stay 0. Each descriptor
// holds the name (at most 10 bytes) from byte 0, the type at 11, the width at 16 and the decimals
// at 17. The header length goes to bytes 8–9 and the record length to bytes 10–11.
std::string makeHeader(const Structure& structure, unsigned char codePage, uint32_t count,
                       HeaderDate date) {
    const size_t length = kHeaderSize + kDescriptorSize * structure.size() + 1;
    std::string h(length, '\0');
    h[0] = static_cast<char>(kVersion);
    uint32_t recordLength = 1;
    for (const FieldDef& f : structure) {
        recordLength += static_cast<uint32_t>(f.width);
    }
    put16(h, 8, static_cast<uint32_t>(length));
    put16(h, 10, recordLength);
    h[kCodePageOffset] = static_cast<char>(codePage);
    size_t at = kHeaderSize;
    for (const FieldDef& f : structure) {
        for (size_t i = 0; i < f.name.size() && i < kNameLength - 1; ++i) {
            h[at + i] = f.name[i];
        }
        h[at + 11] = static_cast<char>(f.type);
        h[at + 16] = static_cast<char>(f.width);
        h[at + 17] = static_cast<char>(f.decimals);
        at += kDescriptorSize;
    }
    h[at] = kHeaderEnd;
    stampHeader(h, count, date);
    return h;
}

// Byte 1 holds the year less 1900, modulo 256, and bytes 2 and 3 hold the month and day. Bytes 4
// to 7 hold the record count, low byte first.
void stampHeader(std::string& header, uint32_t count, HeaderDate date) {
    header[1] = static_cast<char>((date.year - 1900) & 0xFF);
    header[2] = static_cast<char>(date.month);
    header[3] = static_cast<char>(date.day);
    put32(header, 4, count);
}

// Needs only the fixed part, so the full header's length is known before the rest is read.
uint32_t headerLength(std::string_view fixedPart) {
    return u16(fixedPart, 8);
}

// The low three bits of the version byte must be 3 and the rest are ignored, so 0x03 and 0x83 both
// pass. The stated header length must hold at least one descriptor plus the end byte, and must fit
// in h. Descriptors are read until the end byte. Running out of room first is an error, and so is
// a width total plus 1 that differs from the record length.
Layout parseHeader(std::string_view h, const std::string& file) {
    if (h.size() < kHeaderSize) {
        fail(file, "the file is too short to be a dBase table");
    }
    const unsigned version = static_cast<unsigned char>(h[0]);
    if ((version & 0x07) != 3) {
        fail(file, "not a dBase III table (version byte " + std::to_string(version) + ")");
    }
    Layout l;
    l.recordCount = u32(h, 4);
    l.headerLength = u16(h, 8);
    l.recordLength = u16(h, 10);
    if (l.headerLength < kHeaderSize + kDescriptorSize + 1 || l.headerLength > h.size()) {
        fail(file, "bad header length " + std::to_string(l.headerLength));
    }
    std::set<std::string> names;
    size_t at = kHeaderSize;
    uint32_t offset = 1;
    bool terminated = false;
    while (at < l.headerLength) {
        if (h[at] == kHeaderEnd) {
            terminated = true;
            break;
        }
        if (at + kDescriptorSize > l.headerLength) {
            break;
        }
        const std::string_view d = h.substr(at, kDescriptorSize);
        FieldDef f;
        // The name runs to the first NUL, with lowercase letters upper-cased. Eleven bytes with no
        // NUL make a name too long, which is refused below.
        for (size_t i = 0; i < kNameLength && d[i] != '\0'; ++i) {
            f.name += text::upperAscii(d[i]);
        }
        const std::string shown = std::to_string(l.fields.size() + 1);
        if (f.name.empty() || f.name.size() >= kNameLength) {
            fail(file, "field " + shown + " has a bad name");
        }
        for (const char c : f.name) {
            if (static_cast<unsigned char>(c) < 0x20) {
                fail(file, "field " + shown + " has a bad name");
            }
        }
        // The type letter is upper-cased too, so 'c' reads as 'C'. In the message, a control
        // character is shown as '?'.
        const char type = text::upperAscii(d[11]);
        if (!knownType(type)) {
            fail(file, "field " + f.name + " has the unsupported type '" +
                           (static_cast<unsigned char>(type) >= 0x20 ? std::string(1, type)
                                                                     : std::string("?")) +
                           "'");
        }
        f.type = static_cast<FieldType>(type);
        f.width = static_cast<unsigned char>(d[16]);
        f.decimals = f.type == FieldType::Numeric ? static_cast<unsigned char>(d[17]) : 0;
        if (const std::string p = widthProblem(f, true); !p.empty()) {
            fail(file, p);
        }
        if (!names.insert(f.name).second) {
            fail(file, "field " + f.name + " occurs twice");
        }
        // Checked before the field is added, so a 256th field is refused.
        if (l.fields.size() == kMaxFields) {
            fail(file, "too many fields");
        }
        // Widths 10 and 8 give offsets 1 and 11 and must meet a record length of 19.
        l.offsets.push_back(offset);
        offset += static_cast<uint32_t>(f.width);
        l.fields.push_back(std::move(f));
        at += kDescriptorSize;
    }
    if (!terminated) {
        fail(file, "the field descriptors do not end with the byte 0x0D");
    }
    if (l.fields.empty()) {
        fail(file, "the table has no fields");
    }
    if (offset != l.recordLength) {
        fail(file, "the record length " + std::to_string(l.recordLength) +
                       " does not match the fields (" + std::to_string(offset) + ")");
    }
    return l;
}

std::string blankField(const FieldDef& f) {
    return std::string(static_cast<size_t>(f.width), ' ');
}

// Returns exactly width characters, right-aligned. It returns width stars instead when the value
// is not finite or does not fit.
std::string formatNumber(double v, int width, int decimals) {
    const std::string stars(static_cast<size_t>(width), '*');
    if (!std::isfinite(v)) {
        return stars;
    }
    // Rounded from the shortest decimal form of the value, half away from zero, so that 2.675
    // gives 2.68 as it was typed rather than as the binary value lies.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    if (r.ec != std::errc{}) {
        return stars;
    }
    // Trace for -2.675, width 6, 2 decimals: the text "2.675" gives digits "267", and the next
    // digit 5 rounds this to "268". s then becomes "2.68", the sign makes it "-2.68", and one
    // space pads it to " -2.68".
    const std::string_view all(buf, static_cast<size_t>(r.ptr - buf));
    const size_t dot = all.find('.');
    std::string digits(all.substr(0, dot));  // integer digits, then the kept decimals
    std::string_view fraction = dot == std::string_view::npos ? "" : all.substr(dot + 1);
    const size_t keep = static_cast<size_t>(decimals);
    digits += fraction.substr(0, keep);
    digits.append(keep - std::min(keep, fraction.size()), '0');
    if (fraction.size() > keep && fraction[keep] >= '5') {
        // A carry runs over trailing nines. For 9.995 with 2 decimals, "999" turns into "000" and
        // then "1000", giving "10.00".
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        if (i == 0) {
            digits.insert(0, "1");
        } else {
            ++digits[i - 1];
        }
    }
    std::string s = digits.substr(0, digits.size() - keep);
    if (keep > 0) {
        s += '.';
        s += digits.substr(digits.size() - keep);
    }
    if (v < 0 && s.find_first_not_of("0.") != std::string::npos) {
        s.insert(0, "-");  // no negative zero
    }
    if (s.size() > static_cast<size_t>(width)) {
        return stars;
    }
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Reads blanks, an optional sign, digits and an optional fraction, and stops at the first other
// character. So "  -12.5kg" gives -12.5 and "1e5" gives 1. With no digits at all, as in a blank or
// starred field, the result is 0.
double parseNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    const size_t start = i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    std::string number(t.substr(start, i - start));
    if (number[0] == '.') {
        number.insert(0, "0");
    }
    double v = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), v);
    return negative ? -v : v;
}

// The first non-space character decides: T, t, Y or y mean true, and anything else false. An empty
// or blank text is false.
bool parseLogical(std::string_view t) {
    for (const char c : t) {
        if (c != ' ') {
            return c == 'T' || c == 't' || c == 'Y' || c == 'y';
        }
    }
    return false;
}

// Whole numbers below 1e15 in magnitude are written without a fraction, so 42.0 becomes "42".
// Other values take the shortest form that reads back to the same double, so 0.1 becomes "0.1".
std::string numberText(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Accepts the Value alternatives each field type can take, and throws DbfError through mismatch
// for the rest. mismatch never returns; its string type only lets it stand in a return.
std::string encode(const FieldDef& f, const Value& v, const std::string& file) {
    const auto mismatch = [&](const char* what) -> std::string {
        fail(file, std::string("field ") + f.name + " cannot take " + what);
    };
    const size_t width = static_cast<size_t>(f.width);
    switch (f.type) {
        // Any value fits a character field as text. The CP1251 bytes are cut or space-padded to
        // width, so a longer text loses its tail bytes.
        case FieldType::Character: {
            std::string t;
            if (const auto* s = std::get_if<std::string>(&v)) {
                t.reserve(std::max(width, s->size()));
                text::appendCp1251(t, *s);
            } else if (const auto* d = std::get_if<double>(&v)) {
                t = numberText(*d);
            } else if (const auto* dt = std::get_if<Date>(&v)) {
                t = dt->toText();
            } else {
                t = std::get<bool>(v) ? "T" : "F";
            }
            t.resize(width, ' ');
            return t;
        }
        // Text is read with parseNumber, so text that is not a number is stored as 0. true and
        // false become 1 and 0.
        case FieldType::Numeric:
            if (const auto* d = std::get_if<double>(&v)) {
                return formatNumber(*d, f.width, f.decimals);
            }
            if (const auto* s = std::get_if<std::string>(&v)) {
                return formatNumber(parseNumber(*s), f.width, f.decimals);
            }
            if (const auto* b = std::get_if<bool>(&v)) {
                return formatNumber(*b ? 1.0 : 0.0, f.width, f.decimals);
            }
            return mismatch("a date");
        // Text must parse as a date, and the date must be a real day. An empty date passes the
        // check.
        case FieldType::Date: {
            std::optional<Date> d;
            if (const auto* dt = std::get_if<Date>(&v)) {
                d = *dt;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                d = Date::fromText(*s);
            } else {
                return mismatch(std::holds_alternative<double>(v) ? "a number" : "a logical value");
            }
            if (!d || (!d->empty() && !Date::valid(d->year, d->month, d->day))) {
                return mismatch("a text or date that is not a real day");
            }
            return d->toDbf();
        }
        // Text goes through parseLogical, so "yes" gives T and "no" gives F.
        case FieldType::Logical:
            if (const auto* b = std::get_if<bool>(&v)) {
                return *b ? "T" : "F";
            }
            if (const auto* s = std::get_if<std::string>(&v)) {
                return parseLogical(*s) ? "T" : "F";
            }
            return mismatch(std::holds_alternative<double>(v) ? "a number" : "a date");
    }
    return blankField(f);
}

// Same result as encode, but a string for a character field is built in out's existing buffer
// instead of a new string.
void encodeInto(std::string& out, const FieldDef& f, const Value& v, const std::string& file) {
    const auto* s = std::get_if<std::string>(&v);
    if (f.type != FieldType::Character || s == nullptr) {
        out = encode(f, v, file);
        return;
    }
    const size_t width = static_cast<size_t>(f.width);
    out.clear();
    out.reserve(std::max(width, s->size()));
    text::appendCp1251(out, *s);
    out.resize(width, ' ');
}

// The inverse of encode. A blank numeric field reads as 0, a date that does not parse reads as an
// empty Date, and a logical field reads as parseLogical judges it.
Value decode(const FieldDef& f, std::string_view raw) {
    switch (f.type) {
        case FieldType::Character:
            return text::fromCp1251(raw);
        case FieldType::Numeric:
            return parseNumber(raw);
        case FieldType::Date:
            return Date::fromDbf(raw).value_or(Date{});
        case FieldType::Logical:
            return parseLogical(raw);
    }
    return std::string{};
}

// The field as display text. Character and numeric bytes are converted from CP1251 as they stand,
// padding included; dates go through Date::toText, and logicals come out as T or F.
std::string text(const FieldDef& f, std::string_view raw) {
    switch (f.type) {
        case FieldType::Character:
        case FieldType::Numeric:
            return text::fromCp1251(raw);
        case FieldType::Date:
            return Date::fromDbf(raw).value_or(Date{}).toText();
        case FieldType::Logical:
            return parseLogical(raw) ? "T" : "F";
    }
    return {};
}

namespace {

// Most significant byte first, so comparing the bytes compares the unsigned values.
void putBigEndian(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>(v >> (8 * i) & 0xFF);
    }
}

// An int in 4 bytes whose byte order is numeric order.
void putOrdered(std::string& out, int v) {
    putBigEndian(out, static_cast<uint32_t>(v) ^ 0x8000'0000u, 4);
}

}  // namespace

// Builds bytes whose plain comparison orders keys element by element. Values of the same
// alternative compare by value; values of different alternatives compare by their index in Value.
std::string sortKey(const Key& key) {
    std::string out;
    for (const Value& v : key) {
        // The type first; every value's bytes below end where the value ends, so the next
        // element's bytes never take part in comparing this one.
        out += static_cast<char>(v.index() + 1);
        if (const auto* s = std::get_if<std::string>(&v)) {
            text::appendCollationKey(out, *s);
        } else if (const auto* d = std::get_if<double>(&v)) {
            const double x = *d == 0.0 ? 0.0 : *d;  // -0 sorts as 0
            uint64_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            // Negative numbers: all bits turned, so larger magnitudes go first; others: the sign
            // bit set, above every negative number.
            bits = (bits >> 63) != 0 ? ~bits : bits | 0x8000'0000'0000'0000ull;
            // 1.0 has the bits 0x3FF0000000000000 and becomes 0xBFF0000000000000. -1.0, with
            // 0xBFF0000000000000, becomes 0x400FFFFFFFFFFFFF, so -1 sorts first.
            putBigEndian(out, bits, 8);
        } else if (const auto* dt = std::get_if<Date>(&v)) {
            // Year, month and day each take four ordered bytes, so dates sort as days do.
            putOrdered(out, dt->year);
            putOrdered(out, dt->month);
            putOrdered(out, dt->day);
        } else {
            out += std::get<bool>(v) ? '\1' : '\0';
        }
    }
    return out;
}

// A non-character field is decoded and keyed as a one-element Key, type byte included. A character
// field's key is made directly from its stored CP1251 bytes by appendCompactKeyCp1251.
void appendFieldKey(std::string& out, const FieldDef& f, std::string_view raw) {
    if (f.type != FieldType::Character) {
        out += sortKey(Key{decode(f, raw)});
        return;
    }
    // Every key of the field is a text: no UTF-8 detour, no type byte.
    text::appendCompactKeyCp1251(out, raw);
}

}  // namespace kvq::dbf::format
