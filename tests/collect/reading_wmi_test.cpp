/*
 * Tests collect::WMIINFO, which queries a computer's system objects through ctx.wmi and writes
 * text into the card's hardware rows (ACOMPDATA) and system rows (ACOMPOS) by position, and
 * program entries from the registry into ASOFT. cardContext builds each context from fixture
 * object text and optional registry keys, with scripted dialogs that record message boxes instead
 * of showing them. Other tests cover the date and size formatting helpers, ReadingOnce's guard
 * against nested readings, a captured Linux machine read through LinuxLocator, and a run on the
 * live machine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SourcePaths.h"
#include "collect/WmiReading.h"
#include "platform/sysinfo/Fixture.h"
#include "platform/sysinfo/LinuxSystem.h"
#include "support/ScriptedDialogs.h"

using namespace kvq;

namespace {

// Distinct captions and fields let a test prove that the reading writes only the value column.
std::vector<CardRow> blankRows(size_t n) {
    std::vector<CardRow> rows(n);
    for (size_t i = 0; i < n; ++i) {
        rows[i].caption = "row " + std::to_string(i + 1);
        rows[i].field = "F" + std::to_string(i + 1);
    }
    return rows;
}

// Collects the value column in row order, so a whole card can be compared at once.
std::vector<std::string> values(const std::vector<CardRow>& rows) {
    std::vector<std::string> v;
    for (const auto& r : rows) {
        v.push_back(r.value);
    }
    return v;
}

// A context with the given object answers, and a card of 16 hardware and 11 system rows.
struct CardContext : Context {
    CardState card;
};

// An empty keys text gives an empty registry. machineRoot points to a path that doesn't exist; the
// program test sets it to "/", matching its keys' InstallLocation.
std::unique_ptr<CardContext> cardContext(std::string_view objects, std::string_view keys = "") {
    auto ctx = std::make_unique<CardContext>();
    ctx->dialogs = std::make_unique<test::ScriptedDialogs>();
    ctx->card.ACOMPDATA = blankRows(16);
    ctx->card.ACOMPOS = blankRows(11);
    ctx->wmi =
        std::make_unique<sysinfo::FixtureLocator>(sysinfo::FixtureLocator::fromText(objects));
    ctx->registry = std::make_unique<registry::Registry>(registry::fixtureRegistry(keys));
    auto net = std::make_unique<net::FixedNetwork>();
    net->name = "pc17";
    net->resolved = {{127, 0, 1, 1}, {10, 0, 0, 5}};
    ctx->network = std::move(net);
    ctx->machineRoot = "/nonexistent-machine-root";
    return ctx;
}

// Valid only while ctx.dialogs holds a ScriptedDialogs, as cardContext sets it.
test::ScriptedDialogs& boxes(Context& ctx) {
    return static_cast<test::ScriptedDialogs&>(*ctx.dialogs);
}

// Repeated class headers give several objects of one class. Capacity appears both quoted and bare
// and reads the same either way. Logical disks of type 3 and adapters with a type and a nonzero
// status are the ones expected in the card.
constexpr std::string_view kWorkstation = R"(
[Win32_ComputerSystem]
Manufacturer = "  Micro-Star International Co., Ltd.  "
Domain = "WORKGROUP"
[Win32_BIOS]
Name = "BIOS Date: 03/15/19"
Version = "ALASKA - 1072009"
ReleaseDate = "20190315000000.000000+000"
[Win32_BaseBoard]
Manufacturer = "MSI"
Product = "B360M"
[Win32_OnBoardDevice]
Description = "Onboard IGD"
[Win32_OnBoardDevice]
Description = "Onboard LAN Onboard"
[Win32_Processor]
Name = "CPU A"
[Win32_Processor]
Name = "CPU B"
[Win32_PhysicalMemory]
DeviceLocator = "DIMM 0"
Capacity = "4294967296"
[Win32_PhysicalMemory]
DeviceLocator = "DIMM 1"
Capacity = 4294967296
[Win32_DiskDrive]
Model = "ST500DM002"
Size = "500105249280"
[Win32_DiskDrive]
Model = "Card reader"
[Win32_LogicalDisk]
DeviceID = "C:"
DriveType = 3
FileSystem = "NTFS"
Size = "500105249280"
FreeSpace = "129385889792"
VolumeSerialNumber = "1A2B3C4D"
[Win32_LogicalDisk]
DeviceID = "D:"
DriveType = 2
FileSystem = "FAT32"
Size = "1000"
[Win32_LogicalDisk]
DeviceID = "E:"
DriveType = 5
[Win32_LogicalDisk]
DeviceID = "F:"
DriveType = 4
[Win32_CDROMDrive]
Name = "DVD A"
[Win32_CDROMDrive]
Name = "DVD B"
[Win32_VideoController]
Description = "Video"
[Win32_SoundDevice]
ProductName = "Realtek HD"
[Win32_SoundDevice]
ProductName = "NVIDIA HD"
[Win32_NetworkAdapter]
Name = "Wired"
MACAddress = "AA:BB"
AdapterType = "Ethernet 802.3"
NetConnectionStatus = 2
[Win32_NetworkAdapter]
Name = "Miniport"
AdapterType = null
NetConnectionStatus = 2
[Win32_NetworkAdapter]
Name = "Unplugged"
AdapterType = "Ethernet 802.3"
NetConnectionStatus = 0
[Win32_NetworkAdapter]
Name = "Wireless"
MACAddress = "CC:DD"
AdapterType = "Ethernet 802.3"
NetConnectionStatus = 7
[Win32_DesktopMonitor]
Caption = "Mon A"
[Win32_DesktopMonitor]
Caption = "Mon B"
[Win32_Keyboard]
Caption = "Keyboard"
[Win32_PointingDevice]
Name = "Mouse"
[Win32_OperatingSystem]
Caption = "Debian GNU/Linux 12"
OSArchitecture = "64-bit"
CSDVersion = "Service Pack 1"
Version = "12"
BuildNumber = "6.1.0-18-amd64"
SerialNumber = "3f9a"
RegisteredUser = "Anna"
WindowsDirectory = "/usr"
InstallDate = "20190316120000.000000+180"
)";

}  // namespace

// Worked values: memory 4294967296/1048576 = 4096.00 per module and 8192.00 in total. Disk
// 500105249280/1073741824 = 465.76 GB. Free space 129385889792/1073741824 = 120.50. "Onboard" is
// dropped from device descriptions, and the BIOS ReleaseDate goes through DATEWMI.
TEST(ReadingWmi, CardRowsByPosition) {
    auto ctx = cardContext(kWorkstation);
    collect::WMIINFO(*ctx, ctx->card, "PC17");
    const std::vector<std::string> hardware = {
        "Micro-Star International Co., Ltd.",
        " BIOS Date: 03/15/19 ALASKA - 1072009 ( 15.03.2019)",
        " MSI B360M (On Board Device:  IGD,  LAN , )",
        " CPU A CPU B ",
        "8192.00  ( DIMM 0-4096.00  DIMM 1-4096.00  )",
        "ST500DM002 - 465.76Gb   Card reader - 0.00Gb   ",
        // Only the local fixed disk.
        "C:(NTFS Tot:465.76 Free:120.50 S/N:1A2B3C4D)  ",
        " DVD A  DVD B  ",
        " Video  ",
        " Realtek HDNVIDIA HD",
        // Not the adapter without a type, nor the one with status 0.
        " Wired MAC AA:BB  Wireless MAC CC:DD  ",
        " Mon AMon B",
        " Keyboard",
        " Mouse  ",
        " ",
        " ",
    };
    EXPECT_EQ(values(ctx->card.ACOMPDATA), hardware);
    const std::vector<std::string> system = {
        "Debian GNU/Linux 12 (64-bit) Service Pack 1",
        "12 6.1.0-18-amd64",
        "3f9a",
        "Anna",
        "/usr",
        "16.03.2019",
        " ",  // left for a value entered by hand
        "PC17",
        "WORKGROUP",
        "10.0.0.5",
        " ",
    };
    EXPECT_EQ(values(ctx->card.ACOMPOS), system);
    // The fixture records each computer name it was asked to connect to; here it sees one
    // connection, to the name passed in.
    EXPECT_EQ(static_cast<sysinfo::FixtureLocator&>(*ctx->wmi).connections(),
              std::vector<std::string>{"PC17"});
    // A full-size card raises no message box.
    EXPECT_TRUE(boxes(*ctx).boxes.empty());
    // Captions, fields and codes are never touched.
    EXPECT_EQ(ctx->card.ACOMPDATA[4].caption, "row 5");
    EXPECT_EQ(ctx->card.ACOMPOS[9].field, "F10");
}

// With no objects, most rows get the single-space blank. The onboard suffix is appended to row 2's
// blank, memory shows its empty form, and both disk rows become empty.
TEST(ReadingWmi, ClassesWithoutObjects) {
    auto ctx = cardContext("");
    collect::WMIINFO(*ctx, ctx->card, "PC17");
    std::vector<std::string> hardware(16, " ");
    hardware[2] = "  (On Board Device: )";  // appended to the blank
    hardware[4] = "0  ( )";
    hardware[5] = "";
    hardware[6] = "";
    EXPECT_EQ(values(ctx->card.ACOMPDATA), hardware);
    std::vector<std::string> system(11, " ");
    // The address comes from ctx.network, not from a system object.
    system[9] = "10.0.0.5";  // the address also without a computer object
    EXPECT_EQ(values(ctx->card.ACOMPOS), system);
}

// When no module is read, the system total is shown instead: 25769803776/1048576 = 24576.00 MB.
TEST(ReadingWmi, MemoryWithoutReadableModulesShowsTheSystemTotal) {
    struct Case {
        const char* objects;
        const char* memory;
    };
    const Case cases[] = {
        // 24 GB with no module readable without root.
        {"[Win32_ComputerSystem]\nTotalPhysicalMemory = 25769803776\n", "24576.00  ( )"},
        // Modules read: their sum and list, whatever the system's total says.
        {"[Win32_ComputerSystem]\nTotalPhysicalMemory = 25111298048\n"
         "[Win32_PhysicalMemory]\nDeviceLocator = \"DIMM 0\"\nCapacity = 4294967296\n",
         "4096.00  ( DIMM 0-4096.00  )"},
        // Neither: nothing to show but the empty reading.
        {"[Win32_ComputerSystem]\nTotalPhysicalMemory = null\n", "0  ( )"},
    };
    for (const auto& c : cases) {
        auto ctx = cardContext(c.objects);
        collect::WMIINFO(*ctx, ctx->card, "PC17");
        EXPECT_EQ(ctx->card.ACOMPDATA[4].value, c.memory) << c.objects;
    }
}

// Objects with no properties: each null reads as empty text. DATEWMI of "" gives "..", and one
// module of null capacity gives "0.00  ( -0.00  )".
TEST(ReadingWmi, NullPropertiesGiveEmptyText) {
    auto ctx = cardContext(
        "[Win32_BIOS]\n[Win32_PhysicalMemory]\n[Win32_OperatingSystem]\n[Win32_ComputerSystem]\n");
    collect::WMIINFO(*ctx, ctx->card, "PC17");
    EXPECT_EQ(ctx->card.ACOMPDATA[0].value, "");
    EXPECT_EQ(ctx->card.ACOMPDATA[1].value, "   ( ..)");
    EXPECT_EQ(ctx->card.ACOMPDATA[4].value, "0.00  ( -0.00  )");
    EXPECT_EQ(ctx->card.ACOMPOS[0].value, " () ");
    EXPECT_EQ(ctx->card.ACOMPOS[1].value, " ");
    EXPECT_EQ(ctx->card.ACOMPOS[5].value, "..");
    EXPECT_EQ(ctx->card.ACOMPOS[8].value, "");
}

// Both 64-bit spellings add the Wow6432Node uninstall key to the native one. "%no-architecture"
// makes the fixture hide OSArchitecture, which leaves empty brackets and only the native key.
TEST(ReadingWmi, ArchitectureDecidesTheSecondKey) {
    const std::string keys = R"(
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\a]
"DisplayName" = "Native 1.0"
"InstallLocation" = "/"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\b]
"DisplayName" = "Thirty-two 1.0"
"InstallLocation" = "/"
)";
    struct Case {
        const char* objects;
        const char* os1;
        std::vector<std::string> programs;
    };
    const std::vector<Case> cases = {
        {"[Win32_OperatingSystem]\nCaption = \"OS\"\nOSArchitecture = \"64-bit\"\n",
         "OS (64-bit) ",
         {"Native 1.0", "Thirty-two 1.0"}},
        {"[Win32_OperatingSystem]\nCaption = \"OS\"\nOSArchitecture = \"64-разрядная\"\n",
         "OS (64-разрядная) ",
         {"Native 1.0", "Thirty-two 1.0"}},
        {"[Win32_OperatingSystem]\nCaption = \"OS\"\nOSArchitecture = \"32-bit\"\n",
         "OS (32-bit) ",
         {"Native 1.0"}},
        // Too old to report the architecture: nothing between the brackets, one key.
        {"%no-architecture\n[Win32_OperatingSystem]\nCaption = \"OS\"\nOSArchitecture = "
         "\"64-bit\"\nCSDVersion = "
         "\"Service Pack 3\"\n",
         "OS () Service Pack 3",
         {"Native 1.0"}},
    };
    for (const auto& c : cases) {
        auto ctx = cardContext(c.objects, keys);
        ctx->machineRoot = "/";
        // Shows that a reading replaces the card's earlier program list instead of adding to it.
        ctx->card.ASOFT.push_back({"Left over", "", "", "", ""});
        collect::WMIINFO(*ctx, ctx->card, "PC17");
        EXPECT_EQ(ctx->card.ACOMPOS[0].value, c.os1);
        std::vector<std::string> names;
        for (const auto& r : ctx->card.ASOFT) {
            names.push_back(r.name);
        }
        EXPECT_EQ(names, c.programs) << c.objects;
    }
}

TEST(ReadingWmi, ProgressBeforeEachStep) {
    auto ctx = cardContext(kWorkstation);
    std::vector<int> bar;
    collect::WMIINFO(*ctx, ctx->card, "PC17", [&](int v) { bar.push_back(v); });
    // Seventeen calls: steps 1 to 16, with 15 reported twice.
    EXPECT_EQ(bar, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 16}));
}

// Five hardware and seven system rows, fewer than the reading fills. One stop box is shown, with
// both counts in its text. Rows are not added, yet the rows that do exist still get values.
TEST(ReadingWmi, ShortDictionaryIsReportedAndNothingWrittenOutside) {
    auto ctx = cardContext(kWorkstation);
    ctx->card.ACOMPDATA = blankRows(5);
    ctx->card.ACOMPOS = blankRows(7);
    collect::WMIINFO(*ctx, ctx->card, "PC17");
    ASSERT_EQ(boxes(*ctx).boxes.size(), 1u);
    EXPECT_EQ(boxes(*ctx).boxes[0].kind, "stop");
    EXPECT_EQ(boxes(*ctx).boxes[0].caption, "Kestrova-VQ");
    EXPECT_NE(boxes(*ctx).boxes[0].text.find("5 из 14"), std::string::npos)
        << boxes(*ctx).boxes[0].text;
    EXPECT_EQ(ctx->card.ACOMPDATA.size(), 5u);
    EXPECT_EQ(ctx->card.ACOMPOS.size(), 7u);
    EXPECT_EQ(ctx->card.ACOMPDATA[4].value, "8192.00  ( DIMM 0-4096.00  DIMM 1-4096.00  )");
    EXPECT_EQ(ctx->card.ACOMPOS[5].value, "16.03.2019");
}

TEST(ReadingWmi, QueryLayerFailureReachesTheCaller) {
    // "%fail" makes the fixture's BIOS query fail, and the error leaves WMIINFO unchanged.
    auto ctx = cardContext(std::string(kWorkstation) + "%fail Win32_BIOS\n");
    EXPECT_THROW(collect::WMIINFO(*ctx, ctx->card, "PC17"), sysinfo::Error);
    // A property the class does not have is a failure too.
    struct OddService : sysinfo::Service {
        std::vector<sysinfo::Object> ExecQuery(std::string_view) override {
            return {sysinfo::Object("Odd")};
        }
    };
    struct OddLocator : sysinfo::Locator {
        std::unique_ptr<sysinfo::Service> ConnectServer(const std::string&) override {
            return std::make_unique<OddService>();
        }
    };
    ctx->wmi = std::make_unique<OddLocator>();
    EXPECT_THROW(collect::WMIINFO(*ctx, ctx->card, "PC17"), sysinfo::Error);
}

// Each of the 17 progress callbacks tries a nested run, and every one returns false. A throw from
// the callback must still clear running(), so the next run succeeds.
TEST(ReadingWmi, OneReadingAtATime) {
    auto ctx = cardContext(kWorkstation);
    collect::ReadingOnce once;
    std::vector<bool> nested;
    EXPECT_TRUE(once.run(*ctx, ctx->card, "PC17",
                         [&](int) { nested.push_back(once.run(*ctx, ctx->card, "PC17", {})); }));
    EXPECT_EQ(nested, std::vector<bool>(17, false));
    EXPECT_FALSE(once.running());
    // A reading that failed leaves the way open for the next.
    EXPECT_THROW(once.run(*ctx, ctx->card, "PC17",
                          [](int v) {
                              if (v == 3) {
                                  throw std::runtime_error("stopped");
                              }
                          }),
                 std::runtime_error);
    EXPECT_FALSE(once.running());
    EXPECT_TRUE(once.run(*ctx, ctx->card, "PC17", {}));
}

TEST(ReadingWmi, DateAndSizeTexts) {
    struct DateCase {
        const char* wmi;
        const char* text;
    };
    // Full and date-only strings give day.month.year. Shorter strings are not rejected and yield
    // the texts listed.
    for (const auto& c :
         {DateCase{"20190315000000.000000+000", "15.03.2019"}, DateCase{"20190315", "15.03.2019"},
          DateCase{"", ".."}, DateCase{"201903", "03.19.2019"}, DateCase{"2019", "19.20.2019"}}) {
        EXPECT_EQ(collect::DATEWMI(c.wmi), c.text) << c.wmi;
    }
    struct SizeCase {
        const char* text;
        double unit;
        const char* result;
    };
    // Sizes are rounded to two places: 5243/1048576 is just over 0.005 and shows 0.01, while 5242
    // shows 0.00. Leading spaces and trailing text around the number are ignored.
    const std::vector<SizeCase> sizes = {
        {"8589934592", 1048576.0, "8192.00"},
        {"500105249280", 1073741824.0, "465.76"},
        {"", 1048576.0, "0.00"},
        {"5243", 1048576.0, "0.01"},
        {"5242", 1048576.0, "0.00"},
        {"  1073741824 bytes", 1073741824.0, "1.00"},
    };
    for (const auto& c : sizes) {
        EXPECT_EQ(collect::sizeText(c.text, c.unit), c.result) << c.text;
    }
}

TEST(ReadingWmi, CapturedDesktopEndToEnd) {
    const auto root = std::filesystem::path(KVQ_TEST_DATA) / "machines/desktop";
    auto ctx = cardContext("");
    sysinfo::LinuxHostCalls calls;
    // Stubbed free-space answers: only "/" has a size, so other mounts show zero totals.
    calls.space = [](const std::string& point) -> std::optional<sysinfo::FsSpace> {
        if (point == "/") {
            return sysinfo::FsSpace{500107862016ULL, 129384435712ULL};
        }
        return std::nullopt;
    };
    calls.userName = [] { return std::string("Anna Petrova"); };
    ctx->wmi = std::make_unique<sysinfo::LinuxLocator>(root, calls);
    ctx->registry = std::make_unique<registry::Registry>(registry::linuxRegistry(root));
    ctx->machineRoot = root;
    collect::WMIINFO(*ctx, ctx->card, "office-pc17");
    EXPECT_EQ(ctx->card.ACOMPDATA[4].value, "24576.00  ( DIMM A1-8192.00  DIMM B1-16384.00  )");
    EXPECT_EQ(
        ctx->card.ACOMPDATA[6].value,
        "C:(ext4 Tot:465.76 Free:120.50 S/N:4A1B2C3D)  D:(ext4 Tot:0.00 Free:0.00 S/N:9F8E7D6C)  ");
    EXPECT_EQ(ctx->card.ACOMPDATA[11].value, " DELL U2415SAM 0B4C");
    EXPECT_EQ(ctx->card.ACOMPOS[0].value, "Debian GNU/Linux 12 (bookworm) (64-bit) ");
    std::vector<std::string> names;
    for (const auto& r : ctx->card.ASOFT) {
        names.push_back(r.name + " | " + r.publisher + " | " + r.licence + " | " + r.folder);
        // Every program's install date must parse as a non-empty date.
        EXPECT_FALSE(kvq::dbf::Date::fromText(r.installDate).value_or(kvq::dbf::Date{}).empty())
            << r.name;
    }
    EXPECT_EQ(
        names,
        (std::vector<std::string>{
            "base-files 12.4+deb12u5 | Santiago Vila | 0000 | /usr/share/doc/base-files",
            "firefox-esr 115.8.0esr-1~deb12u1 | Maintainers of Mozilla-related packages | 0000 | "
            "/usr/share/doc/firefox-esr",
            "fonts-dejavu-core 2.37-6 | Debian Fonts Task Force | 0000 | "
            "/usr/share/doc/fonts-dejavu-core",
            "libreoffice-writer 4:7.4.7-1+deb12u1 | Debian LibreOffice Maintainers | 0000 | "
            "/usr/share/doc/libreoffice-writer",
            "wine32 8.0~repack-4 | Debian Wine Party | 0000 | /usr/share/doc/wine32",
        }));
}

// Runs on the machine running the tests. It checks only that the OS row was filled and that the
// address isn't loopback.
TEST(ReadingWmi, ThisMachine) {
    Context ctx;
    ctx.dialogs = std::make_unique<test::ScriptedDialogs>();
    CardState card;
    card.ACOMPDATA = blankRows(14);
    card.ACOMPOS = blankRows(10);
    ASSERT_NO_THROW(collect::WMIINFO(ctx, card, "localhost"));
    EXPECT_NE(card.ACOMPOS[0].value, " ");
    EXPECT_FALSE(card.ACOMPOS[9].value.empty());
    EXPECT_NE(card.ACOMPOS[9].value.substr(0, 4), "127.");
}
