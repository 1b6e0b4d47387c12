/*
 * Extends the equipment workstation with cabinet plan data: addPlanData puts sizes, computers,
 * devices and their stored placements into the SCAB, COMP and DOPO tables, and keeps the record
 * numbers for the tests. Every helper first moves the named table to a record and then reads or
 * writes there, so each call changes that table's current record. Placement mirrors the six
 * placement fields plus the picture name, so a written and a read-back placement can be compared
 * whole. expectGolden compares generated text with a stored file or rewrites that file.
 */
#pragma once
// A workstation with two cabinets, computers and devices in them, for the cabinet plans.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SourcePaths.h"
#include "equipment/EquipmentFixture.h"
#include "plans/PlanEntries.h"
#include "shared/Files.h"

namespace kvq::test {

// Field order follows the table fields PICT_ROW, PICT_COL, PICT_HW, PICT_ROT, PICT_HO and PICT_VE,
// so {"PICT2", 40, 50, 64, 90, 1, 0} is row 40, column 50, side 64, rotation 90, PICT_HO 1 and
// PICT_VE 0.
struct Placement {
    std::string pict;
    double row = 0, col = 0, side = 0, rot = 0, ho = 0, ve = 0;
};

class PlanWorkstation : public EquipmentWorkstation {
  public:
    // SCAB: 1 reserved, 2 "Склад" (0001), 3 "Бухгалтерия" (0002). Computers A (not placed) and B
    // (placed) and device C (placed) in 0002; computer D and device E in 0001.
    void addPlanData() {
        // The reference lists come first; the field and placement calls after it use the record
        // numbers the add calls return.
        addReferenceLists();
        setCabinetSize(3, 650, 320);
        computerA = addComputer({"c4000000001", "INV-A", "ws-a", "0002", "0001", 0, "первый"});
        setField("COMP", computerA, "S_BLOK", "Блок <A>");
        setField("COMP", computerA, "D_VVOD", "01.02.2020");
        computerB =
            addComputer({"c4000000002", "INV-B", "ws-b", "0002", "0002", 0, "второй & \"Б\""});
        setField("COMP", computerB, "S_BLOK", "Блок B");
        setField("COMP", computerB, "D_VVOD", "03.04.2021");
        setPlacement("COMP", computerB, {"PICT2", 40, 50, 64, 90, 1, 0});
        computerD = addComputer({"c4000000004", "INV-D", "ws-d", "0001", "0001", 0, ""});
        deviceC = addDevice({"d4000000003", "0001", "0003", "INV-C", "0002", "0001", "",
                             dbf::Date{2022, 5, 6}, 0, "принтер"});
        setPlacement("DOPO", deviceC, {"PICT4", 120, 200, 56, 0, 0, 1});
        deviceE = addDevice({"d4000000005", "0002", "0002", "INV-E", "0001", "0002", "",
                             dbf::Date{2022, 7, 8}, 0, ""});
    }

    void setCabinetSize(uint32_t recno, double w, double h) {
        auto& t = ctx.db.table("SCAB");
        t.go(recno);
        t.set("SIZE_W", w);
        t.set("SIZE_H", h);
    }

    void setField(const char* alias, uint32_t recno, const char* name, const dbf::Value& v) {
        auto& t = ctx.db.table(alias);
        t.go(recno);
        t.set(name, v);
    }

    void setPlacement(const char* alias, uint32_t recno, const Placement& p) {
        auto& t = ctx.db.table(alias);
        t.go(recno);
        t.set("PICT_", p.pict);
        t.set("PICT_ROW", p.row);
        t.set("PICT_COL", p.col);
        t.set("PICT_HW", p.side);
        t.set("PICT_ROT", p.rot);
        t.set("PICT_HO", p.ho);
        t.set("PICT_VE", p.ve);
    }

    Placement placementOf(const char* alias, uint32_t recno) {
        auto& t = ctx.db.table(alias);
        t.go(recno);
        // The picture name is trimmed, so the padding of the stored field does not affect
        // comparison with a Placement.
        return {t.getTrimmed("PICT_"),  t.getNumber("PICT_ROW"), t.getNumber("PICT_COL"),
                t.getNumber("PICT_HW"), t.getNumber("PICT_ROT"), t.getNumber("PICT_HO"),
                t.getNumber("PICT_VE")};
    }

    // The cabinet on a record of SCAB, as the plan window takes it.
    plans::Cabinet cabinet(uint32_t recno) {
        // currentCabinet reads from the context, so SCAB has to be on the wanted record before it
        // is called.
        ctx.db.table("SCAB").go(recno);
        return plans::currentCabinet(ctx);
    }

    // Record numbers stay 0 until addPlanData has run.
    uint32_t computerA = 0, computerB = 0, computerD = 0, deviceC = 0, deviceE = 0;
};

// Compares every field, numbers by exact equality.
inline bool operator==(const Placement& a, const Placement& b) {
    return a.pict == b.pict && a.row == b.row && a.col == b.col && a.side == b.side &&
           a.rot == b.rot && a.ho == b.ho && a.ve == b.ve;
}

// The text against tests/data/plans/<golden>; with KVQ_UPDATE_GOLDEN set the expected file is
// written instead.
inline void expectGolden(const std::string& got, const std::string& golden) {
    const std::filesystem::path expected = std::filesystem::path(KVQ_TEST_DATA) / "plans" / golden;
    // With the variable set, the file is written from the text first, so the comparison below
    // passes and the file holds the new text.
    if (std::getenv("KVQ_UPDATE_GOLDEN") != nullptr) {
        writeFile(expected, got);
    }
    EXPECT_EQ(readFile(expected), got) << "differs from " << expected;
}

}  // namespace kvq::test
