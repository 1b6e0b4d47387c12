/*
 * Asks through the context's input form for a period that runs by default from 1 January of the
 * current year to today. The answer is accepted only as two non-empty dates whose end is not
 * before the start.
 */
#include "service/Period.h"

#include <variant>

namespace kvq::service {

std::optional<Period> SETPERIODDATE(Context& ctx) {
    const dbf::Date today = ctx.clock->now().date;
    FormRequest form;
    form.title = "Установка периода";
    form.labelWidth = 130;
    form.inputWidth = 120;
    form.okCaption = "Применить";
    form.cancelCaption = "Отмена";
    form.fields = {{"Начало периода", dbf::Date{today.year, 1, 1}}, {"Конец периода", today}};
    const FormResult result = ctx.dialogs->inputForm(form);
    if (!result) {
        return std::nullopt;
    }
    // A result of another size, or a field that holds no date, is treated like an empty date; a
    // start equal to the end passes.
    const dbf::Date* start = result->size() == 2 ? std::get_if<dbf::Date>(&(*result)[0]) : nullptr;
    const dbf::Date* end = result->size() == 2 ? std::get_if<dbf::Date>(&(*result)[1]) : nullptr;
    if (start == nullptr || end == nullptr || start->empty() || end->empty() || *end < *start) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Неверно выбран период");
        return std::nullopt;
    }
    return Period{*start, *end};
}

}  // namespace kvq::service
