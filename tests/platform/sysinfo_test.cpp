/*
 * Tests the WMI-style system information service. LinuxLocator builds objects from a machine tree
 * under the test data, with file system sizes, machine type and user name supplied by injected
 * LinuxHostCalls, while FixtureLocator builds them from a text format. Every query goes from
 * locator to ConnectServer to ExecQuery, then get on each object and propertyText, which texts
 * wraps. Further tests cover the query grammar, property text formatting, the fixture parser and
 * the SMBIOS and EDID parsers on captured firmware data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SourcePaths.h"
#include "platform/sysinfo/Firmware.h"
#include "platform/sysinfo/Fixture.h"
#include "platform/sysinfo/LinuxSystem.h"
#include "shared/Files.h"
#include "support/TempDir.h"

using namespace kvq::sysinfo;

namespace {

const std::filesystem::path kMachines = std::filesystem::path(KVQ_TEST_DATA) / "machines";

// Desktop sizes as statvfs would give them.
LinuxHostCalls desktopCalls() {
    LinuxHostCalls calls;
    // The two FsSpace fields are size and free space, as the Size and FreeSpace expectations show:
    // / has 500107862016 bytes with 129384435712 free; an unlisted mount point gives no sizes.
    calls.space = [](const std::string& point) -> std::optional<FsSpace> {
        static const std::map<std::string, FsSpace> sizes = {
            {"/", {500107862016ULL, 129384435712ULL}},
            {"/home", {1000204886016ULL, 0}},
            {"/mnt/share", {2199023255552ULL, 1099511627776ULL}},
            {"/media/anna/USB STICK", {15504900096ULL, 7752450048ULL}},
            {"/media/anna/DVD", {4700372992ULL, 0}},
        };
        const auto it = sizes.find(point);
        if (it == sizes.end()) {
            return std::nullopt;
        }
        return it->second;
    };
    // The user name becomes RegisteredUser of the operating system object.
    calls.userName = [] { return std::string("Anna Petrova"); };
    return calls;
}

LinuxHostCalls vmCalls() {
    LinuxHostCalls calls;
    // Every mount reports the same sizes here, and the i686 machine type is what makes
    // OSArchitecture read 32-bit.
    calls.space = [](const std::string&) {
        return std::optional<FsSpace>(FsSpace{21003583488ULL, 15032385536ULL});
    };
    calls.machine = [] { return std::string("i686"); };
    calls.userName = [] { return std::string("debian"); };
    return calls;
}

// The texts of one property over all objects of a class.
std::vector<std::string> texts(Service& s, const std::string& cls, const std::string& prop) {
    // Runs SELECT * on the class and converts the property of each object in delivered order, so a
    // null becomes an empty text and the vector length equals the object count.
    std::vector<std::string> out;
    for (const auto& o : s.ExecQuery("SELECT * FROM " + cls)) {
        out.push_back(propertyText(o.get(prop)));
    }
    return out;
}

struct PropertyCase {
    const char* cls;
    const char* prop;
    std::vector<std::string> expected;  // one text per object, in the order delivered
};

void checkCases(Service& s, const std::vector<PropertyCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(texts(s, c.cls, c.prop), c.expected) << c.cls << "." << c.prop;
    }
}

}  // namespace

TEST(SysinfoLinux, DesktopTree) {
    LinuxLocator locator(kMachines / "desktop", desktopCalls());
    auto s = locator.ConnectServer("office-pc17");
    // Capacities 8589934592 and 17179869184 are 8 and 16 GiB; DriveType follows the Win32 codes, 3
    // for the local ext4 disks, 4 for the NFS share, 2 for the removable vfat stick and 5 for the
    // disc, and the share and the disc have no volume serial.
    const std::vector<PropertyCase> cases = {
        {"Win32_ComputerSystem", "Manufacturer", {"Micro-Star International Co., Ltd."}},
        {"Win32_ComputerSystem", "Domain", {"corp.example"}},
        {"Win32_BIOS", "Name", {"American Megatrends Inc."}},
        {"Win32_BIOS", "Version", {"1.60"}},
        {"Win32_BIOS", "ReleaseDate", {"20190315000000.000000+000"}},
        {"Win32_BaseBoard", "Manufacturer", {"Micro-Star International Co., Ltd."}},
        {"Win32_BaseBoard", "Product", {"B360M PRO-VDH (MS-7B24)"}},
        {"Win32_OnBoardDevice",
         "Description",
         {"Onboard IGD", "Onboard Audio", "Onboard LAN Realtek"}},
        {"Win32_Processor", "Name", {"Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz"}},
        // The empty slot DIMM A2 is no module; DIMM B1 uses the extended size.
        {"Win32_PhysicalMemory", "DeviceLocator", {"DIMM A1", "DIMM B1"}},
        {"Win32_PhysicalMemory", "Capacity", {"8589934592", "17179869184"}},
        {"Win32_DiskDrive",
         "Model",
         {"Samsung SSD 860 EVO 500GB", "WDC WD10EZEX-08WN4A0", "DataTraveler 3.0"}},
        {"Win32_DiskDrive", "Size", {"500107862016", "1000204886016", "15504900096"}},
        // "/" first; /boot/efi, the snap, the bind mount and pseudo file systems left out.
        {"Win32_LogicalDisk", "DeviceID", {"C:", "D:", "E:", "F:", "G:"}},
        {"Win32_LogicalDisk", "DriveType", {"3", "3", "4", "2", "5"}},
        {"Win32_LogicalDisk", "FileSystem", {"ext4", "ext4", "nfs4", "vfat", "iso9660"}},
        {"Win32_LogicalDisk",
         "Size",
         {"500107862016", "1000204886016", "2199023255552", "15504900096", "4700372992"}},
        {"Win32_LogicalDisk",
         "FreeSpace",
         {"129384435712", "0", "1099511627776", "7752450048", "0"}},
        {"Win32_LogicalDisk", "VolumeSerialNumber", {"4A1B2C3D", "9F8E7D6C", "", "1A2B3C4D", ""}},
        {"Win32_CDROMDrive", "Name", {"HL-DT-ST DVDRAM GH24NSD1"}},
        {"Win32_VideoController",
         "Description",
         {"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]",
          "NVIDIA Corporation GP107 [GeForce GTX 1050 Ti]"}},
        {"Win32_SoundDevice",
         "ProductName",
         {"Intel Corporation Cannon Lake PCH cAVS",
          "NVIDIA Corporation GP107GL High Definition Audio Controller", "Logitech USB Headset"}},
        // Interfaces without a device (lo, docker0) are not adapters.
        {"Win32_NetworkAdapter",
         "Name",
         {"Realtek Semiconductor Co., Ltd. RTL8111/8168/8411 PCI Express Gigabit Ethernet "
          "Controller",
          "wlx00e04c1a2b3c"}},
        {"Win32_NetworkAdapter", "MACAddress", {"D8:CB:8A:12:34:56", "00:E0:4C:1A:2B:3C"}},
        {"Win32_NetworkAdapter", "AdapterType", {"Ethernet 802.3", "Ethernet 802.3"}},
        {"Win32_NetworkAdapter", "NetConnectionStatus", {"2", "7"}},
        // A connected monitor without a name descriptor goes by maker and product code.
        {"Win32_DesktopMonitor", "Caption", {"DELL U2415", "SAM 0B4C"}},
        {"Win32_Keyboard", "Caption", {"Logitech USB Keyboard"}},
        {"Win32_PointingDevice", "Name", {"Logitech USB Optical Mouse"}},
        {"Win32_OperatingSystem", "Caption", {"Debian GNU/Linux 12 (bookworm)"}},
        {"Win32_OperatingSystem", "CSDVersion", {""}},
        {"Win32_OperatingSystem", "Version", {"12"}},
        {"Win32_OperatingSystem", "BuildNumber", {"6.1.0-18-amd64"}},
        {"Win32_OperatingSystem", "OSArchitecture", {"64-bit"}},
        {"Win32_OperatingSystem", "SerialNumber", {"3f9a2b7c4d5e6f708192a3b4c5d6e7f8"}},
        {"Win32_OperatingSystem", "RegisteredUser", {"Anna Petrova"}},
        {"Win32_OperatingSystem", "WindowsDirectory", {"/usr"}},
    };
    checkCases(*s, cases);
    // Only the form of the install date is checked: 14 digits of date and time, .000000 at offset
    // 14, then a four-character offset such as +000, 25 characters as in ReleaseDate.
    const auto install = texts(*s, "Win32_OperatingSystem", "InstallDate");
    ASSERT_EQ(install.size(), 1u);
    EXPECT_EQ(install[0].size(), 25u) << install[0];
    EXPECT_EQ(install[0].substr(14, 7), ".000000") << install[0];
}

TEST(SysinfoLinux, MinimalVirtualMachine) {
    LinuxLocator locator(kMachines / "vm", vmCalls());
    auto s = locator.ConnectServer("vm");
    // An empty expectation means the class answers with no objects rather than failing.
    const std::vector<PropertyCase> cases = {
        {"Win32_ComputerSystem", "Manufacturer", {"QEMU"}},
        {"Win32_ComputerSystem", "Domain", {""}},
        // The kernel's MemTotal, in bytes.
        {"Win32_ComputerSystem", "TotalPhysicalMemory", {"25111298048"}},
        {"Win32_BIOS", "Name", {"SeaBIOS"}},
        {"Win32_BIOS", "ReleaseDate", {"20140401000000.000000+000"}},
        {"Win32_BaseBoard", "Product", {}},
        {"Win32_OnBoardDevice", "Description", {}},
        // Every virtual CPU is a package of its own.
        {"Win32_Processor",
         "Name",
         {"QEMU Virtual CPU version 2.5+", "QEMU Virtual CPU version 2.5+"}},
        // No SMBIOS table readable: the udev record of the memory slots.
        {"Win32_PhysicalMemory", "DeviceLocator", {"DIMM 0"}},
        {"Win32_PhysicalMemory", "Capacity", {"4294967296"}},
        {"Win32_DiskDrive", "Model", {"vda"}},
        {"Win32_DiskDrive", "Size", {"21474836480"}},
        {"Win32_LogicalDisk", "DeviceID", {"C:"}},
        {"Win32_LogicalDisk", "VolumeSerialNumber", {""}},
        {"Win32_CDROMDrive", "Name", {}},
        {"Win32_VideoController", "Description", {}},
        {"Win32_SoundDevice", "ProductName", {}},
        // No pci.ids: the ids of the PCI function behind the virtio device.
        {"Win32_NetworkAdapter", "Name", {"1af4:1000"}},
        {"Win32_NetworkAdapter", "NetConnectionStatus", {"2"}},
        {"Win32_DesktopMonitor", "Caption", {}},
        {"Win32_Keyboard", "Caption", {"AT Translated Set 2 keyboard"}},
        {"Win32_PointingDevice", "Name", {"QEMU QEMU USB Tablet"}},
        {"Win32_OperatingSystem", "OSArchitecture", {"32-bit"}},
        {"Win32_OperatingSystem", "SerialNumber", {""}},
        {"Win32_OperatingSystem", "InstallDate", {""}},
    };
    checkCases(*s, cases);
}

TEST(SysinfoLinux, EmptyRootGivesNullsNotFailures) {
    // The host calls still answer, yet a missing tree leaves every listed class without objects
    // while the operating system object remains with null properties.
    LinuxLocator locator(kMachines / "no-such-machine", vmCalls());
    auto s = locator.ConnectServer("x");
    for (const char* cls :
         {"Win32_BIOS", "Win32_Processor", "Win32_PhysicalMemory", "Win32_DiskDrive",
          "Win32_LogicalDisk", "Win32_NetworkAdapter", "Win32_Keyboard"}) {
        EXPECT_TRUE(s->ExecQuery(std::string("SELECT * FROM ") + cls).empty()) << cls;
    }
    const auto os = s->ExecQuery("SELECT * FROM Win32_OperatingSystem");
    ASSERT_EQ(os.size(), 1u);
    EXPECT_EQ(propertyText(os[0].get("Caption")), "");
}

TEST(SysinfoLinux, ThisMachineAnswersEveryClass) {
    LinuxLocator locator;
    auto s = locator.ConnectServer("localhost");
    for (const char* cls :
         {"Win32_ComputerSystem", "Win32_BIOS", "Win32_BaseBoard", "Win32_OnBoardDevice",
          "Win32_Processor", "Win32_PhysicalMemory", "Win32_DiskDrive", "Win32_LogicalDisk",
          "Win32_CDROMDrive", "Win32_VideoController", "Win32_SoundDevice", "Win32_NetworkAdapter",
          "Win32_DesktopMonitor", "Win32_Keyboard", "Win32_PointingDevice",
          "Win32_OperatingSystem"}) {
        // Only checked for not throwing, since the contents depend on the host; exactly one
        // operating system object is required.
        EXPECT_NO_THROW(s->ExecQuery(std::string("SELECT * FROM ") + cls)) << cls;
    }
    EXPECT_EQ(s->ExecQuery("SELECT * FROM Win32_OperatingSystem").size(), 1u);
}

TEST(SysinfoQuery, OnlySelectAllFromAKnownClass) {
    // An empty fixture still knows every class name, so win32_bios succeeds and only the unknown
    // class fails by its name.
    FixtureLocator locator = FixtureLocator::fromText("");
    auto s = locator.ConnectServer("pc");
    // Keywords and spacing match loosely: lower case and repeated blanks still yield the class
    // name.
    EXPECT_EQ(queryClass("select  *  from  Win32_BIOS "), "Win32_BIOS");
    // Refused are a property list, a missing class, a WHERE clause, another verb, no blank after
    // FROM and an unknown class.
    for (const char* bad : {"SELECT Name FROM Win32_BIOS", "SELECT * FROM",
                            "SELECT * FROM Win32_BIOS WHERE 1", "DELETE * FROM Win32_BIOS",
                            "SELECT * FROMWin32_BIOS", "SELECT * FROM Win32_NoSuchClass"}) {
        EXPECT_THROW(s->ExecQuery(bad), Error) << bad;
    }
    EXPECT_NO_THROW(s->ExecQuery("SELECT * FROM win32_bios"));
}

TEST(SysinfoQuery, PropertyText) {
    struct Case {
        Value v;
        const char* text;
    };
    // Strings come back unchanged, integers in full without exponent, booleans as .T. and .F., and
    // dates as day.month.year with two-digit day and month.
    const std::vector<Case> cases = {
        {std::monostate{}, ""},
        {std::string(" as is "), " as is "},
        {std::int64_t{-42}, "-42"},
        {std::int64_t{8589934592}, "8589934592"},
        {2.5, "2.5"},
        {true, ".T."},
        {false, ".F."},
        {kvq::dbf::Date{2019, 3, 15}, "15.03.2019"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(propertyText(c.v), c.text);
    }
}

TEST(SysinfoQuery, MissingPropertyIsAnErrorNullIsNot) {
    auto locator = FixtureLocator::fromText("[Win32_BIOS]\nName = \"X\"\n");
    auto objects = locator.ConnectServer("pc")->ExecQuery("SELECT * FROM Win32_BIOS");
    ASSERT_EQ(objects.size(), 1u);
    // Property names match without case; a known property absent from the fixture reads as null,
    // hence an empty text, while an unknown property throws.
    EXPECT_EQ(propertyText(objects[0].get("name")), "X");
    EXPECT_EQ(propertyText(objects[0].get("ReleaseDate")), "");
    EXPECT_THROW(objects[0].get("Colour"), Error);
}

TEST(SysinfoFixture, ReadsEveryKindAndRefusesBadLines) {
    // The text exercises the directives and every value kind: %no-architecture clears
    // architectureKnown, %fail makes its class throw on query, plus escaped quotes, a bare
    // integer, null, an @date, a decimal and true.
    auto locator = FixtureLocator::fromText(
        "# a comment\n%no-architecture\n%fail Win32_Keyboard\n"
        "[Win32_PhysicalMemory]\nDeviceLocator = \"DIMM \\\"0\\\"\"\nCapacity = 4294967296\n"
        "[Win32_PhysicalMemory]\nDeviceLocator = null\n"
        "[Win32_OperatingSystem]\nInstallDate = @2020-02-29\nRatio = 0.5\nPrimary = true\n");
    EXPECT_FALSE(locator.architectureKnown());
    auto s = locator.ConnectServer("pc1");
    // connections records each host name passed to ConnectServer.
    EXPECT_EQ(locator.connections(), std::vector<std::string>{"pc1"});
    EXPECT_EQ(texts(*s, "Win32_PhysicalMemory", "DeviceLocator"),
              (std::vector<std::string>{"DIMM \"0\"", ""}));
    // The second memory object has no Capacity line, so it reads as null and gives an empty text.
    EXPECT_EQ(texts(*s, "Win32_PhysicalMemory", "Capacity"),
              (std::vector<std::string>{"4294967296", ""}));
    EXPECT_EQ(texts(*s, "Win32_OperatingSystem", "InstallDate"),
              std::vector<std::string>{"29.02.2020"});
    EXPECT_EQ(texts(*s, "Win32_OperatingSystem", "Ratio"), std::vector<std::string>{"0.5"});
    EXPECT_EQ(texts(*s, "Win32_OperatingSystem", "Primary"), std::vector<std::string>{".T."});
    EXPECT_THROW(s->ExecQuery("SELECT * FROM Win32_Keyboard"), Error);

    // Refused are a property before a section, an unclosed section, an unknown class, an unclosed
    // string, a number with trailing letters, an impossible date, a line with no = and %fail
    // naming an unknown class; 2020-02-29 above passes as a leap day.
    for (const char* bad :
         {"Name = \"x\"\n", "[Win32_BIOS\n", "[Win32_Nothing]\n", "[Win32_BIOS]\nName = \"x\n",
          "[Win32_BIOS]\nSize = 12abc\n", "[Win32_BIOS]\nD = @2019-02-30\n",
          "[Win32_BIOS]\njust words\n", "%fail Win32_Nothing\n"}) {
        EXPECT_THROW(parseFixture(bad), Error) << bad;
    }
}

TEST(SysinfoFirmware, SmbiosCutAnywhereStaysInBounds) {
    const auto table = kvq::test::readFile(kMachines / "desktop/sys/firmware/dmi/tables/DMI");
    const auto whole = parseSmbios(table);
    ASSERT_EQ(whole.memory.size(), 2u);
    ASSERT_EQ(whole.onBoard.size(), 3u);
    EXPECT_TRUE(whole.onBoard[0].enabled);
    EXPECT_EQ(whole.onBoard[2].type, 5);
    // Each longer cut must report at least as many memory modules as the shorter one and never
    // more than the whole table, so a prefix loses only the structures it cuts.
    size_t lastModules = 0;
    for (size_t cut = 0; cut < table.size(); ++cut) {
        const auto part = parseSmbios(std::string_view(table).substr(0, cut));
        EXPECT_LE(part.memory.size(), whole.memory.size());
        EXPECT_GE(part.memory.size(), lastModules) << "cut at " << cut;
        lastModules = part.memory.size();
    }
    // A structure claiming to be longer than the table ends the walk.
    std::string bad = table;
    // Byte 1 of an SMBIOS structure header is its length, so the first structure now claims 255
    // bytes.
    bad[1] = static_cast<char>(0xFF);
    EXPECT_TRUE(parseSmbios(bad).memory.empty());
}

TEST(SysinfoFirmware, Edid) {
    const auto block = kvq::test::readFile(kMachines / "desktop/sys/class/drm/card0-HDMI-A-1/edid");
    const auto info = parseEdid(block);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "DELL U2415");
    EXPECT_EQ(info->manufacturer, "DEL");
    EXPECT_EQ(info->product, 0xA0B1u);
    // An EDID base block is 128 bytes, so one byte short must fail, as must a changed first header
    // byte.
    EXPECT_FALSE(parseEdid(block.substr(0, 127)));
    std::string wrongHeader = block;
    wrongHeader[0] = 1;
    EXPECT_FALSE(parseEdid(wrongHeader));
}

TEST(SysinfoFixture, FromFile) {
    kvq::test::TempDir dir;
    {
        // The stream closes at the end of the block, so the whole text is on disk before fromFile
        // reads it.
        std::ofstream out(dir / "pc.wmi");
        out << "[Win32_Keyboard]\nCaption = \"Keyboard\"\n";
    }
    auto locator = FixtureLocator::fromFile(dir / "pc.wmi");
    auto s = locator.ConnectServer("pc");
    EXPECT_EQ(texts(*s, "Win32_Keyboard", "Caption"), std::vector<std::string>{"Keyboard"});
    // A missing fixture file throws Error rather than giving an empty fixture.
    EXPECT_THROW(FixtureLocator::fromFile(dir / "missing.wmi"), Error);
}
