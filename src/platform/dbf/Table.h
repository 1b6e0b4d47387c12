#pragma once
// One open dBase III table (no memo fields) in a work area.
//
// The file is mapped, not read at opening: records are read as they are needed, and every
// change is stored into the file at once (an appended record's bytes before the header count).
// Appends take room ahead in the file; a commit or the close cuts the file to the table again.
// Pack and zap rewrite the file through a temporary file and a rename. An exclusive opening cuts
// off bytes after the counted records that an append cut short left. A file cut short underneath
// while open (or on a drive that went away) makes every later use of the table a TableLostError.
// Character values are UTF-8 here and Windows-1251 on disk.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/dbf/Date.h"
#include "platform/dbf/Types.h"

namespace kvq::dbf {

class UndoJournal;

// One record of a table built in memory, blank or as a copy of a stored one, changed field by
// field and then written whole in one step (Table::append, Table::overwrite): a process ended at
// any moment leaves the table with the old record or the new one, never a part of it. It
// belongs to its table and must not outlive it.
class Record {
  public:
    // Converts as Table::set does.
    void set(std::string_view name, const Value& v);
    // C: as stored, with trailing blanks (as Table::getString).
    std::string getString(std::string_view name) const;

  private:
    friend class Table;
    friend class UndoJournal;
    Record(const Table& table, std::string bytes) : table_(&table), bytes_(std::move(bytes)) {}
    const Table* table_;
    std::string bytes_;  // as on disk, the deletion flag first
};

enum class Access {
    Exclusive,       // read and write; a second opening anywhere fails
    SharedReadOnly,  // read only; others may read it too
};

// Settings shared by every table of one workspace.
struct EngineSettings {
    bool hideDeleted = true;  // records marked as deleted are invisible to every pass
    // Today's date for the header's date of last update; empty: the system's local date.
    std::function<Date()> today;
};

class Table {
  public:
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();

    const std::string& alias() const;
    const std::filesystem::path& path() const;
    bool readOnly() const;  // opened shared, or damaged
    // Opened read-only because of damage: cut short, only the whole records are there; records
    // after the count, only the counted ones are there. Nothing is written to such a table.
    bool damaged() const;
    Damage damage() const;
    // False once the file at path() is another than the one open (a copy renamed over it by
    // another program, or the file removed): what is written then reaches no file at the path.
    bool stillAtPath() const;

    int fieldCount() const;
    const FieldDef& field(int index) const;  // 0-based
    const Structure& structure() const;
    // 0-based index of a field (name compared without regard to case), or -1.
    int fieldIndex(std::string_view name) const;

    // Navigation. Record numbers are 1-based and physical. Passes respect the deleted switch,
    // the filter and the current order.
    void goTop();
    void goBottom();
    void goLastPhysical();    // the physically last record, whatever switch, filter or order
    void go(uint32_t recno);  // physical record n; past the end gives eof
    void skip(int n = 1);
    bool bof() const;
    bool eof() const;
    uint32_t recno() const;                      // recCount()+1 at eof
    uint32_t recCount() const;                   // physical records, deleted ones included
    uint32_t count(const Predicate& pred = {});  // visible records, pointer left at eof
    // The visible records in the order a pass from goTop meets them; the pointer stays.
    std::vector<uint32_t> visibleRecords();

    // Field access on the current record (at eof: the blank values).
    Value get(int index) const;
    Value get(std::string_view name) const;
    std::string getString(std::string_view name) const;   // C: as stored, with trailing blanks
    std::string getTrimmed(std::string_view name) const;  // any type as text, trimmed;
                                                          // the empty date gives ""
    double getNumber(std::string_view name) const;
    // A field's bytes as stored (Windows-1251, fixed width), of the current record or of record
    // recno (1..recCount(), without moving); blanks off a record. Valid until the table changes.
    std::string_view stored(int index) const;
    std::string_view storedAt(uint32_t recno, int index) const;
    // The value of a field of record recno, as get() reads it there.
    Value getAt(uint32_t recno, int index) const;
    // A number as it reads back once stored in a numeric field: rounded to its decimals, 0
    // when it does not fit the width (as a total that overflowed reads).
    double asStored(int index, double v) const;
    Date getDate(std::string_view name) const;
    bool getLogical(std::string_view name) const;
    // Writes convert to the field's type (text cut to width, numbers in width and decimals,
    // a number too large for its field stored as asterisks). Writing at eof is an error.
    void set(int index, const Value& v);
    void set(std::string_view name, const Value& v);

