#pragma once
// SRVCEDIT: the service form, a generic input window over the current record or a new one.
#include "service/ServiceSession.h"

namespace kvq::service {

enum class FormMode { Add = 0, Edit = 1 };

// Shows the form and on "Сохранить" writes the record: a new one (Add) or the current one
// (Edit), which then is the current record. True when a record was written. Without a current
// record Edit does nothing; without an object to offer the form is refused with a stop box.
bool SRVCEDIT(ServiceSession& session, FormMode mode);

}  // namespace kvq::service
