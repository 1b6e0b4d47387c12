/*
 * Adds, edits and deletes entries of the three simple lists SOTL, SLIC and SSRVC, each written
 * with just a code and NAME_. spisList is the gate: an alias not in spisLists makes every
 * operation give false.
 */
#include "reflists/ListsLogic.h"

#include "platform/text/TextUtil.h"
#include "reflists/EditSupport.h"
#include "reflists/Messages.h"

namespace kvq::reflists {

const std::array<SpisList, 3>& spisLists() {
    // Built once; spisList hands out pointers into this static array, so they stay valid.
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

bool EDITSPIS(Context& ctx, std::string_view alias, EditMode mode) {
    const SpisList* list = spisList(alias);
    if (list == nullptr || !ctx.db.isOpen(alias)) {
        return false;
    }
    dbf::Table& t = ctx.db.table(alias);
    const std::optional<std::string> code = beginEdit(ctx, alias, mode);
    if (!code) {
        return false;
    }
    // For an edit, the stored name is trimmed of its padding before it is shown.
    const std::string initial =
        mode == EditMode::Edit ? text::trim(t.getString("NAME_")) : std::string();
    // The caption, trimmed, is the title of the input window; its one field is the name.
    auto texts = askTexts(ctx, text::trim(list->caption), {std::string(msg::kName)}, {initial});
    if (!texts) {
        return false;
    }
    return writeEntry(ctx, t, mode, *code, [&] { t.set("NAME_", (*texts)[0]); });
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
    t.commit();
    leaveDeletedRecord(t);
    return true;
}

}  // namespace kvq::reflists
