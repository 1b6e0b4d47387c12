// The two device registers as whole pages, and what they leave behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EquipmentFixture.h"
#include "SourcePaths.h"
#include "equipment/DeviceFilter.h"
#include "equipment/DeviceList.h"
#include "equipment/DeviceRegisters.h"
#include "platform/text/Cp1251.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"

namespace kvq::equipment {
namespace {

namespace fs = std::filesystem;

// The expected page of tests/data/equipment; KVQ_WRITE_GOLDEN=1 writes it from the result.
void expectGolden(const std::string& name, const fs::path& written) {
    // The expected page is looked up by its file name under the equipment folder of the test data.
    const fs::path golden = fs::path(KVQ_TEST_DATA) / "equipment" / name;
    const std::string actual = test::readFile(written);
    // An empty result stops the test here, before the golden is written, so an empty page can
    // never replace a golden file.
    ASSERT_FALSE(actual.empty()) << written;
    if (std::getenv("KVQ_WRITE_GOLDEN") != nullptr) {
        // With the variable set, the golden is rewritten from this result before the comparison,
        // so the comparison then passes by construction: the variable refreshes pages and does not
        // check them.
        test::writeFile(golden, actual);
    }
    EXPECT_EQ(actual, test::readFile(golden)) << name;
}

// Each test gets a fresh workstation: eight devices over types 0001, 0002, 0004 and the unlisted
// 0009, with the reference lists loaded and the device list opened.
class DeviceRegistersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addReferenceLists();  // "Принтер" 0001 sorts after "Монитор" 0002 by name
        // The type and model names hold angle brackets, an ampersand and quotes, so how the pages
        // escape text is part of what the goldens fix.
        ws.addRef("DOPT", "0004", "Сетевое <оборудование> & \"связь\"");
        ws.addModel("0004", "0004", "Switch <24>");
        // Printers: three LaserJet 1 and two Epson 2; one monitor; a switch with an escaped
        // inventory number; a device of a type deleted since.
        ws.addDevice({"d4000000001", "0001", "0001", "P-1", "0001", "0001", "",
                      dbf::Date{2023, 1, 2}, 0, ""});
        ws.addDevice({"d4000000002", "0002", "0002", "M-1", "0002", "0001", "",
                      dbf::Date{2022, 6, 30}, 0, ""});
        ws.addDevice(
            {"d4000000003", "0001", "0003", "P-2", "0001", "0002", "", dbf::Date{}, 0, ""});
        ws.addDevice({"d4000000004", "0001", "0001", "P-3", "0002", "0002", "",
                      dbf::Date{2024, 2, 1}, 0, ""});
        ws.addDevice({"d4000000005", "0004", "0004", "S&<1>", "0001", "0001", "",
                      dbf::Date{2021, 3, 4}, 0, ""});
        ws.addDevice({"d4000000006", "0001", "0003", "P-4", "0001", "0001", "",
                      dbf::Date{2020, 1, 1}, 0, ""});
        ws.addDevice({"d4000000007", "0009", "0009", "X-1", "0002", "0001", "",
                      dbf::Date{2019, 5, 6}, 0, ""});
        ws.addDevice({"d4000000008", "0001", "0001", "P-5", "0002", "0001", "",
                      dbf::Date{2018, 7, 8}, 0, ""});
        // Both are loaded only after every row is added, so the reference lists and the device
        // table hold the whole setup.
        reg::loadReferenceLists(ws.ctx);
        openDevices(ws.ctx);
    }

    fs::path page(const char* title) const {
        return ws.ctx.PATHRPT / (std::string(title) + ".html");
    }
    // Counts data rows by the row-height style each one carries; the empty-table test expects
    // zero, so the title, header and closing rows must not carry it.
    size_t dataRows(const fs::path& file) const {
        const std::string html = test::readFile(file);
        size_t n = 0;
        // The search restarts one past each hit, so every occurrence is counted; with no hit the
        // loop ends at once and the count is 0.
        for (size_t at = 0; (at = html.find("height:10px", at)) != std::string::npos; ++at) {
            ++n;
        }
        return n;
    }

    test::EquipmentWorkstation ws;
};

