/*
 * Fills a device label template with the marked devices of DOPO. Each marked record takes the next
 * free occurrence of every tag in kFillOrder through one TagFiller, and finish removes the unused
 * tags in kRemoveOrder. LABELDEVICE passes the template names, the tag list, the empty-selection
 * message, the mark test and this filler to the shared label-sheet routine.
 */
#include "equipment/DeviceLabels.h"

#include "documents/RtfTags.h"
#include "documents/RtfTemplate.h"
#include "equipment/DeviceList.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/Labels.h"

namespace kvq::equipment {

namespace {

// The order in which one device fills its block.
const std::vector<std::string> kFillOrder = {"TYPEDO", "NAMEDO", "INVDO",  "IDDO",
                                             "CABIN_", "OTV_L",  "DATEDO", "TODAY"};
// The order in which the tags left over are removed.
const std::vector<std::string> kRemoveOrder = {"TYPEDO", "NAMEDO", "INVDO",  "DATEDO",
                                               "TODAY",  "IDDO",   "CABIN_", "OTV_L"};

// Maps a tag to its text for the current record. Codes are turned into names through the reference
// lists, and any tag not matched above, here TODAY, gets today's date.
std::string valueOf(const Context& ctx, const dbf::Table& dopo, const std::string& tag,
                    const std::string& today) {
    if (tag == "TYPEDO") {
        return reflists::NAMESPR(ctx.ASPISOBT, dopo.getString("ID_T"));
    }
    if (tag == "NAMEDO") {
        return reflists::NAMESPR(ctx.ASPISOBM, dopo.getString("ID_M"));
    }
    if (tag == "INVDO") {
        return text::rtrim(dopo.getString("INV_N"));
    }
    if (tag == "IDDO") {
        return text::rtrim(dopo.getString("ID_DEV"));
    }
    if (tag == "CABIN_") {
        return reflists::NAMESPR(ctx.ASPISCAB, dopo.getString("CABIN_"));
    }
    if (tag == "OTV_L") {
        return reflists::NAMESPR(ctx.ASPISOTL, dopo.getString("OTV_L"));
    }
    if (tag == "DATEDO") {
        return dopo.getDate("DATE_").toText();
    }
    return today;
}

}  // namespace

const std::vector<std::string>& deviceLabelTags() {
    static const std::vector<std::string> tags = {"CABIN_", "OTV_L",  "IDDO",  "TYPEDO",
                                                  "NAMEDO", "DATEDO", "INVDO", "TODAY"};
    return tags;
}

std::string fillDeviceLabels(Context& ctx, std::string cleaned) {
    dbf::Table& dopo = ctx.db.table(kDevices);
    // The guard leaves DOPO's record pointer where it was before the labels were filled.
    const dbf::RecordPointerGuard keep(dopo);
    // Today's date is read once, so every label shows the same date.
    const std::string today = ctx.clock->now().date.toText();
    documents::TagFiller filler(std::move(cleaned));
    for (dopo.goTop(); !dopo.eof(); dopo.skip()) {
        // Only records with mark 1 fill a block. When the template has fewer blocks than there are
        // marked devices, the extra devices fill nothing, because fillFirst then finds no free
        // tag.
        if (dopo.getNumber("M_") != 1) {
            continue;
        }
        for (const std::string& tag : kFillOrder) {
            // Each value is escaped before it is inserted. TagFiller never searches an inserted
            // value, so a name that contains a tag name stays as it is.
            filler.fillFirst(tag, documents::rtfEscape(valueOf(ctx, dopo, tag, today)));
        }
    }
    return std::move(filler).finish(kRemoveOrder);
}

bool LABELDEVICE(Context& ctx) {
    // The existence check spells the name "LblDev.rtf"; the output is "lbldev.rtf".
    return reg::makeLabelSheet(
        ctx, ctx.db.select(kDevices),
        {"LblDev.rtf", deviceLabelTags(), "Нет отмеченных позиций", "lbldev.rtf", IFMETKADEV,
         [&](const std::string& cleaned) { return fillDeviceLabels(ctx, cleaned); }});
}

}  // namespace kvq::equipment
