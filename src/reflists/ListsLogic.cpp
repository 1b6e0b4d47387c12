#include "reflists/ListsLogic.h"

#include "platform/text/TextUtil.h"
#include "reflists/EditSupport.h"
#include "reflists/Messages.h"

namespace kvq::reflists {

const std::array<SpisList, 3>& spisLists() {
    static const std::array<SpisList, 3> kLists = {{
        {1, "SOTL", "Ответственные лица", "Фамилия И О"},
        {2, "SLIC", "Виды лицензий на ПО", "Наименование лицензии"},
        {3, "SSRVC", "Виды проводимых работ", "Наименование вида"},
    }};
    return kLists;
}

const SpisList* spisList(std::string_view alias) {
    for (const SpisList& l : spisLists()) {
        if (l.alias == alias) {
            return &l;
        }
    }
    return nullptr;
}

bool EDITSPIS(Context& ctx, std::string_view alias, int mode) {
    const SpisList* list = spisList(alias);
    if (list == nullptr || !ctx.db.isOpen(alias)) {
        return false;
    }
    dbf::Table& t = ctx.db.table(alias);
    std::string initial;
    std::optional<std::string> code;
    if (mode == 1) {
        if (!changeableRecord(t)) {
            return false;
        }
        initial = text::trim(t.getString("NAME_"));
    } else {
        code = takeCode(ctx, alias);
        if (!code) {
            return false;
        }
    }
    auto texts = askTexts(ctx, text::trim(list->caption), {std::string(msg::kName)}, {initial});
    if (!texts) {
        return false;
    }
    if (mode != 1) {
        t.appendBlank();
        t.set("ID_", *code);
    }
    t.set("NAME_", (*texts)[0]);
    return true;
}

bool deleteListEntry(Context& ctx, std::string_view alias) {
    if (spisList(alias) == nullptr || !ctx.db.isOpen(alias)) {
        return false;
    }
    dbf::Table& t = ctx.db.table(alias);
    if (!changeableRecord(t)) {
        return false;
    }
    t.deleteRecord();
    leaveDeletedRecord(t);
    return true;
}

}  // namespace kvq::reflists
