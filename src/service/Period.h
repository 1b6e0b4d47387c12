#pragma once
// The period of the service registers and the dialog that asks for it.
#include <optional>

#include "core/Context.h"
#include "platform/dbf/Date.h"

namespace kvq::service {

struct Period {
    dbf::Date start;
    dbf::Date end;
    // Both ends included; a work without a date belongs to no period.
    bool contains(const dbf::Date& d) const { return !d.empty() && start <= d && d <= end; }
};

// SETPERIODDATE: asks for the start (1 January of this year) and the end (today). Nothing when
// the user cancels, or after "Неверно выбран период" when the start is after the end or a date
// is left empty.
std::optional<Period> SETPERIODDATE(Context& ctx);

}  // namespace kvq::service
