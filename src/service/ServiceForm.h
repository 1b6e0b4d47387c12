#pragma once
// SRVCEDIT: the service form, a generic input window over the current record or a new one.
#include "core/EditMode.h"
#include "service/ServiceSession.h"

namespace kvq::service {

// Shows the form and on "Сохранить" writes the record: a new one (Add) or the current one
// (Edit), which then is the current record. True when a record was written. Without a current
// record Edit does nothing; without an object to offer the form is refused with a stop box.
bool SRVCEDIT(ServiceSession& session, EditMode mode);

}  // namespace kvq::service
