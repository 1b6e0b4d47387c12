#pragma once
// The dBase III file layout: the header with its field descriptors, and the bytes of field
// values. Pure functions over bytes; nothing here touches a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Types.h"

namespace kvq::dbf::format {

constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr unsigned char kVersion = 0x03;
constexpr unsigned char kCodePage1251 = 0xC9;
constexpr size_t kCodePageOffset = 29;
constexpr char kDeletedFlag = '*';
constexpr char kLiveFlag = ' ';

struct Layout {
    Structure fields;
    std::vector<uint32_t> offsets;  // of each field in a record; byte 0 is the deletion flag
    uint32_t headerLength = 0;
    uint32_t recordLength = 0;
    uint32_t recordCount = 0;  // as the header says
};

struct HeaderDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};
// The system's local date; the engine uses it when no clock is given.
HeaderDate today();
HeaderDate headerDate(const Date& d);

// Checks a structure for a new table and returns it with the names in upper case.
// Throws DbfError naming the file.
Structure checkStructure(const Structure& structure, const std::string& file);

// The header of a new empty table, with descriptors and the 0x0D after them.
std::string makeHeader(const Structure& structure, unsigned char codePage, uint32_t count,
                       HeaderDate date);
// Sets the date of last update and the record count of a header read or made before.
void stampHeader(std::string& header, uint32_t count, HeaderDate date);

// Number of bytes that must be read to know the header length (the fixed part).
uint32_t headerLength(std::string_view fixedPart);

// Reads the header (fixed part and descriptors, headerLength() bytes). Throws DbfError naming
// the file for anything that is not a sound dBase III header of C, N, D and L fields.
Layout parseHeader(std::string_view header, const std::string& file);

// Field values in the text form a record stores them in.
std::string blankField(const FieldDef& f);
std::string formatNumber(double v, int width, int decimals);  // asterisks when it does not fit
double parseNumber(std::string_view text);  // leading number of a text; none gives 0
bool parseLogical(std::string_view text);   // T, t, Y, y
std::string numberText(double v);           // shortest text of a number, for character fields

// The width bytes of a field for a value (text cut to width and stored in Windows-1251).
// Throws DbfError naming the file when the value cannot become the field's type.
std::string encode(const FieldDef& f, const Value& v, const std::string& file);
// The same into out, whose room is used again: a text into a character field takes no new
// memory once out has grown to the field's width.
void encodeInto(std::string& out, const FieldDef& f, const Value& v, const std::string& file);
// The value of a field's bytes; bytes that are not a valid value read as blank.
Value decode(const FieldDef& f, std::string_view raw);
// The text form of a field's bytes: C as stored, N as stored, D "dd.mm.yyyy", L "T"/"F".
std::string text(const FieldDef& f, std::string_view raw);

// The bytes of a key whose plain byte order is the order of keys: element by element, values of
// different types by type (text, number, date, logical), texts by the program's collation,
// numbers by value (-0 equal to 0), dates, false before true; a key that is the start of a
// longer one goes first.
std::string sortKey(const Key& key);
// Appends a key of a field's value, straight from the field's bytes: in the order of sortKey of
// the one-element key {value}, but comparable only with keys of the same field made here.
void appendFieldKey(std::string& out, const FieldDef& f, std::string_view raw);

}  // namespace kvq::dbf::format
