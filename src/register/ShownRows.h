#pragma once
// The rows a table-bound list shows: the visible records of a table in its current order and
// under its filter, by row and by record number.
#include <cstdint>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::reg {

class ShownRows {
  public:
    // Reads the rows again; the table's current record stays.
    void refresh(dbf::Table& table);
    int count() const { return static_cast<int>(rows_.size()); }
    uint32_t recnoAt(int row) const;  // 0 outside the rows
    int rowOf(uint32_t recno) const;  // -1 when the record is not shown

  private:
    std::vector<uint32_t> rows_;
    std::vector<int> rowByRecno_;
};

// Runs body on record recno and puts the table back where it was, on every path.
template <class F>
auto onRecord(dbf::Table& t, uint32_t recno, F&& body) {
    const dbf::RecordPointerGuard keep(t);
    t.go(recno);
    return body(t);
}

}  // namespace kvq::reg
