#pragma once
// An open service window without its window: the opening and closing steps around it, the
// records of its kind in SRVC, the column sort and the deletion.
#include <cstdint>
#include <string>

#include "core/Context.h"
#include "service/ServiceKind.h"
#include "service/ServiceLists.h"

namespace kvq::service {

class ServiceSession {
  public:
    // Opening: remembers the selected table and the record of COMP, builds the lists, selects
    // SRVC filtered to the kind and goes to its first record.
    ServiceSession(Context& ctx, ServiceKind kind);
    // Closing: the filter and the orders of SRVC dropped, the remembered table selected again and
    // COMP put back on its record.
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    Context& context() { return ctx_; }
    ServiceKind kind() const { return lists_.CD; }
    const ServiceLists& lists() const { return lists_; }
    dbf::Table& table();

    // Whether a record belongs to the window's kind.
    bool ofKind(const dbf::Table& t) const;
    // SRVC stands on a record the window shows.
    bool hasCurrent();
    // DESCR_ of the current record, as lblDescr shows it; empty without one.
    std::string description();

  private:
    Context& ctx_;
    ServiceLists lists_;
    std::string selected_;  // alias selected when the window opened
    uint32_t compRecord_ = 0;
    int typeField_ = -1;  // ID_T of SRVC
};

// HCLICKSRVS: a temporary order of SRVC on the column's field (1 to 6: NAME_, INV_N, DATE_,
// ID_SRVC, ISP_TYPE, ISP_); the current record stays. Other columns do nothing.
void HCLICKSRVS(ServiceSession& session, int column);

// SRVCDEL: deletes the current record after the question; SRVC then stands on the next record
// shown (the last one at the end). False when nothing was deleted.
bool SRVCDEL(ServiceSession& session);

}  // namespace kvq::service
