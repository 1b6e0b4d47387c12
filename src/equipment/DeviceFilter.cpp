/*
 * Sets or clears the filter of the device table from a confirmed choice, and maps each option to
 * the DOPO field it compares.
 */
#include "equipment/DeviceFilter.h"

#include "equipment/DeviceList.h"
#include "platform/text/TextUtil.h"

namespace kvq::equipment {

const char* filterField(DeviceFilterOption option) {
    switch (option) {
        case DeviceFilterOption::Person:
            return "OTV_L";
        case DeviceFilterOption::Type:
            return "ID_T";
        case DeviceFilterOption::Cabinet:
            break;
    }
    // Cabinet, and any value outside the enum, falls through to the cabinet field.
    return "CABIN_";
}

void applyDeviceFilter(Context& ctx, const std::optional<DeviceFilterChoice>& choice) {
    dbf::Table& dopo = ctx.db.select(kDevices);
    dopo.setFilter({});
    // The filter and its text are cleared first, so a cancelled choice (nullopt) leaves DOPO
    // unfiltered.
    ctx.CABOTLFILTER.clear();
    if (choice) {
        const RefList* list = &ctx.ASPISCAB;
        int position = choice->cabinet;
        if (choice->option == DeviceFilterOption::Person) {
            list = &ctx.ASPISOTL;
            position = choice->person;
        } else if (choice->option == DeviceFilterOption::Type) {
            list = &ctx.ASPISOBT;
            position = choice->type;
        }
        // An empty box (no equipment type yet) sets no filter.
        if (position >= 0 && static_cast<size_t>(position) < list->size()) {
            const std::string field = filterField(choice->option);
            const std::string code = (*list)[static_cast<size_t>(position)].code;
            // CABOTLFILTER keeps the condition as text, such as OTV_L = "code", while the lambda
            // compares trimmed values; the lambda captures field and code by value.
            ctx.CABOTLFILTER = field + " = \"" + code + "\"";
            dopo.setFilter([field, code](const dbf::Table& t) {
                return text::equalTrimmed(t.getString(field), code);
            });
        }
    }
    dopo.goTop();
    // The list selects the device stored first when the filter lets it through.
    if (dopo.recCount() > 0 && dopo.recno() != 1) {
        const uint32_t top = dopo.recno();
        if (!dopo.locate([](const dbf::Table& t) { return t.recno() == 1; })) {
            dopo.go(top);
        }
    }
}

}  // namespace kvq::equipment
