// Device labels from the shipped template and from the same template after a word processor
// re-saved it: which device fills which block, what a value becomes in RTF, and the refusals that
// write nothing.
#include <gtest/gtest.h>

#include "EquipmentFixture.h"
#include "SourcePaths.h"
#include "equipment/DeviceFilter.h"
#include "equipment/DeviceLabels.h"
#include "equipment/DeviceList.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"
#include "support/RtfChecks.h"

namespace kvq::equipment {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(KVQ_SOURCE_DIR) / "resources/blank/lbldev.rtf";
// The shipped template after LibreOffice Writer opened it and saved it as RTF again.
const fs::path kResaved = fs::path(KVQ_TEST_DATA) / "equipment/lbldev-resaved.rtf";

// The label blocks of a sheet: the text before each cell end.
std::vector<std::string> blocks(const std::string& sheet) {
    std::vector<std::string> r;
    size_t from = sheet.find("\\trowd");
    for (size_t at; (at = sheet.find("\\cell", from)) != std::string::npos; from = at + 5) {
        if (sheet.compare(at, 6, "\\cellx") != 0) {
            r.push_back(sheet.substr(from, at - from));
        }
    }
    return r;
}

class DeviceLabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addReferenceLists();
        ws.addModel("0004", "0002", "Модель {NAMEDO} \\ TODAY");
        // Ten devices; record order differs from the inventory order the list is sorted by.
        for (int i = 10; i >= 1; --i) {
            const std::string n = std::to_string(i);
            ws.addDevice({"d40000000" + std::string(i < 10 ? "0" : "") + n,
                          i == 3 ? "0002" : "0001", i == 3 ? "0004" : "0001",
                          "ИНВ-" + std::string(i < 10 ? "0" : "") + n, "0002", "0001", "",
                          dbf::Date{2023, 1, i}, 0, ""});
        }
        reg::loadReferenceLists(ws.ctx);
        openDevices(ws.ctx);
        HCLICKDOPO(ws.ctx, 2);
    }

    void useTemplate(const fs::path& source) {
        fs::copy_file(source, ws.ctx.PATHBLANK / "lbldev.rtf",
                      fs::copy_options::overwrite_existing);
    }
    // Marks the devices with these inventory numbers (1 to 10).
    void mark(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            auto& t = ws.ctx.db.table("DOPO");
            ASSERT_TRUE(t.locate([&](const dbf::Table& r) {
                return r.getTrimmed("ID_DEV") ==
                       "d40000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
            }));
            t.set("M_", 1.0);
        }
    }
    fs::path output() const { return ws.ctx.PATHRPT / "lbldev.rtf"; }

    test::EquipmentWorkstation ws;
};

