// The register of devices by type counts by codes: two types of one name are two groups, two
// models of one name two rows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EquipmentFixture.h"
#include "SourcePaths.h"
#include "equipment/DeviceList.h"
#include "equipment/DeviceRegisters.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"

namespace kvq::equipment {
namespace {

namespace fs = std::filesystem;

TEST(TypeRegister, EqualNamesOfTypesAndModelsStayApart) {
    test::EquipmentWorkstation ws;
    ws.open();
    ws.addReferenceLists();
    ws.addRef("DOPT", "0005", "Принтер");       // as type 0001
    ws.addModel("0006", "0001", "LaserJet 1");  // as model 0001
    ws.addModel("0007", "0005", "LaserJet 1");
    const char* devices[][3] = {{"d4000000001", "0001", "0001"},
                                {"d4000000002", "0001", "0006"},
                                {"d4000000003", "0005", "0007"},
                                {"d4000000004", "0001", "0001"}};
    int n = 0;
    for (const auto& [id, type, model] : devices) {
        ws.addDevice(
            {id, type, model, "P-" + std::to_string(++n), "0001", "0001", "", dbf::Date{}, 0, ""});
    }
    reg::loadReferenceLists(ws.ctx);
    openDevices(ws.ctx);
    REPDOPOTYPE(ws.ctx);
    const fs::path written = ws.ctx.PATHRPT / (std::string(kTypeRegisterTitle) + ".html");
    const fs::path golden = fs::path(KVQ_TEST_DATA) / "equipment" / "types_equal_names.html";
    if (std::getenv("KVQ_WRITE_GOLDEN") != nullptr) {
        test::writeFile(golden, test::readFile(written));
    }
    EXPECT_EQ(test::readFile(written), test::readFile(golden));
}

}  // namespace
}  // namespace kvq::equipment