TEST_F(DeviceRegistersTest, DeviceRegisterListsAllDevicesGroupedByTypeCode) {
    auto& dopo = ws.ctx.db.table("DOPO");
    // The header click changes the list's order; the register must still group by type code and
    // restore record order afterwards.
    HCLICKDOPO(ws.ctx, 2);
    // Record 4 is the device the list must still stand on after the register is built.
    dopo.go(4);
    REPDOPO(ws.ctx);
    expectGolden("devices_all.html", page(kDeviceRegisterTitle));
    EXPECT_EQ(ws.desktop->opened,
              (std::vector<desktop::RecordingDesktop::Opened>{{page(kDeviceRegisterTitle), 5}}));
    // The list is in record order again, on the device it stood on, and still current.
    EXPECT_EQ(dopo.currentOrder(), "");
    EXPECT_EQ(dopo.recno(), 4u);
    EXPECT_EQ(ws.ctx.db.current().alias(), "DOPO");
}

TEST_F(DeviceRegistersTest, DeviceRegisterTakesTheMarkedOnesUnderTheFilter) {
    auto& dopo = ws.ctx.db.table("DOPO");
    // Marks records 2, 5 and 6: monitor M-1, the switch and printer P-4.
    for (uint32_t r : {2u, 5u, 6u}) {
        dopo.go(r);
        dopo.set("M_", 1.0);
    }
    REPDOPO(ws.ctx);
    expectGolden("devices_marked.html", page(kDeviceRegisterTitle));

    // Cabinet "Бухгалтерия" (0002) holds 2, 4, 7 and 8, of which 2 is marked.
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Cabinet, 1, 0, 0});
    REPDOPO(ws.ctx);
    // Of the three marked devices, only record 2 is in cabinet 0002, so one data row.
    EXPECT_EQ(dataRows(page(kDeviceRegisterTitle)), 1u);
    // Marked ones only outside the filter: every device the filter lets through.
    dopo.go(2);
    dopo.set("M_", 0.0);
    // With no mark left, the filter alone decides: records 2, 4, 7 and 8 give four rows.
    REPDOPO(ws.ctx);
    EXPECT_EQ(dataRows(page(kDeviceRegisterTitle)), 4u);
}

TEST_F(DeviceRegistersTest, TypeRegisterCountsModelsPerTypeInCodeOrder) {
    auto& dopo = ws.ctx.db.table("DOPO");
    dopo.go(3);
    dopo.set("M_", 1.0);  // marks do not count here
    HCLICKDOPO(ws.ctx, 4);
    REPDOPOTYPE(ws.ctx);
    expectGolden("types_all.html", page(kTypeRegisterTitle));
    EXPECT_EQ(dopo.currentOrder(), "");
    EXPECT_EQ(ws.ctx.db.current().alias(), "DOPO");
    EXPECT_FALSE(ws.ctx.db.isOpen("SLI"));
    EXPECT_TRUE(fs::is_empty(ws.ctx.PATHTMP));  // the summary table is gone
    // No SLI table may be left in the working directory either.
    EXPECT_FALSE(fs::exists(fs::current_path() / "SLI.dbf"));

    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Type, 0, 0, 1});  // 0001
    REPDOPOTYPE(ws.ctx);
    // Type 0001 holds devices 1, 3, 4, 6 and 8, with models 0001 and 0003 only, so two rows, one
    // per model.
    EXPECT_EQ(dataRows(page(kTypeRegisterTitle)), 2u);
}

TEST_F(DeviceRegistersTest, WithoutDevicesOnlyTitleHeaderAndClosingRows) {
    auto& dopo = ws.ctx.db.table("DOPO");
    // Zap empties the device table, so both registers run over no records at all.
    dopo.zap();
    REPDOPO(ws.ctx);
    REPDOPOTYPE(ws.ctx);
    for (const char* title : {kDeviceRegisterTitle, kTypeRegisterTitle}) {
        const std::string html = test::readFile(page(title));
        EXPECT_EQ(dataRows(page(title)), 0u) << title;
        // Even an empty register keeps rows of class f1 and f2 and the rule, while class f4 must
        // not appear.
        EXPECT_NE(html.find("class=\"f1\""), std::string::npos) << title;
        EXPECT_NE(html.find("class=\"f2\""), std::string::npos) << title;
        EXPECT_NE(html.find("<hr>"), std::string::npos) << title;
        EXPECT_EQ(html.find("class=\"f4\""), std::string::npos) << title;
    }
}

}  // namespace
}  // namespace kvq::equipment
