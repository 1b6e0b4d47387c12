/*
 * Saves a closing cabinet plan. SAVEPLANCAB asks its questions and gathers the records to write as
 * targets, and writeAll writes them under one undo journal. Gathering moves the record pointers
 * through go and locate, so write first goes back to each recorded record number.
 */
#include "plans/PlanSave.h"

#include <algorithm>
#include <optional>

#include "platform/dbf/UndoJournal.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"

namespace kvq::plans {

namespace {

// A record to write, found before the journal that undoes the writes is made.
struct Target {
    dbf::Table* table;
    uint32_t recno;
    const PlanEntry* entry;  // none: the cabinet's size
};

std::optional<Target> sizeTarget(Context& ctx, const Cabinet& cabinet) {
    dbf::Table& scab = ctx.db.table(kCabinets);
    scab.go(cabinet.recno);
    // A record number that leaves SCAB at end of file gives no size target.
    if (scab.eof()) {
        return std::nullopt;
    }
    return Target{&scab, scab.recno(), nullptr};
}

std::optional<Target> placementTarget(Context& ctx, const PlanEntry& e) {
    const bool device = e.kind() == ObjectKind::Device;
    dbf::Table& t = ctx.db.table(device ? kDevices : kComputers);
    const std::string_view idField = device ? "ID_DEV" : "ID_";
    // locate leaves the table on the found record, and that record's number is kept; an identifier
    // that is not found adds no target.
    if (!t.locate(
            [&](const dbf::Table& r) { return text::equalTrimmed(r.getString(idField), e.id); })) {
        return std::nullopt;
    }
    return Target{&t, t.recno(), &e};
}

void write(const Target& target, Size outer) {
    dbf::Table& t = *target.table;
    t.go(target.recno);
    // A null entry marks the size target, which writes only the two size fields.
    if (target.entry == nullptr) {
        t.set("SIZE_W", double(outer.width));
        t.set("SIZE_H", double(outer.height));
        return;
    }
    const PlanEntry& e = *target.entry;
    t.set(field::pict, e.pict);
    t.set(field::row, double(e.row));
    t.set(field::col, double(e.col));
    t.set(field::side, double(e.side));
    t.set(field::rotation, double(e.rotation));
    t.set(field::leftRight, double(e.leftRight));
    t.set(field::topBottom, double(e.topBottom));
}

// The records written together: a run that ends part way is undone by the next start.
bool writeAll(Context& ctx, const std::vector<Target>& targets, Size outer) {
    if (targets.empty()) {
        // When nothing was accepted there is nothing to write, and that counts as success.
        return true;
    }
    dbf::UndoJournal journal;
    for (const Target& t : targets) {
        // Every table and record is noted before any write, so the journal covers each record a
        // write can touch.
        journal.noteTable(*t.table, 0);
        journal.noteOverwrite(*t.table, t.recno);
    }
    return shell::changeUnderJournal(ctx, journal, "план кабинета не сохранен", [&] {
        for (const Target& t : targets) {
            write(t, outer);
        }
    });
}

}  // namespace

bool SAVEPLANCAB(Context& ctx, const Cabinet& cabinet, Size outer,
                 const std::vector<PlanEntry>& entries) {
    std::vector<Target> targets;
    // The && asks the size question only when the window size differs from the stored one.
    const bool resized = outer != cabinet.size && ctx.dialogs->yesNo(ctx.CNAMEAPP, kAskSize);
    const bool anyChanged =
        std::any_of(entries.begin(), entries.end(), [](const PlanEntry& e) { return e.changed; });
    const bool placed = anyChanged && ctx.dialogs->yesNo(ctx.CNAMEAPP, kAskPlacement);
    if (resized || placed) {
        // The size target goes first, and accepting placement alone still stores the current size.
        if (auto t = sizeTarget(ctx, cabinet)) {
            targets.push_back(*t);
        }
    }
    if (placed) {
        for (const PlanEntry& e : entries) {
            // Entries without an identifier cannot be located and are passed over.
            if (e.changed && !e.id.empty()) {
                if (auto t = placementTarget(ctx, e)) {
                    targets.push_back(*t);
                }
            }
        }
    }
    return writeAll(ctx, targets, outer);
}

}  // namespace kvq::plans
