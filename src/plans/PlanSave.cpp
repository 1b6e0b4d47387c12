#include "plans/PlanSave.h"

#include <algorithm>

#include "platform/text/TextUtil.h"

namespace kvq::plans {

namespace {

void writeSize(Context& ctx, const Cabinet& cabinet, Size outer) {
    dbf::Table& scab = ctx.db.table(kCabinets);
    scab.go(cabinet.recno);
    if (scab.eof()) {
        return;
    }
    scab.set("SIZE_W", double(outer.width));
    scab.set("SIZE_H", double(outer.height));
}

void writePlacement(Context& ctx, const PlanEntry& e) {
    const bool device = e.kind() == ObjectKind::Device;
    dbf::Table& t = ctx.db.table(device ? kDevices : kComputers);
    const std::string_view idField = device ? "ID_DEV" : "ID_";
    if (!t.locate(
            [&](const dbf::Table& r) { return text::equalTrimmed(r.getString(idField), e.id); })) {
        return;
    }
    t.set(field::pict, e.pict);
    t.set(field::row, double(e.row));
    t.set(field::col, double(e.col));
    t.set(field::side, double(e.side));
    t.set(field::rotation, double(e.rotation));
    t.set(field::leftRight, double(e.leftRight));
    t.set(field::topBottom, double(e.topBottom));
}

}  // namespace

void SAVEPLANCAB(Context& ctx, const Cabinet& cabinet, Size outer,
                 const std::vector<PlanEntry>& entries) {
    if (outer != cabinet.size && ctx.dialogs->yesNo(ctx.CNAMEAPP, kAskSize)) {
        writeSize(ctx, cabinet, outer);
    }
    const bool anyChanged =
        std::any_of(entries.begin(), entries.end(), [](const PlanEntry& e) { return e.changed; });
    if (!anyChanged || !ctx.dialogs->yesNo(ctx.CNAMEAPP, kAskPlacement)) {
        return;
    }
    writeSize(ctx, cabinet, outer);
    for (const PlanEntry& e : entries) {
        if (e.changed && !e.id.empty()) {
            writePlacement(ctx, e);
        }
    }
}

}  // namespace kvq::plans
