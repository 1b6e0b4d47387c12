/*
 * Builds the device form's choice boxes from the reference lists and the current DOPO record,
 * rebuilds the model box when the type changes, and checks and writes the form back.
 * prepareDeviceForm fills a DeviceForm, CHANGEOBT builds its model box again from DOPM, and
 * DEVICESAVE checks the entries in order before writing the record under the save journal. The
 * codes stored when the form opened let the later calls tell an unchanged type or cabinet from a
 * new one.
 */
#include "equipment/DeviceForm.h"

#include "common/Ident.h"
#include "equipment/DeviceList.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"

namespace kvq::equipment {

namespace {

// The models of a type in the record order of DOPM.
RefList modelsOf(Context& ctx, const std::string& typeCode) {
    RefList models;
    // When DOPM is not open or the type code is blank, the list is empty, and DEVICESAVE later
    // refuses it as having no model.
    if (!ctx.db.isOpen("DOPM") || text::rtrim(typeCode).empty()) {
        return models;
    }
    dbf::Table& dopm = ctx.db.table("DOPM");
    // The scan moves DOPM's record pointer, so the pointer is saved here and put back afterwards.
    const uint32_t saved = dopm.recno();
    dopm.scan(
        [&](dbf::Table& m) {
            models.push_back({m.getString("ID_"), text::trim(m.getString("NAME_"))});
        },
        [&](const dbf::Table& m) { return text::equalTrimmed(m.getString("ID_T"), typeCode); });
    dopm.go(saved);
    return models;
}

// A date box's text: blanks and points only mean no date; nothing for an impossible date.
std::optional<dbf::Date> dateOf(const std::string& typed) {
    // A box holding only blanks and points, such as "  .  .    ", means no date and is returned as
    // an empty Date, not as nullopt.
    if (typed.find_first_not_of(" .") == std::string::npos) {
        return dbf::Date{};
    }
    const auto d = dbf::Date::fromText(typed);
    // When non-blank text parses to an empty date, it is treated as impossible, so the save is
    // refused instead of clearing the date.
    if (!d || d->empty()) {
        return std::nullopt;
    }
    return d;
}

}  // namespace

DeviceForm prepareDeviceForm(Context& ctx, EditMode mode) {
    DeviceForm form;
    form.mode = mode;
    form.caption = "Дополнительное оборудование ";
    dbf::Table& dopo = ctx.db.select(kDevices);
    // Edit mode on a DOPO at end of file uses the add-mode defaults but keeps mode Edit; recno
    // stays 0, so DEVICESAVE then returns false.
    const bool edit = mode == EditMode::Edit && !dopo.eof();
    std::string computer;
    std::string person;
    if (edit) {
        form.recno = dopo.recno();
        form.caption += text::rtrim(dopo.getString("ID_DEV"));
        form.storedType = dopo.getString("ID_T");
        form.storedModel = dopo.getString("ID_M");
        form.storedCabinet = dopo.getString("CABIN_");
        person = dopo.getString("OTV_L");
        computer = dopo.getString("ID_COMP");
        form.post = text::rtrim(dopo.getString("POST_"));
        form.date = dopo.getDate("DATE_").toText();
        form.inv = text::rtrim(dopo.getString("INV_N"));
        form.comment = text::rtrim(dopo.getString("COMNT_"));
    } else {
        form.date = ctx.clock->now().date.toText();
    }
    form.type = reflists::codeChoice(ctx.ASPISOBT, form.storedType);
    form.cabinet = reflists::codeChoice(ctx.ASPISCAB, form.storedCabinet);
    form.person = reflists::codeChoice(ctx.ASPISOTL, person);
    form.computer = reflists::codeChoice(ctx.ASPISCOM, computer);
    if (form.computer.keepsMissing) {
        // A computer that the computer list's filter hides is still there: its name, not its code.
        if (const auto entry = computerEntryOf(ctx, computer)) {
            form.computer.texts.front() = *entry;
        }
    }
    // The model box is built for the chosen type position. In edit mode it is then moved onto the
    // stored model, found by trimmed comparison, and it stays on entry 0 when nothing matches.
    form.model = CHANGEOBT(ctx, form, form.type.index);
    if (edit) {
        for (size_t i = 0; i < form.model.codes.size(); ++i) {
            if (text::equalTrimmed(form.model.codes[i], form.storedModel)) {
                form.model.index = static_cast<int>(i);
                break;
            }
        }
    }
    return form;
}

reflists::CodeChoice CHANGEOBT(Context& ctx, const DeviceForm& form, int typePosition) {
    // A position outside the type box gives an empty code and so an empty model list.
    const std::string typeCode = form.type.codeAt(typePosition).value_or("");
    const RefList models = modelsOf(ctx, typeCode);
    const bool storedType =
        !text::rtrim(typeCode).empty() && text::equalTrimmed(typeCode, form.storedType);
    // The stored model is passed only for the stored type, so codeChoice offers it as its own
    // entry when DOPM no longer lists it. The index is then forced to 0.
    reflists::CodeChoice choice =
        reflists::codeChoice(models, storedType ? form.storedModel : std::string());
    choice.index = 0;
    return choice;
}

bool DEVICESAVE(Context& ctx, const DeviceForm& form) {
    const bool add = form.mode == EditMode::Add;
    // The checks run in a fixed order, and the first one that fails shows its stop box; nothing is
    // written until all of them pass.
    if (text::trim(form.inv).empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNoInventoryNumber);
        return false;
    }
    const auto type = form.type.codeAt(form.type.index);
    if (!type) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNoType);
        return false;
    }
    const auto model = form.model.codeAt(form.model.index);
    if (!model) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNoModel);
        return false;
    }
    const auto date = dateOf(form.date);
    if (!date) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kBadDate);
        return false;
    }
    // Cabinet, person and computer may be empty, and a position outside the box stores a blank
    // code.
    const std::string cabinet = form.cabinet.codeAt(form.cabinet.index).value_or("");
    const std::string person = form.person.codeAt(form.person.index).value_or("");
    const std::string computer = form.computer.codeAt(form.computer.index).value_or("");

    dbf::Table& dopo = ctx.db.select(kDevices);
    if (!add) {
        dopo.go(form.recno);
        // recno 0 is tested after go. A record that is deleted or past the end refuses silently,
        // without a stop box.
        if (form.recno == 0 || dopo.eof() || dopo.deleted()) {
            return false;
        }
    }
    return shell::changeRecordUnderJournal(
        ctx, dopo, add, add ? "устройство не добавлено" : "устройство не сохранено", [&] {
            if (add) {
                // A new device gets a generated ID with the prefix d and a count of 1; an edit
                // keeps both values.
                dopo.set("ID_DEV", common::CREATEID(*ctx.clock, "d"));
                dopo.set("COUNT_", 1.0);
            }
            dopo.set("INV_N", form.inv);
            dopo.set("ID_T", *type);
            dopo.set("ID_M", *model);
            dopo.set("OTV_L", person);
            dopo.set("CABIN_", cabinet);
            dopo.set("POST_", form.post);
            dopo.set("DATE_", *date);
            dopo.set("COMNT_", form.comment);
            dopo.set("ID_COMP", computer);
            // Told by the code, not by the box position: an unchanged cabinet keeps the plan
            // placement.
            if (!add && !text::equalTrimmed(cabinet, form.storedCabinet)) {
                dopo.set("PICT_", std::string());
                dopo.set("PICT_HW", 0.0);
                dopo.set("PICT_ROT", 0.0);
            }
        });
}

}  // namespace kvq::equipment
