#pragma once
// What a form does with its record: adds a new one or edits the current one. The lists, the
// service form and the device form share it.

namespace kvq {

enum class EditMode { Add = 0, Edit = 1 };

}  // namespace kvq