    void appendBlank();  // the new record becomes current
    // Records to build in memory: a blank one, or a copy of the current one (at eof an error).
    Record blankRecord() const;
    Record currentRecord() const;
    // Appends records built for this table in one write: an end at any moment leaves all of
    // them or none. The last one becomes current.
    void append(const std::vector<Record>& records);
    // Replaces the current record by one built for this table, deletion mark included.
    void overwrite(const Record& record);
    // Gives back the room appends took ahead, so that the file is exactly the table (the close
    // does so too), and flushes.
    void commit();
    // Puts every change made since the last flush on the disk (nothing to do without one): a
    // change that must outlive a power cut is flushed before what relies on it, such as the
    // removal of the journal that would undo it.
    void flush();
    void deleteRecord();  // at eof neither does anything
    void recall();
    bool deleted() const;
    void pack();
    void zap();
    // Sets a field in every visible record that matches; the pointer ends at eof.
    void replaceAll(std::string_view name, const Value& v, const Predicate& pred = {});

    // Searches and passes from the top over the visible records.
    bool locate(const Predicate& pred);  // found: current record; else eof
    bool continueLocate();
    void scan(const std::function<void(Table&)>& body, const Predicate& pred = {});
    // A pass over the records there were at its start in record order, whatever the filter and
    // the current order; records marked as deleted only when the switch shows them. The
    // pointer ends at eof.
    void scanRecords(const std::function<void(Table&)>& body, const Predicate& pred = {});
    // The records, in record order, whose text field holds value (trailing blanks aside),
    // found by comparing stored bytes; marked ones only when the switch shows them. Filter and
    // order do not count, and the pointer stays.
    std::vector<uint32_t> recordsHolding(std::string_view field, std::string_view value) const;
    // The same for a value as a character field stores it (Windows-1251), another table's
    // field for one: found without converting it.
    std::vector<uint32_t> recordsHoldingStored(std::string_view field,
                                               std::string_view cp1251) const;
    // Makes recordsHolding on this text field find its records in memory: they are taken in
    // the next pass over every record (a pack's) or at the first search, and every write keeps
    // them. One field a table: asking for another lets the first go.
    void holdRecordsOf(std::string_view field);

    // Filter of this work area; every pass respects it. An empty predicate clears it.
    void setFilter(Predicate pred);
    bool hasFilter() const;

    // Temporary in-memory orders.
    void setOrder(const std::string& tag, KeyFunction key);  // builds, makes current, goes top
    // The same as an order on the key {get(field)}, built from the stored bytes in one pass.
    void setFieldOrder(const std::string& tag, int field);
    void selectOrder(const std::string& tag);  // "" = record order
    std::string currentOrder() const;
    void dropOrders();

    // Totals: one record per run of consecutive visible records (current order) with equal key
    // (texts compared exactly), the first record's values with the sum fields summed. Creates
    // the table at target, replacing any file there.
    void total(const std::filesystem::path& target,
               const std::function<std::string(const Table&)>& key,
               const std::vector<std::string>& sumFields);

    // Appends every record of another table that is not deleted, fields taken by name with
    // conversion between types; fields missing on either side are left blank or dropped. The
    // source is opened shared for reading; the last record appended becomes current.
    void appendFrom(const std::filesystem::path& source);

    // Whole-file lock for shared use, with retries 100 ms apart; exclusive tables always lock.
    // A table open for reading takes a read lock, which keeps writers out.
    bool lock(int attempts = 1);
    void unlock();
    bool locked() const;

  private:
    friend class Workspace;
    friend class Record;
    struct Impl;
    explicit Table(std::unique_ptr<Impl> impl);
    static std::unique_ptr<Table> load(const std::filesystem::path& path, std::string alias,
                                       Access access, const EngineSettings* settings);
    std::unique_ptr<Impl> impl_;
};

// Keeps the record pointer of a table and puts it back when it goes, on every path: the same
// record, or eof when it was at eof (even after records were appended meanwhile).
class RecordPointerGuard {
  public:
    explicit RecordPointerGuard(Table& table)
        : table_(table), recno_(table.recno()), eof_(table.eof()) {}
    ~RecordPointerGuard() { table_.go(eof_ ? table_.recCount() + 1 : recno_); }
    RecordPointerGuard(const RecordPointerGuard&) = delete;
    RecordPointerGuard& operator=(const RecordPointerGuard&) = delete;

    // The record number kept.
    uint32_t saved() const { return recno_; }

  private:
    Table& table_;
    uint32_t recno_;
    bool eof_;
};

}  // namespace kvq::dbf
