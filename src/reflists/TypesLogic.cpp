/*
 * Keeps equipment types (DOPT) and their models (DOPM); a model belongs to a type through ID_T. A
 * ModelsList holds {name, code} rows for the current type with a selected position. DOPTCHANGE
 * builds it, and EDITDOPM and DOPMDEL keep it in step, while types are edited directly on DOPT. A
 * type cannot be deleted while any model that is not deleted still names it.
 */
#include "reflists/TypesLogic.h"

#include "platform/text/TextUtil.h"
#include "reflists/EditSupport.h"
#include "reflists/Messages.h"

namespace kvq::reflists {
namespace {

constexpr std::string_view kTypeTitle = "Тип оборудования";
constexpr std::string_view kModelTitle = "Модель оборудования";

// True for a text made only of blanks, tabs, CR and LF.
bool blank(const std::string& s) {
    return text::trim(s).empty();
}

std::optional<std::string> askName(Context& ctx, std::string_view title,
                                   const std::string& initial) {
    auto texts = askTexts(ctx, title, {std::string(msg::kName)}, {initial});
    // A blank name is taken as a cancel, so no type or model is stored without a name.
    if (!texts || blank((*texts)[0])) {
        return std::nullopt;
    }
    return (*texts)[0];
}

bool isModelOf(const dbf::Table& m, const std::string& typeCode) {
    return text::equalTrimmed(m.getString("ID_T"), typeCode);
}

// True when a model record with the code is found, trailing blanks aside; the edit and the delete
// go on only then.
bool locateModel(dbf::Table& m, const std::string& code) {
    return m.locate(
        [&](const dbf::Table& r) { return text::equalTrimmed(r.getString("ID_"), code); });
}

}  // namespace

std::optional<std::string> currentTypeCode(Context& ctx) {
    if (!ctx.db.isOpen("DOPT")) {
        return std::nullopt;
    }
    dbf::Table& t = ctx.db.table("DOPT");
    if (!changeableRecord(t)) {
        return std::nullopt;
    }
    // The code as stored, padding included; isModelOf compares it with trailing blanks ignored.
    return t.getString("ID_");
}

ModelsList DOPTCHANGE(Context& ctx) {
    ModelsList list;
    std::optional<std::string> type = currentTypeCode(ctx);
    if (!type || !ctx.db.isOpen("DOPM")) {
        return list;
    }
    // Only models that are not deleted and belong to the current type; names are trimmed, codes
    // kept as stored.
    ctx.db.table("DOPM").scan(
        [&](dbf::Table& m) {
            list.rows.push_back({text::trim(m.getString("NAME_")), m.getString("ID_")});
        },
        [&](const dbf::Table& m) { return !m.deleted() && isModelOf(m, *type); });
    return list;
}

bool EDITDOPT(Context& ctx, EditMode mode) {
    if (!ctx.db.isOpen("DOPT")) {
        return false;
    }
    dbf::Table& t = ctx.db.table("DOPT");
    const std::optional<std::string> code = beginEdit(ctx, "DOPT", mode);
    if (!code) {
        return false;
    }
    const std::string initial =
        mode == EditMode::Edit ? text::trim(t.getString("NAME_")) : std::string();
    std::optional<std::string> name = askName(ctx, kTypeTitle, initial);
    if (!name) {
        return false;
    }
    return writeEntry(ctx, t, mode, *code, [&] { t.set("NAME_", *name); });
}

bool EDITDOPM(Context& ctx, EditMode mode, ModelsList& models) {
    if (!ctx.db.isOpen("DOPM")) {
        return false;
    }
    dbf::Table& m = ctx.db.table("DOPM");
    if (mode == EditMode::Edit) {
        const ModelRow* row = models.current();
        if (row == nullptr) {
            return false;
        }
        // Name and code are copied out of the list before the dialog and the write.
        const ModelRow selected = *row;
        std::optional<std::string> name = askName(ctx, kModelTitle, text::trim(selected.name));
        if (!name || !locateModel(m, selected.code) ||
            !writeEntry(ctx, m, mode, {}, [&] { m.set("NAME_", *name); })) {
            return false;
        }
        // The row at models.selected takes the new name without a rebuild.
        models.rows[models.selected] = {*name, selected.code};
        return true;
    }
    // A new model needs a current type, whose code goes into ID_T.
    std::optional<std::string> type = currentTypeCode(ctx);
    if (!type) {
        ctx.dialogs->stop(ctx.CNAMEAPP, std::string(msg::kNoTypeForModel));
        return false;
    }
    // The code is taken before the name is asked, so a missing code stops the add before the
    // dialog opens.
    std::optional<std::string> code = takeCode(ctx, "DOPM");
    if (!code) {
        return false;
    }
    std::optional<std::string> name = askName(ctx, kModelTitle, {});
    if (!name) {
        return false;
    }
    if (!writeEntry(ctx, m, mode, *code, [&] {
            m.set("ID_T", *type);
            m.set("NAME_", *name);
        })) {
        return false;
    }
    // Appended at the end of the list, not sorted in.
    models.rows.push_back({*name, *code});
    return true;
}

bool DOPTDEL(Context& ctx) {
    std::optional<std::string> type = currentTypeCode(ctx);
    if (!type) {
        return false;
    }
    dbf::Table& t = ctx.db.table("DOPT");
    bool hasModels = false;
    if (ctx.db.isOpen("DOPM")) {
        // Counts models still naming the type; deleted ones do not block.
        hasModels = ctx.db.table("DOPM").count([&](const dbf::Table& m) {
            return !m.deleted() && isModelOf(m, *type);
        }) > 0;
    }
    if (hasModels) {
        ctx.dialogs->stop(ctx.CNAMEAPP, std::string(msg::kTypeHasModels));
        return false;
    }
    const std::string question =
        "Удалить тип " + text::trim(t.getString("NAME_")) + " из справочника?";
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    t.deleteRecord();
    t.commit();
    leaveDeletedRecord(t);
    return true;
}

bool DOPMDEL(Context& ctx, ModelsList& models) {
    const ModelRow* row = models.current();
    if (row == nullptr || !ctx.db.isOpen("DOPM")) {
        return false;
    }
    const ModelRow selected = *row;
    const std::string question = "Удалить модель " + text::trim(selected.name) + " из справочника?";
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    dbf::Table& m = ctx.db.table("DOPM");
    // The question comes before the lookup; a model that is not found afterwards gives false.
    if (!locateModel(m, selected.code)) {
        return false;
    }
    m.deleteRecord();
    m.commit();
    // Rebuilt from DOPM after the delete, so the deleted model drops out.
    models = DOPTCHANGE(ctx);
    return true;
}

}  // namespace kvq::reflists
