#pragma once
// The checks that the record-input dialog runs on OK, apart from any window, so that the real
// dialog and the scripted one refuse input the same way.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dialogs.h"

namespace kvq::ui {

// Publishes every row's value under its name, then runs the rows' checks in order. The first
// check that returns exactly false refuses: its message (if the row has one) is shown through
// MSGMY as a grey caption-less box titled "Ошибка ввода " with one "Ok" button, and the row's
// index (0-based) is returned. Nothing when every check passed.
std::optional<std::size_t> runInputChecks(const InputRecordRequest& request,
                                          const std::vector<InputValue>& values, Dialogs& dialogs);

// The refusal of a date box whose digits make no date (31.02, a thirteenth month), naming the
// field by its label.
std::string badDateText(std::string_view label);

}  // namespace kvq::ui
