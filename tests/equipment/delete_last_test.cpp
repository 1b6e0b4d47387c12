// Deleting the last device of the list leaves the one before it under the cursor, in record
// order and in a header's order alike.
#include <gtest/gtest.h>

#include "EquipmentFixture.h"
#include "equipment/DeviceList.h"
#include "register/ComputerOps.h"

namespace kvq::equipment {
namespace {

TEST(DeviceDelete, TheLastDeviceLeavesTheOneBeforeItCurrent) {
    struct Case {
        const char* what;
        int column;  // header clicked first, 0 for none
        uint32_t last, before;
    } cases[] = {
        {"record order", 0, 3, 2},
        // Standalone first, then by computer: 2, 3, 1.
        {"order of the computer column", 7, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::EquipmentWorkstation ws;
        ws.open();
        ws.addReferenceLists();
        ws.addComputers();
        ws.addDevice({"d4000000001", "0001", "0003", "D-3", "0002", "0002", "c4000000002",
                      dbf::Date{2023, 3, 1}, 0, ""});
        ws.addDevice(
            {"d4000000002", "0002", "0002", "D-1", "0001", "0001", "", dbf::Date{}, 0, ""});
        ws.addDevice({"d4000000003", "0001", "0001", "D-2", "0001", "0001", "c4000000001",
                      dbf::Date{}, 0, ""});
        reg::loadReferenceLists(ws.ctx);
        openDevices(ws.ctx);
        if (c.column != 0) {
            HCLICKDOPO(ws.ctx, c.column);
        }
        auto& dopo = ws.ctx.db.table("DOPO");
        dopo.go(c.last);
        ws.dialogs->answer(true);
        ASSERT_TRUE(DEVICEDEL(ws.ctx));
        EXPECT_FALSE(dopo.eof());
        EXPECT_EQ(dopo.recno(), c.before);
        DeviceList list(ws.ctx);
        list.refresh();
        EXPECT_EQ(list.rowCount(), 2);
        EXPECT_TRUE(list.hasCurrent());
    }
}

}  // namespace
}  // namespace kvq::equipment
