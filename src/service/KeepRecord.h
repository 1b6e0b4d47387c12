#pragma once
// TODO: replace by dbf::RecordPointerGuard when it lands.
#include <cstdint>

#include "platform/dbf/Table.h"

namespace kvq::service {

class KeepRecord {
  public:
    explicit KeepRecord(dbf::Table& t) : t_(t), recno_(t.recno()) {}
    ~KeepRecord() { t_.go(recno_); }
    KeepRecord(const KeepRecord&) = delete;
    KeepRecord& operator=(const KeepRecord&) = delete;

  private:
    dbf::Table& t_;
    uint32_t recno_;
};

}  // namespace kvq::service
