// Fields of a record: lookup by name, values read from and written to the stored bytes, and
// Record, a whole record built in memory.
#include "platform/dbf/Table.h"

#include "platform/dbf/TableImpl.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf {

// Const, but it updates lastField, so reading fields in turn usually matches on the first exact
// comparison, e.g. 0, 1, 2 after 0.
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
    // A name with no lower-case ASCII letter is looked up as given. Any other name is upper-cased
    // before the map lookup, so a name is found in either case.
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
        // The message names the table and the field as it was asked for.
        throw DbfError(name + ": no field " + std::string(fieldName));
    }
    return i;
}

// ---- Fields --------------------------------------------------------------------------------

Value Table::get(int index) const {
    const FieldDef& f = field(index);
    // With no current record, the value read is the field's blank bytes, decoded as any stored
    // field would be.
    if (!impl_->onRecord()) {
        return format::decode(f, format::blankField(f));
    }
    // The bytes are decoded first and requireFile is checked afterwards, so a value is returned
    // only if that check passes after the read.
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
    // Passing 0 when there is no current record makes storedAt return blanks.
    return storedAt(impl_->onRecord() ? impl_->cur : 0, index);
}

std::string_view Table::storedAt(uint32_t recno, int index) const {
    const FieldDef& f = field(index);
    // Record 0 and numbers past count read as a shared run of blanks cut to the field's width.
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
    // The number is rounded the way the field would store it. With width 5 and 2 decimals, 3.14159
    // becomes 3.14. A value too wide becomes asterisks, and those parse as 0.
    return format::parseNumber(format::formatNumber(v, f.width, f.decimals));
}

std::string Table::getTrimmed(std::string_view name) const {
    const int i = impl_->requireField(name);
    // An empty date returns an empty string rather than the text of a blank date field.
    if (field(i).type == FieldType::Date && std::get<Date>(get(i)).empty()) {
        return {};
    }
    return text::trim(getString(name));
}

double Table::getNumber(std::string_view name) const {
    const int i = impl_->requireField(name);
    // A number is returned as is, text is parsed for its leading number, and a logical gives 1 or
    // 0. Only a date throws.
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
        // Text that is not a date gives an empty Date instead of an error.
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
    // Writability is checked before the current record, so a read-only table reports that first.
    d.requireWritable();
    if (!d.onRecord()) {
        throw DbfError(d.name + ": no current record to write field " + f.name + " into");
    }
    // The shared encoded buffer is reused, so writes into character fields stop allocating once it
    // has grown. The bytes go to the field's offset within the record.
    format::encodeInto(d.encoded, f, v, d.name);
    d.writeBytes(d.cur, d.layout.offsets[static_cast<size_t>(index)], d.encoded);
}

void Table::set(std::string_view name, const Value& v) {
    set(impl_->requireField(name), v);
}

Record Table::blankRecord() const {
    // All spaces, so the flag byte at offset 0 is already the live flag and every field is blank.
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

void Record::set(std::string_view name, const Value& v) {
    const Table::Impl& d = *table_->impl_;
    const int i = d.requireField(name);
    // Fills only this Record's own bytes, through the table's shared buffer. The file is not
    // touched.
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

}  // namespace kvq::dbf
