/*
 * Adds or edits a service record. In edit mode the stored record seeds a six-field input form
 * whose object, kind and category choices come from the session's lists, and the answers are
 * written back under the journal. Choices are 1-based indexes into their texts. The object list
 * may begin with an entry for the record's own object when the offered objects lack it. The record
 * number is taken before the dialog and restored before writing.
 */
#include "service/ServiceForm.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "shell/SaveJournal.h"

namespace kvq::service {

namespace {

constexpr const char* kTitle = "Сервисное обслуживание";

// What the record's object fields become.
struct ObjectFields {
    std::string typeCode;
    std::string id;
    std::string name;
    std::string inv;
};

// The stored record as the form starts from it.
struct Stored {
    ObjectFields object;
    dbf::Date date;
    std::string kindCode;
    double category = 1;
    std::string performer;
    std::string description;
};

// Strings lose their trailing blanks; the date and the category are taken as stored.
Stored readStored(const dbf::Table& t) {
    return {{text::rtrim(t.getString("ID_T")), text::rtrim(t.getString("ID_COMP")),
             text::rtrim(t.getString("NAME_")), text::rtrim(t.getString("INV_N"))},
            t.getDate("DATE_"),
            text::rtrim(t.getString("ID_SRVC")),
            t.getNumber("ISP_TYPE"),
            text::rtrim(t.getString("ISP_")),
            text::rtrim(t.getString("DESCR_"))};
}

// The object choice: its first entry may be the record's own object, kept when the user picks
// no other.
struct OfferedChoice {
    FormChoice choice;
    bool ownEntry = false;
    // The list position of an answer: 0-based, -1 for the own entry, nothing outside.
    std::optional<int> position(const FormChoice& answer, size_t listSize) const {
        // With the own entry first, index 1 gives -1 and index 3 gives 1, the second object.
        // Without it, index 1 gives 0. Index 0 or any index past the list gives nothing.
        int index = answer.index;
        if (ownEntry) {
            if (index == 1) {
                return -1;
            }
            --index;
        }
        if (index < 1 || static_cast<size_t>(index) > listSize) {
            return std::nullopt;
        }
        return index - 1;
    }
};

OfferedChoice objectChoice(const std::vector<ServiceObject>& objects, const Stored* stored) {
    OfferedChoice c;
    int found = -1;
    if (stored != nullptr && !stored->object.id.empty()) {
        for (size_t i = 0; i < objects.size(); ++i) {
            // Ids are compared with trailing blanks ignored, and the first match wins.
            if (text::equalTrimmed(objects[i].id, stored->object.id)) {
                found = static_cast<int>(i);
                break;
            }
        }
        // An object the window does not offer (outside the computer filter, a deleted device)
        // stays the record's unless the user picks another one.
        if (found < 0) {
            c.ownEntry = true;
            c.choice.texts.push_back(objectChoiceText(stored->object.name, stored->object.inv));
        }
    }
    for (const ServiceObject& o : objects) {
        c.choice.texts.push_back(objectChoiceText(o.name, o.inv));
    }
    // With a match at position 2 the form opens on index 3; with no match and no own entry it
    // opens on the first object.
    c.choice.index = c.ownEntry ? 1 : (found >= 0 ? found + 1 : 1);
    if (c.choice.texts.empty()) {
        // An empty list makes the caller refuse the record.
        c.choice.index = 0;
    }
    return c;
}

void refuseWithoutObject(Context& ctx, ServiceKind kind) {
    ctx.dialogs->stop(ctx.CNAMEAPP,
                      kind == ServiceKind::Computers
                          ? "Нет компьютера для выбора (проверьте фильтр списка компьютеров). "
                            "Запись обслуживания не сохранена."
                          : "Нет оборудования для выбора. Запись обслуживания не сохранена.");
}

template <class T>
const T* valueAt(const std::vector<FormValue>& values, size_t i) {
    // A missing position or a value of another type gives null, and each caller falls back to a
    // default.
    return i < values.size() ? std::get_if<T>(&values[i]) : nullptr;
}

}  // namespace

bool SRVCEDIT(ServiceSession& session, EditMode mode) {
    Context& ctx = session.context();
    dbf::Table& t = session.table();
    std::optional<Stored> stored;
    uint32_t record = 0;
    if (mode == EditMode::Edit) {
        // Editing with no current record returns false without a message.
        if (!session.hasCurrent()) {
            return false;
        }
        record = t.recno();
        stored = readStored(t);
    }
    const Stored* from = stored ? &*stored : nullptr;
    const ServiceLists& lists = session.lists();
    const std::vector<ServiceObject> objects = serviceObjects(ctx, session.kind());

    const OfferedChoice object = objectChoice(objects, from);
    // Empty only when no object is offered and the record has no object of its own.
    if (object.choice.texts.empty()) {
        refuseWithoutObject(ctx, session.kind());
        return false;
    }
    // A kind of work deleted from its list keeps its code unless another is picked.
    const reflists::CodeChoice kind =
        reflists::codeChoice(ctx.ASPSRVC, from != nullptr ? from->kindCode : std::string());
    // A stored category is kept only if categoryName knows it; otherwise it is 1. The cast drops
    // any fraction.
    const int category = from != nullptr && !categoryName(lists, from->category).empty()
                             ? static_cast<int>(from->category)
                             : 1;

    FormRequest form;
    form.title = kTitle;
    form.labelWidth = 170;
    form.inputWidth = 420;
    form.okCaption = "Сохранить";
    form.cancelCaption = "Отмена";
    // The order of these fields fixes the indexes 0 to 5 that valueAt reads below.
    form.fields = {
        {"Наименование", object.choice},
        {"Дата", from != nullptr ? from->date : ctx.clock->now().date},
        {"Вид работа", FormChoice{kind.texts.empty() ? 0 : kind.index + 1, kind.texts}},
        {"Категория исполнителя", FormChoice{category, lists.AISPTYPE}},
        {"Исполнитель", from != nullptr ? from->performer : std::string()},
        {"Описание работы", from != nullptr ? from->description : std::string()},
    };
    const FormResult result = ctx.dialogs->inputForm(form);
    if (!result) {
        return false;
    }
    const std::vector<FormValue>& v = *result;

    ObjectFields target;
    const FormChoice* pickedObject = valueAt<FormChoice>(v, 0);
    const std::optional<int> objectAt =
        pickedObject != nullptr ? object.position(*pickedObject, objects.size()) : std::nullopt;
    if (!objectAt) {
        refuseWithoutObject(ctx, session.kind());
        return false;
    }
    if (*objectAt < 0) {
        // -1 comes only from the own entry, which objectChoice adds only when from is set.
        target = from->object;
    } else {
        const ServiceObject& o = objects[static_cast<size_t>(*objectAt)];
        target = {
            session.kind() == ServiceKind::Computers ? std::string(kComputerTypeCode) : o.typeCode,
            o.id, o.name, o.inv};
    }

    std::string kindCode;
    if (const FormChoice* k = valueAt<FormChoice>(v, 2)) {
        // An index with no code leaves the kind empty.
        kindCode = kind.codeAt(k->index - 1).value_or(std::string());
    }
    int chosenCategory = 1;
    // An answer outside 1..AISPTYPE.size() leaves the category at 1.
    if (const FormChoice* c = valueAt<FormChoice>(v, 3);
        c != nullptr && c->index >= 1 && c->index <= static_cast<int>(lists.AISPTYPE.size())) {
        chosenCategory = c->index;
    }
    const dbf::Date* date = valueAt<dbf::Date>(v, 1);
    const std::string* performer = valueAt<std::string>(v, 4);
    const std::string* description = valueAt<std::string>(v, 5);

    const bool add = mode == EditMode::Add;
    if (!add) {
        // Returns to the edited record, so the answers are written to it even if the pointer moved
        // during the dialog.
        t.go(record);
    }
    return shell::changeRecordUnderJournal(
        ctx, t, add, add ? "запись не добавлена" : "запись не сохранена", [&] {
            t.set("ID_T", target.typeCode);
            t.set("ID_COMP", target.id);
            t.set("NAME_", target.name);
            t.set("INV_N", target.inv);
            t.set("DATE_", date != nullptr ? *date : dbf::Date{});
            t.set("ID_SRVC", kindCode);
            t.set("ISP_TYPE", static_cast<double>(chosenCategory));
            t.set("ISP_", performer != nullptr ? *performer : std::string());
            t.set("DESCR_", description != nullptr ? *description : std::string());
            // COUNT_ is set to 1 on every add and every edit.
            t.set("COUNT_", 1.0);
        });
}

}  // namespace kvq::service
