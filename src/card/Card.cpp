/*
 * Builds and edits the in-memory computer card. prepareCard fills the five reference lists in ctx
 * and the card rows from the column dictionary. For a stored computer it also reads the rows,
 * programs and devices from COMP, SOFT and DOPO. EDITDATA, SOFTEDIT and DELSOFT then change only
 * the Card and raise LSAVECOMP or LSAVESOFT; nothing here writes a table. Field names are always
 * compared through fieldKey, and OS_LIC, CABIN_ and OTV_L go through the lists in ctx, so
 * prepareCard must run before any edit or grid conversion reads those lists.
 */
#include "card/Card.h"

#include <algorithm>
#include <functional>

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "shell/Tables.h"

namespace kvq::card {

namespace {

// Only these three field keys have a reference list; any other field, in any section, gets
// nullptr.
const RefList* listOfField(const Context& ctx, std::string_view field) {
    const std::string f = fieldKey(field);
    if (f == "CABIN_") {
        return &ctx.ASPISCAB;
    }
    if (f == "OTV_L") {
        return &ctx.ASPISOTL;
    }
    if (f == "OS_LIC") {
        return &ctx.ASPISLIC;
    }
    return nullptr;
}

bool isDateField(std::string_view field) {
    const std::string f = fieldKey(field);
    return f == "D_VVOD" || f == "OS_DATE";
}

// The choice list of a reference list, starting at the code; a code no longer in the list is
// kept unless another entry is picked.
struct CodeChoice {
    reflists::CodeChoice entries;
    FormChoice choice;
};

CodeChoice choiceFor(const RefList& list, std::string_view code) {
    CodeChoice c;
    c.entries = reflists::codeChoice(list, code);
    c.choice.texts = c.entries.texts;
    // The form's index is one above the entries' index, and picked subtracts one again; with
    // entries.index 2 the form opens on 3, and an answer of 3 reads codeAt(2).
    c.choice.index = c.entries.index + 1;
    return c;
}

// The {code, name} picked in a choice built by choiceFor; the kept code with an empty name for
// its own entry; nothing for a position outside the list.
std::optional<RefRow> picked(const RefList&, const CodeChoice& offered, const FormChoice& answer,
                             std::string_view) {
    const auto code = offered.entries.codeAt(answer.index - 1);
    if (!code) {
        return std::nullopt;
    }
    return RefRow{*code, offered.entries.nameAt(answer.index - 1)};
}

dbf::Date dateOrToday(const Context& ctx, std::string_view text) {
    // Text that does not parse, or that parses to an empty date, opens the input on today's date
    // from the context clock instead of on a blank.
    const auto d = dbf::Date::fromText(text);
    if (d && !d->empty()) {
        return *d;
    }
    return ctx.clock->now().date;
}

// The generic input window as the card's edits show it.
FormRequest cardForm(std::string title) {
    FormRequest form;
    form.title = std::move(title);
    form.okCaption = "Занести";
    form.cancelCaption = "Отмена";
    form.labelWidth = 140;
    form.inputWidth = 300;
    return form;
}

template <class T>
const T* answerAt(const FormResult& result, size_t i) {
    // Null when there is no result, when fewer than i+1 answers came back, or when another
    // alternative sits at i; callers check every answer this way.
    if (!result || result->size() <= i) {
        return nullptr;
    }
    return std::get_if<T>(&(*result)[i]);
}

// Each record of a table keyed by ID_COMP that belongs to the computer, in record order; the
// pointer ends at eof.
void forRowsOf(dbf::Table& table, const std::string& id,
               const std::function<void(dbf::Table&)>& body) {
    for (const uint32_t r : table.recordsHolding("ID_COMP", id)) {
        // Positioning the table first lets body read that record's fields.
        table.go(r);
        body(table);
    }
    // The pointer ends past the last record even when no record matched.
    table.go(table.recCount() + 1);
}

void loadStored(Context& ctx, Card& card) {
    dbf::Table& comp = ctx.db.table("COMP");
    // The record number lets COMP be put back on it at the end and found again when the card is
    // saved.
    card.record = comp.recno();
    card.IDCOMP = comp.getString("ID_");
    card.comment = comp.getTrimmed("COMNT_");
    // A table without COMP_NAME gives an empty stored name, while a missing card-row field below
    // reads as a single space.
    card.storedName = comp.fieldIndex("COMP_NAME") >= 0 ? comp.getTrimmed("COMP_NAME") : "";
    const auto fieldText = [&](const std::string& field) {
        return comp.fieldIndex(field) >= 0 ? comp.getTrimmed(field) : std::string(" ");
    };
    for (CardRow& row : card.ACOMPDATA) {
        row.value = fieldText(row.field);
    }
    // Coded fields keep the stored code in row.code and show the list's name for that code in
    // row.value.
    const auto withCode = [&](CardRow& row, const RefList& list) {
        row.code = fieldText(row.field);
        row.value = reflists::NAMESPR(list, row.code);
    };
    for (CardRow& row : card.ACOMPOS) {
        // In the OS section only OS_LIC is coded; in the accounting section CABIN_ and OTV_L are.
        if (fieldKey(row.field) == "OS_LIC") {
            withCode(row, ctx.ASPISLIC);
        } else {
            row.value = fieldText(row.field);
        }
    }
    for (CardRow& row : card.ACOMPUCH) {
        const std::string f = fieldKey(row.field);
        if (f == "CABIN_") {
            withCode(row, ctx.ASPISCAB);
        } else if (f == "OTV_L") {
            withCode(row, ctx.ASPISOTL);
        } else {
            row.value = fieldText(row.field);
        }
    }

    // Programs and devices belong to the computer whose ID_ equals their ID_COMP; each table is
    // skipped when it is not open.
    const std::string id = card.IDCOMP;
    if (ctx.db.isOpen("SOFT")) {
        forRowsOf(ctx.db.table("SOFT"), id, [&](dbf::Table& s) {
            card.ASOFT.push_back({s.getTrimmed("NAME_"), s.getTrimmed("PUBLISH_"),
                                  text::rtrim(s.getString("ID_LIC")), s.getDate("DATE_").toText(),
                                  s.getTrimmed("PATH_"), s.getTrimmed("COMNT_")});
        });
    }
    if (ctx.db.isOpen("DOPO")) {
        forRowsOf(ctx.db.table("DOPO"), id, [&](dbf::Table& d) {
            card.ADOPO.push_back({text::rtrim(d.getString("ID_T")),
                                  text::rtrim(d.getString("ID_M")), d.getDate("DATE_"),
                                  d.getTrimmed("INV_N"), d.getTrimmed("COMNT_")});
        });
    }
    // COMP goes back to the record noted at the start.
    comp.go(card.record);
}

bool hasComputer(Context& ctx) {
    if (!ctx.db.isOpen("COMP")) {
        return false;
    }
    dbf::Table& comp = ctx.db.table("COMP");
    // An empty table, or a filter that leaves nothing, fails on eof or bof; a blank trimmed ID_
    // also fails.
    return !comp.eof() && !comp.bof() && comp.recno() >= 1 && comp.recno() <= comp.recCount() &&
           !comp.deleted() && !text::trim(comp.getString("ID_")).empty();
}

}  // namespace

std::string fieldKey(std::string_view field) {
    std::string key = text::trim(field);
    // Only ASCII a–z are raised and other bytes, Cyrillic included, pass unchanged, so "  os_lic "
    // becomes "OS_LIC".
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return key;
}

std::vector<CardRow>& sectionRows(CardState& card, Section section) {
    // Any section other than Data and OS, Uch included, gives the accounting rows.
    switch (section) {
        case Section::Data:
            return card.ACOMPDATA;
        case Section::OS:
            return card.ACOMPOS;
        default:
            return card.ACOMPUCH;
    }
}

std::optional<Card> prepareCard(Context& ctx, CardMode mode) {
    // Only a Stored card needs COMP on a showable record; the other modes start from an empty
    // card.
    if (mode == CardMode::Stored && !hasComputer(ctx)) {
        return std::nullopt;
    }
    Card card;
    card.mode = mode;

    // Building the lists moves their tables only; COMP keeps its record.
    ctx.ASPISLIC = reflists::SPISTOARRAY(ctx, "SLIC");
    ctx.ASPISCAB = reflists::SPISTOARRAY(ctx, "SCAB");
    ctx.ASPISOTL = reflists::SPISTOARRAY(ctx, "SOTL");
    ctx.ASPISOBT = reflists::SPISTOARRAY(ctx, "DOPT");
    ctx.ASPISOBM = reflists::SPISTOARRAY(ctx, "DOPM");

    if (ctx.db.isOpen("COMPSTRU")) {
        shell::INITARRAYCOMP(ctx, card);
    }
    if (mode == CardMode::Stored) {
        loadStored(ctx, card);
    }
    return card;
}

void afterReading(Card& card) {
    card.LSAVECOMP = true;
    card.LSAVESOFT = true;
    card.comment.clear();
}

SoftGridRow softGridRow(const Context& ctx, const SoftRow& row) {
    // An installDate that does not parse shows as an empty date.
    const auto date = dbf::Date::fromText(row.installDate);
    // No licence code (a program the executable scan found): no licence name either.
    return {
        row.name,
        row.publisher,
        row.licence.empty() ? std::string() : reflists::nameOrFallback(ctx.ASPISLIC, row.licence),
        date ? *date : dbf::Date{},
        row.folder,
        row.licence,
        row.comment};
}

void fillGrids(Context& ctx, Card& card) {
    // The grid is rebuilt from scratch, so a second call does not duplicate devices.
    card.dop.clear();
    for (const DopRow& d : card.ADOPO) {
        card.dop.push_back({reflists::nameOrFallback(ctx.ASPISOBT, d.typeCode),
                            reflists::nameOrFallback(ctx.ASPISOBM, d.modelCode), d.date, d.inv,
                            d.comment, d.typeCode, d.modelCode});
    }
}

std::string shownValue(Section section, const CardRow& row) {
    // Only hardware values are trimmed for display; OS and accounting values are shown as stored.
    return section == Section::Data ? text::trim(row.value) : row.value;
}

bool EDITDATA(Context& ctx, Card& card, Section section, std::optional<size_t> selected) {
    std::vector<CardRow>& rows = sectionRows(card, section);
    if (!selected || *selected >= rows.size()) {
        return false;
    }
    CardRow& row = rows[*selected];

    FormRequest form = cardForm("Редактирование данных");
    const RefList* list = listOfField(ctx, row.field);
    CodeChoice offered;
    // The date check comes first, so a date field is never offered as a list; a list field opens
    // on its stored code, and anything else opens as free text.
    if (isDateField(row.field)) {
        form.fields.push_back({row.caption, dateOrToday(ctx, row.value)});
    } else if (list != nullptr) {
        offered = choiceFor(*list, row.code);
        form.fields.push_back({row.caption, offered.choice});
    } else {
        form.fields.push_back({row.caption, row.value});
    }
    const FormResult result = ctx.dialogs->inputForm(form);
    // No result, or an empty one, leaves the row and LSAVECOMP as they were.
    if (!result || result->empty()) {
        return false;
    }

    const std::string f = fieldKey(row.field);
    // A list field outside its own section still takes the picked name, but its code changes only
    // where codes are stored: OS_LIC in OS, CABIN_ and OTV_L in accounting.
    const bool storesCode = (section == Section::OS && f == "OS_LIC") ||
                            (section == Section::Uch && (f == "CABIN_" || f == "OTV_L"));
    if (const auto* d = answerAt<dbf::Date>(result, 0)) {
        row.value = d->toText();
    } else if (const auto* c = answerAt<FormChoice>(result, 0)) {
        // A choice on a field without a list, or a position outside the offered entries, gives no
        // entry and leaves the row unchanged.
        const auto entry = list != nullptr ? picked(*list, offered, *c, row.code) : std::nullopt;
        if (!entry) {
            return false;
        }
        row.value = entry->name;
        if (storesCode) {
            row.code = entry->code;
        }
    } else if (const auto* s = answerAt<std::string>(result, 0)) {
        row.value = *s;
    } else {
        return false;
    }
    // Set on any accepted answer, even one equal to the old value.
    card.LSAVECOMP = true;
    return true;
}

bool SOFTEDIT(Context& ctx, Card& card, bool edit, std::optional<size_t> selected) {
    // Adding needs no selection; editing needs one inside ASOFT.
    if (edit && (!selected || *selected >= card.ASOFT.size())) {
        return false;
    }
    // An added program starts from a blank grid row, so its name, publisher, folder and licence
    // code are empty, and the date opens on today.
    const SoftGridRow old = edit ? softGridRow(ctx, card.ASOFT[*selected]) : SoftGridRow{};
    const CodeChoice offered = choiceFor(ctx.ASPISLIC, edit ? old.licenceCode : "");

    FormRequest form = cardForm("Установленное программное обеспечение");
    form.fields = {
        {"Наименование ПО", old.name},
        {"Издатель", old.publisher},
        {"Лицензия на ПО", offered.choice},
        {"Дата установки", edit && !old.date.empty() ? old.date : ctx.clock->now().date},
        {"Место установки", old.folder},
    };
    const FormResult result = ctx.dialogs->inputForm(form);
    const auto* name = answerAt<std::string>(result, 0);
    const auto* publisher = answerAt<std::string>(result, 1);
    const auto* licence = answerAt<FormChoice>(result, 2);
    const auto* date = answerAt<dbf::Date>(result, 3);
    const auto* folder = answerAt<std::string>(result, 4);
    // All five answers must be present with their expected types; otherwise ASOFT and LSAVESOFT
    // stay untouched.
    if (!name || !publisher || !licence || !date || !folder) {
        return false;
    }
    // The grid shows the licence by the name of its code (see softGridRow).
    const auto entry = picked(ctx.ASPISLIC, offered, *licence, old.licenceCode);
    // Only the licence code is stored, and it is empty when no entry was picked; an edit keeps the
    // comment, and an added program has none.
    SoftRow row{*name,          *publisher, entry ? entry->code : std::string(),
                date->toText(), *folder,    edit ? old.comment : std::string()};
    if (edit) {
        card.ASOFT[*selected] = std::move(row);
    } else {
        card.ASOFT.push_back(std::move(row));
    }
    card.LSAVESOFT = true;
    return true;
}

bool DELSOFT(Context& ctx, Card& card, std::optional<size_t> selected) {
    if (!selected || *selected >= card.ASOFT.size()) {
        return false;
    }
    // The question names the trimmed program; a refusal changes nothing.
    if (!ctx.dialogs->okCancel(ctx.CNAMEAPP,
                               "Удалить ПО\n" + text::trim(card.ASOFT[*selected].name))) {
        return false;
    }
    card.ASOFT.erase(card.ASOFT.begin() + static_cast<std::ptrdiff_t>(*selected));
    card.LSAVESOFT = true;
    return true;
}

}  // namespace kvq::card
