/*
 * Shared steps of the add, edit and delete of the reference list windows. beginEdit starts an
 * operation: a check of the current record for an edit, or a new code through takeCode for an add.
 * askTexts collects the texts, and writeEntry stores them under the journal. On an add writeEntry
 * sets ID_ itself and leaves the other fields to the caller's fill.
 */
#include "reflists/EditSupport.h"

#include "reflists/Messages.h"
#include "reflists/RefCodes.h"
#include "reflists/RefList.h"
#include "shell/SaveJournal.h"

namespace kvq::reflists {

bool changeableRecord(const dbf::Table& t) {
    // A record number of 0, or one past recCount, counts as no record at all.
    if (t.eof() || t.recno() == 0 || t.recno() > t.recCount() || t.deleted()) {
        return false;
    }
    return !(hasReservedEntry(t.alias()) && t.recno() <= 1);
}

std::optional<std::vector<std::string>> askTexts(Context& ctx, std::string_view title,
                                                 const std::vector<std::string>& labels,
                                                 const std::vector<std::string>& initial,
                                                 int inputWidth) {
    FormRequest request;
    request.title = std::string(title);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Labels without an initial text start with an empty one.
        request.fields.push_back({labels[i], i < initial.size() ? initial[i] : std::string()});
    }
    if (inputWidth > 0) {
        request.inputWidth = inputWidth;
    }
    request.okCaption = std::string(msg::kSave);
    request.cancelCaption = std::string(msg::kCancel);
    FormResult result = ctx.dialogs->inputForm(request);
    // A cancel, or a result with a different number of values than labels, gives nothing. Values
    // that are not text come back as empty texts.
    if (!result || result->size() != labels.size()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const FormValue& v : *result) {
        const auto* s = std::get_if<std::string>(&v);
        texts.push_back(s != nullptr ? *s : std::string());
    }
    return texts;
}

void leaveDeletedRecord(dbf::Table& t) {
    t.skip(1);
    // Skipping past the last record lands at the end, so the pointer is put back on the last
    // record.
    if (t.eof()) {
        t.goBottom();
    }
}

std::optional<std::string> takeCode(Context& ctx, std::string_view alias) {
    std::optional<std::string> code = nextRefCode(ctx, alias);
    if (!code) {
        ctx.dialogs->stop(ctx.CNAMEAPP, std::string(msg::kNoCodeLeft));
    }
    return code;
}

std::optional<std::string> beginEdit(Context& ctx, std::string_view alias, EditMode mode) {
    if (mode == EditMode::Edit) {
        return changeableRecord(ctx.db.table(alias)) ? std::optional<std::string>(std::string())
                                                     : std::nullopt;
    }
    return takeCode(ctx, alias);
}

bool writeEntry(Context& ctx, dbf::Table& t, EditMode mode, const std::string& code,
                const std::function<void()>& fill) {
    const bool add = mode == EditMode::Add;
    return shell::changeRecordUnderJournal(
        ctx, t, add, add ? "запись не добавлена" : "запись не сохранена", [&] {
            if (add) {
                t.set("ID_", code);
            }
            fill();
        });
}

}  // namespace kvq::reflists
