/*
 * Adds, edits and deletes cabinets of SCAB. EDITCABIN goes through beginEdit (the code or the
 * check of the current record), askTexts for name and description, and writeEntry, whose fill sets
 * the fields. DELCABIN asks first, then deletes and commits.
 */
#include "reflists/CabinLogic.h"

#include "platform/text/TextUtil.h"
#include "reflists/EditSupport.h"
#include "reflists/Messages.h"

namespace kvq::reflists {
namespace {
constexpr std::string_view kTitle = "Справочник кабинетов";
constexpr int kInputWidth = 400;
}  // namespace

bool EDITCABIN(Context& ctx, EditMode mode) {
    if (!ctx.db.isOpen("SCAB")) {
        return false;
    }
    dbf::Table& t = ctx.db.table("SCAB");
    const std::optional<std::string> code = beginEdit(ctx, "SCAB", mode);
    if (!code) {
        return false;
    }
    // Two empty texts for an add, so the input window opens blank.
    std::vector<std::string> initial = {{}, {}};
    if (mode == EditMode::Edit) {
        // The stored texts without the padding of their fields.
        initial = {text::rtrim(t.getString("NAME_")), text::rtrim(t.getString("DESCR_"))};
    }
    auto texts = askTexts(ctx, kTitle, {std::string(msg::kName), "Описание"}, initial, kInputWidth);
    if (!texts) {
        return false;
    }
    return writeEntry(ctx, t, mode, *code, [&] {
        // Only a new cabinet gets the default plan size; an edit keeps the stored one.
        if (mode == EditMode::Add) {
            t.set("SIZE_W", static_cast<double>(kNewCabinetWidth));
            t.set("SIZE_H", static_cast<double>(kNewCabinetHeight));
        }
        t.set("NAME_", (*texts)[0]);
        t.set("DESCR_", (*texts)[1]);
    });
}

bool DELCABIN(Context& ctx) {
    if (!ctx.db.isOpen("SCAB")) {
        return false;
    }
    dbf::Table& t = ctx.db.table("SCAB");
    if (!changeableRecord(t)) {
        return false;
    }
    const std::string question =
        "Удалить кабинет " + text::trim(t.getString("NAME_")) + " из справочника?";
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    t.deleteRecord();
    t.commit();
    // Record 1 is the reserved entry. When it is deleted and deleted records are hidden, the top
    // record is taken instead.
    t.go(1);
    if (t.deleted() && ctx.db.hideDeleted()) {
        t.goTop();
    }
    return true;
}

}  // namespace kvq::reflists