TEST_F(DeviceLabelsTest, ThreeMarkedFillTheFirstThreeOfEightBlocksInListOrder) {
    for (const fs::path& source : {kShipped, kResaved}) {
        SCOPED_TRACE(source.filename().string());
        useTemplate(source);
        mark({7, 3, 5});
        auto& dopo = ws.ctx.db.table("DOPO");
        dopo.go(4);
        ASSERT_TRUE(LABELDEVICE(ws.ctx));
        EXPECT_EQ(dopo.recno(), 4u);
        EXPECT_EQ(ws.desktop->opened.back(), (desktop::RecordingDesktop::Opened{output(), 5}));
        const std::string sheet = test::readFile(output());
        ASSERT_FALSE(sheet.empty());
        EXPECT_EQ(sheet.back(), '\x1A');
        EXPECT_EQ(sheet.find('\x1A'), sheet.size() - 1);
        EXPECT_TRUE(test::wellFormedRtf(sheet));
        EXPECT_EQ(sheet.find("fcharset0"), std::string::npos);
        for (const char* tag : {"[", "]", "TYPEDO", "INVDO", "IDDO", "CABIN_", "OTV_L", "DATEDO"}) {
            EXPECT_EQ(sheet.find(tag), std::string::npos) << tag;
        }
        const std::vector<std::string> b = blocks(sheet);
        ASSERT_EQ(b.size(), 8u);
        // In inventory order: 3, 5, 7. Values in Windows-1251 escapes, braces and backslashes
        // escaped, a tag name inside a value left alone.
        EXPECT_NE(b[0].find("\\'cc\\'ee\\'ed\\'e8\\'f2\\'ee\\'f0"), std::string::npos);  // Монитор
        EXPECT_NE(b[0].find("\\{NAMEDO\\} \\\\ TODAY"), std::string::npos);
        EXPECT_NE(b[0].find("\\'c8\\'cd\\'c2-03"), std::string::npos);  // ИНВ-03
        EXPECT_NE(b[0].find("d4000000003"), std::string::npos);
        EXPECT_NE(b[0].find("03.01.2023"), std::string::npos);
        EXPECT_NE(b[0].find("14.02.2024"), std::string::npos);
        EXPECT_NE(b[0].find("\\'c1\\'f3\\'f5"), std::string::npos);  // Бухгалтерия
        EXPECT_NE(b[0].find("\\'cf\\'e5\\'f2\\'f0\\'ee\\'e2"), std::string::npos);  // Петров
        EXPECT_NE(b[1].find("d4000000005"), std::string::npos);
        EXPECT_NE(b[1].find("LaserJet 1"), std::string::npos);
        EXPECT_NE(b[2].find("d4000000007"), std::string::npos);
        for (size_t i = 3; i < b.size(); ++i) {
            EXPECT_EQ(b[i].find("2023"), std::string::npos) << i;
            EXPECT_EQ(b[i].find("d40"), std::string::npos) << i;
            EXPECT_EQ(b[i].find("LaserJet"), std::string::npos) << i;
        }
        dopo.replaceAll("M_", 0.0);
    }
}

TEST_F(DeviceLabelsTest, TenMarkedFillEightBlocksAndLeaveTheLastTwoOut) {
    useTemplate(kShipped);
    mark({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_TRUE(LABELDEVICE(ws.ctx));
    const std::vector<std::string> b = blocks(test::readFile(output()));
    ASSERT_EQ(b.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(b[static_cast<size_t>(i)].find("d400000000" + std::to_string(i + 1)),
                  std::string::npos)
            << i;
    }
    const std::string sheet = test::readFile(output());
    EXPECT_EQ(sheet.find("d4000000009"), std::string::npos);
    EXPECT_EQ(sheet.find("d4000000010"), std::string::npos);
}

TEST_F(DeviceLabelsTest, RefusalsWriteNothing) {
    auto& dopo = ws.ctx.db.table("DOPO");
    // No template.
    EXPECT_FALSE(LABELDEVICE(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ", "Отсутствует бланк наклеек"}));

    // Nothing marked; then the only marked device outside the filter.
    useTemplate(kShipped);
    dopo.go(6);
    EXPECT_FALSE(LABELDEVICE(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ", "Нет отмеченных позиций"}));
    EXPECT_EQ(dopo.recno(), 6u);
    mark({3});
    applyDeviceFilter(ws.ctx, DeviceFilterChoice{DeviceFilterOption::Type, 0, 0, 1});  // 0001
    EXPECT_FALSE(LABELDEVICE(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back().text, "Нет отмеченных позиций");
    EXPECT_FALSE(fs::exists(output()));

    // A sheet that cannot be written is reported and not opened.
    applyDeviceFilter(ws.ctx, std::nullopt);
    ws.ctx.PATHRPT = ws.dir / "no-such-folder";
    EXPECT_FALSE(LABELDEVICE(ws.ctx));
    EXPECT_EQ(ws.dialogs->boxes.back().kind, "stop");
    EXPECT_NE(ws.dialogs->boxes.back().text.find("no-such-folder"), std::string::npos);
    EXPECT_TRUE(ws.desktop->opened.empty());
}

}  // namespace
}  // namespace kvq::equipment
