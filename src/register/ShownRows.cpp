/*
 * Caches a table's visible records in order, both as a row list and as a row lookup indexed by
 * record number.
 */
#include "register/ShownRows.h"

namespace kvq::reg {

void ShownRows::refresh(dbf::Table& t) {
    const dbf::RecordPointerGuard keep(t);
    rows_.clear();
    // One slot per possible record number, all -1 until the record is seen.
    rowByRecno_.assign(t.recCount() + 2, -1);
    for (t.goTop(); !t.eof(); t.skip()) {
        rowByRecno_[t.recno()] = static_cast<int>(rows_.size());
        rows_.push_back(t.recno());
    }
}

uint32_t ShownRows::recnoAt(int row) const {
    return row >= 0 && row < count() ? rows_[static_cast<size_t>(row)] : 0;
}

int ShownRows::rowOf(uint32_t recno) const {
    return recno < rowByRecno_.size() ? rowByRecno_[recno] : -1;
}

}  // namespace kvq::reg
