/*
 * Holds the refusal logic of the record-input dialog. runInputChecks gives each row's check a map
 * of every named value and stops at the first false verdict; badDateText words the refusal for a
 * date box whose digits make no date.
 */
#include "ui/InputChecks.h"

#include "platform/text/TextUtil.h"

namespace kvq::ui {

std::optional<std::size_t> runInputChecks(const InputRecordRequest& request,
                                          const std::vector<InputValue>& values, Dialogs& dialogs) {
    // When no row has a check, nothing is published and nothing runs.
    bool anyCheck = false;
    for (const auto& row : request.rows)
        anyCheck = anyCheck || static_cast<bool>(row.check);
    if (!anyCheck)
        return std::nullopt;

    InputNamedValues published;
    // Rows with no name, or with no value given, are left out; a duplicate name keeps the later
    // row's value.
    for (std::size_t i = 0; i < request.rows.size() && i < values.size(); ++i) {
        if (!request.rows[i].name.empty())
            published[request.rows[i].name] = values[i];
    }
    for (std::size_t i = 0; i < request.rows.size(); ++i) {
        const auto& row = request.rows[i];
        if (!row.check)
            continue;
        const std::optional<bool> verdict = row.check(published);
        // A check that returns no verdict passes, just like one that returns true.
        if (verdict.has_value() && !*verdict) {
            if (!row.message.empty()) {
                MessageBoxRequest box;
                box.title = "Ошибка ввода ";
                box.text = row.message;
                box.style = 1;
                dialogs.msgMy(box);
            }
            return i;
        }
    }
    return std::nullopt;
}

std::string badDateText(std::string_view label) {
    std::string name = text::trim(label);
    // Trailing colons are dropped, then the name is trimmed again: "Дата :" becomes "Дата".
    while (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    return "Неверная дата в поле «" + text::trim(name) + "». Введите дату в виде дд.мм.гггг.";
}

}  // namespace kvq::ui
