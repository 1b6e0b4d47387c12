#pragma once
// "Импорт данных": the tables of an older installation replace the contents of the open ones.
#include <functional>

#include "core/Context.h"

namespace kvq::shell {

// Asks for the old installation's folder and takes over its DATA tables field by field. Every
// source table is opened and checked before any table is emptied, and the current tables are
// kept aside until all of them have been refilled: a failure leaves every table as it was, and
// so does a crash, which the next start puts back.
// `refreshList` rebuilds the computer list afterwards.
void COPYOLDVER(Context& ctx, const std::function<void()>& refreshList = {});

}  // namespace kvq::shell
