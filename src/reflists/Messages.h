/*
 * Fixed texts of the reference list windows: stop-box messages, the context menu hint and the
 * captions of the input window.
 */
#pragma once
// The texts the reference list windows show.
#include <string_view>

namespace kvq::reflists::msg {

inline constexpr std::string_view kTypeHasModels = "Тип содержит модели. Удалять нельзя";
// Shown by takeCode when nextRefCode finds no free code.
inline constexpr std::string_view kNoCodeLeft =
    "В справочнике не осталось свободных кодов. Новую запись добавить нельзя";
// Shown by EDITDOPM when no type is current.
inline constexpr std::string_view kNoTypeForModel = "Сначала добавьте и выберите тип оборудования";

inline constexpr std::string_view kHint =
    "Правая кнопка мыши  на таблице - вызов контекстного меню";
inline constexpr std::string_view kName = "Наименование";
inline constexpr std::string_view kSave = "Сохранить";
inline constexpr std::string_view kCancel = "Отмена";

}  // namespace kvq::reflists::msg
