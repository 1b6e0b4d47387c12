/*
 * Builds the computer label sheet. labelTags lists the tag names from COMPSTRU plus two fixed
 * tags. LABELCOMP passes them, together with a fill callback, to makeLabelSheet, which loads and
 * cleans the template, checks the marks, calls the callback, then writes and opens the document.
 * fillLabels walks COMP and fills each tag's first unfilled occurrence once per marked computer.
 * valueFor turns reference codes into names.
 */
#include "register/Labels.h"

#include <system_error>

#include "documents/OpenForUser.h"
#include "documents/RtfTags.h"
#include "documents/RtfTemplate.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerList.h"

namespace kvq::reg {

namespace {

// The three reference fields give the name from their reference list instead of the stored code;
// any other tag gives the trimmed COMP field, or an empty value when COMP has no such field.
std::string valueFor(Context& ctx, dbf::Table& comp, const std::string& tag) {
    if (tag == "OS_LIC") {
        return reflists::NAMESPR(ctx.ASPISLIC, comp.getString("OS_LIC"));
    }
    if (tag == "CABIN_") {
        return reflists::NAMESPR(ctx.ASPISCAB, comp.getString("CABIN_"));
    }
    if (tag == "OTV_L") {
        return reflists::NAMESPR(ctx.ASPISOTL, comp.getString("OTV_L"));
    }
    return comp.fieldIndex(tag) >= 0 ? comp.getTrimmed(tag) : std::string();
}

}  // namespace

std::vector<std::string> labelTags(Context& ctx) {
    std::vector<std::string> tags;
    ctx.db.table("COMPSTRU").scan([&](dbf::Table& t) {
        tags.push_back(text::trim(t.getString("FIELD_")));
    });
    tags.push_back("TODAY");
    tags.push_back("IDCOMP");
    return tags;
}

std::string fillLabels(Context& ctx, const std::string& cleaned,
                       const std::vector<std::string>& tags) {
    dbf::Table& comp = ctx.db.table("COMP");
    // The walk below ends at eof, so the guard is what puts COMP back on its former record.
    const dbf::RecordPointerGuard keep(comp);
    const std::string today = ctx.clock->now().date.toText();
    documents::TagFiller sheet(cleaned);
    for (comp.goTop(); !comp.eof(); comp.skip()) {
        // Only M_ exactly 1 counts as marked; 0 or any other value skips the computer.
        if (comp.getNumber("M_") != 1) {
            continue;
        }
        for (const std::string& tag : tags) {
            // A dictionary record with a blank FIELD_ yields an empty tag, which is skipped
            // instead of filled.
            if (tag.empty()) {
                continue;
            }
            std::string value;
            if (tag == "IDCOMP") {
                value = comp.getString("ID_");
            } else if (tag == "TODAY") {
                value = today;
            } else {
                value = valueFor(ctx, comp, tag);
            }
            sheet.fillFirst(tag, documents::rtfEscape(value));
        }
    }
    return std::move(sheet).finish(tags);
}

bool makeLabelSheet(Context& ctx, dbf::Table& table, const LabelSheet& sheet) {
    // anyMarked gets the saved record number as the record to stand on when nothing is marked, and
    // the guard restores the table on every return.
    const dbf::RecordPointerGuard keep(table);
    const documents::RtfTemplate templ =
        documents::loadRtfTemplate(ctx.PATHBLANK, sheet.templateName);
    if (templ.status == documents::TemplateStatus::Missing) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Отсутствует бланк наклеек");
        return false;
    }
    if (templ.status == documents::TemplateStatus::Unreadable) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось прочитать бланк наклеек");
        return false;
    }
    // An empty cleaned template ends the sheet here without a box of its own.
    const std::string cleaned = documents::CLEARTAGRTF(templ.bytes, sheet.tags, *ctx.dialogs);
    if (cleaned.empty()) {
        return false;
    }
    // Marks are checked only after the template is known to be usable, so a missing template is
    // reported before an empty mark set.
    if (!sheet.anyMarked(table, keep.saved())) {
        ctx.dialogs->stop(ctx.CNAMEAPP, sheet.noMarks);
        return false;
    }
    const std::string filled = sheet.fill(cleaned);

    const std::filesystem::path out = ctx.PATHRPT / sheet.output;
    if (std::error_code cause; !documents::writeRtfDocument(out, filled, &cause)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, files::notWrittenText(out, cause, "наклейки не записаны"));
        return false;
    }
    documents::openForUser(ctx, out, documents::Opened::Document, 5);
    return true;
}

// tags is built once and captured by reference; the fill callback only runs inside makeLabelSheet,
// while tags is still alive.
bool LABELCOMP(Context& ctx) {
    const std::vector<std::string> tags = labelTags(ctx);
    return makeLabelSheet(
        ctx, ctx.db.select("COMP"),
        {"lblcomp.rtf", tags, "Нет отмеченных компьютеров", "LblComp.rtf", IFMETKACOMP,
         [&](const std::string& cleaned) { return fillLabels(ctx, cleaned, tags); }});
}

}  // namespace kvq::reg
