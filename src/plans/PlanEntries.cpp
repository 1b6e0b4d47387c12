/*
 * Reads one cabinet's computers and devices from COMP and DOPO into plan entries, names device
 * models through DOPM and DOPT, and changes an entry's placement in memory when a picture is
 * placed or removed. readPlacement serves both tables, which share the seven placement fields. The
 * changed flag set by place and removeFromPlan is what SAVEPLANCAB looks at.
 */
#include "plans/PlanEntries.h"

#include <cmath>

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"

namespace kvq::plans {

namespace {

int whole(double v) {
    if (!std::isfinite(v) || std::abs(v) > 1e6) {
        return 0;
    }
    return static_cast<int>(std::lround(v));
}

// Items 2..8 from the current record of COMP or DOPO.
void readPlacement(const dbf::Table& t, PlanEntry& e) {
    const std::string pict = t.getTrimmed(field::pict);
    // A known pictogram is stored back in its plain spelling, so " PICT5 " becomes "PICT5"; an
    // unknown name leaves pict empty, so the entry is unplaced and its side and rotation are kept
    // unnormalised.
    if (const auto n = pictogramNumber(pict)) {
        e.pict = pictogramName(*n);
        e.side = normalisedSide(t.getNumber(field::side));
        e.rotation = normalisedRotation(t.getNumber(field::rotation));
    } else {
        e.side = whole(t.getNumber(field::side));
        e.rotation = whole(t.getNumber(field::rotation));
    }
    e.row = whole(t.getNumber(field::row));
    e.col = whole(t.getNumber(field::col));
    // Any non-zero flag, such as -1 or 0.5, reads as 1.
    e.leftRight = t.getNumber(field::leftRight) != 0 ? 1 : 0;
    e.topBottom = t.getNumber(field::topBottom) != 0 ? 1 : 0;
}

}  // namespace

Cabinet currentCabinet(Context& ctx) {
    dbf::Table& scab = ctx.db.table(kCabinets);
    Cabinet c;
    c.recno = scab.recno();
    c.code = scab.getTrimmed("ID_");
    c.name = scab.getTrimmed("NAME_");
    c.size = {whole(scab.getNumber("SIZE_W")), whole(scab.getNumber("SIZE_H"))};
    return c;
}

std::vector<PlanEntry> loadPlanEntries(Context& ctx, std::string_view cabinetCode) {
    std::vector<PlanEntry> entries;
    // Both scans match CABIN_ against the code with blanks trimmed.
    auto inCabinet = [&](const dbf::Table& t) {
        return text::equalTrimmed(t.getString("CABIN_"), cabinetCode);
    };
    {
        dbf::Table& comp = ctx.db.table(kComputers);
        // The guard restores COMP's record pointer when the block ends.
        dbf::RecordPointerGuard keep(comp);
        comp.scan(
            [&](dbf::Table& t) {
                PlanEntry e;
                e.id = t.getTrimmed("ID_");
                readPlacement(t, e);
                e.name = t.getTrimmed("S_BLOK");
                e.inv = t.getTrimmed("INV_N");
                e.person = reflists::NAMESPR(ctx.ASPISOTL, t.getString("OTV_L"));
                // A computer's date is shown as stored; a device's date goes through the text form
                // of its date value.
                e.date = t.getString("D_VVOD");
                e.comment = t.getTrimmed("COMNT_");
                entries.push_back(std::move(e));
            },
            inCabinet);
    }
    {
        dbf::Table& dopo = ctx.db.table(kDevices);
        dbf::RecordPointerGuard keep(dopo);
        dopo.scan(
            [&](dbf::Table& t) {
                PlanEntry e;
                e.id = t.getTrimmed("ID_DEV");
                readPlacement(t, e);
                e.name = reflists::NAMESPR(ctx.ASPISOBM, t.getString("ID_M"));
                e.inv = t.getTrimmed("INV_N");
                e.person = reflists::NAMESPR(ctx.ASPISOTL, t.getString("OTV_L"));
                e.date = t.getDate("DATE_").toText();
                e.comment = t.getTrimmed("COMNT_");
                entries.push_back(std::move(e));
            },
            inCabinet);
    }
    return entries;
}

std::string NAMEDEVICE(Context& ctx, std::string_view modelCode) {
    // A blank code returns at once, without searching DOPM.
    if (text::trim(modelCode).empty()) {
        return {};
    }
    dbf::Table& models = ctx.db.table("DOPM");
    dbf::RecordPointerGuard keepModels(models);
    // An unknown model code gives an empty result, with no type lookup.
    if (!models.locate([&](const dbf::Table& t) {
            return text::equalTrimmed(t.getString("ID_"), modelCode);
        })) {
        return {};
    }
    const std::string model = models.getTrimmed("NAME_");
    const std::string type = models.getString("ID_T");
    dbf::Table& types = ctx.db.table("DOPT");
    dbf::RecordPointerGuard keepTypes(types);
    std::string typeName;
    if (types.locate(
            [&](const dbf::Table& t) { return text::equalTrimmed(t.getString("ID_"), type); })) {
        typeName = types.getTrimmed("NAME_");
    }
    // An unknown type leaves typeName empty, so the result starts with a blank before the model
    // name.
    return typeName + " " + model;
}

// n is only read here, so advancing the counter with nextPlacement is up to the caller; any
// earlier turn, flips and side are reset to those of a new picture.
void place(PlanEntry& e, int pictogram, int n, Size outer) {
    const Position p = defaultPosition(n, outer.width, outer.height);
    e.pict = pictogramName(pictogram);
    e.row = p.row;
    e.col = p.col;
    e.side = kNewSide;
    e.rotation = 0;
    e.leftRight = 0;
    e.topBottom = 0;
    e.changed = true;
}

void removeFromPlan(PlanEntry& e) {
    e.pict.clear();
    e.row = e.col = e.side = e.rotation = e.leftRight = e.topBottom = 0;
    // changed is set so that the cleared fields are written when the plan is saved.
    e.changed = true;
}

}  // namespace kvq::plans
