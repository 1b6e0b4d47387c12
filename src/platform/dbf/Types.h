#pragma once
// The types every file of the table engine speaks: its errors, a field's definition and a
// field's value. The lower files of the engine include this, not Table.h.
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/dbf/Date.h"
#include "platform/system/Cause.h"

namespace kvq::dbf {

// Every failure of the engine; the text names the file (in English: it goes to the error log).
// The cause is what a box tells the user (sys::causeWords); file, when known, the file that
// failed.
class DbfError : public std::runtime_error {
  public:
    explicit DbfError(const std::string& what, sys::Cause cause = sys::Cause::None,
                      std::string file = {})
        : std::runtime_error(what), cause_(cause), file_(std::move(file)) {}
    sys::Cause cause() const { return cause_; }
    const std::string& file() const { return file_; }

  private:
    sys::Cause cause_;
    std::string file_;
};

// An opening refused because another process holds the file.
class TableBusyError : public DbfError {
  public:
    explicit TableBusyError(const std::string& what) : DbfError(what, sys::Cause::Busy) {}
};

// An opening refused for a reason of access, not of content: no permission, a read-only
// medium, or something other than a regular file under the name. The file may be sound.
class TableAccessError : public DbfError {
  public:
    using DbfError::DbfError;
};

// A write refused because the disk (or the user's quota) is full; nothing of it was written.
class DiskFullError : public DbfError {
  public:
    DiskFullError(std::string file, const std::string& what)
        : DbfError(what, sys::Cause::DiskFull, std::move(file)) {}
};

// What an opening found wrong with a table it could still read.
enum class Damage {
    None,
    CutShort,           // the file ends before the records its header counts
    RecordsAfterCount,  // whole records closed by the end byte follow the counted ones
};

// A table whose file went out of reach while it was open: cut short underneath by another
// program, or on a drive that went away. Nothing read from it since is handed out, and nothing
// more is written to it.
class TableLostError : public TableAccessError {
  public:
    TableLostError(std::string file, const std::string& what)
        : TableAccessError(what, sys::Cause::CutUnderneath, std::move(file)) {}
};

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct FieldDef {
    std::string name;  // up to 10 characters, stored in upper case
    FieldType type = FieldType::Character;
    int width = 1;  // C 1..254, N 1..20, D 8, L 1
    int decimals = 0;
    bool operator==(const FieldDef&) const = default;
};
using Structure = std::vector<FieldDef>;

// A field value with its own type: text (C), number (N), date (D) or logical (L).
using Value = std::variant<std::string, double, Date, bool>;

// A key of a temporary order: compared element by element (texts by the program's collation,
// numbers, dates, false before true); ties keep record order.
using Key = std::vector<Value>;

class Table;
// What a pass asks of the current record, and the key of an order, given the table.
using Predicate = std::function<bool(const Table&)>;
using KeyFunction = std::function<Key(const Table&)>;

}  // namespace kvq::dbf
