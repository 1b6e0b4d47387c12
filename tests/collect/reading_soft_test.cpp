/*
 * Checks how programs are read from a text fixture of the registry against folders under a
 * temporary machine root, and how the address of this computer is picked. READSOFT appends rows
 * for the entries of one uninstall key to the vector it is given and returns that same vector. A
 * second call with the other key therefore adds to the first call's rows. Each folder's write time
 * is set to a fixed date, which the rows then show as their date. IPINFO is run over a fixed
 * network of host name, resolved addresses and interfaces.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "collect/IpInfo.h"
#include "collect/SoftwareReading.h"
#include "support/TempDir.h"

using namespace kvq;
namespace fs = std::filesystem;

namespace {

// Folders below a machine root, each last written on 1 July 2020 at noon.
void makeFolder(const fs::path& p) {
    // tm_year counts from 1900 and tm_mon from 0, so 120 and 6 give 1 July 2020, which the rows
    // show as "01.07.2020". An isdst of -1 leaves daylight saving time for mktime to decide.
    fs::create_directories(p);
    std::tm tm{};
    tm.tm_year = 120;
    tm.tm_mon = 6;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const utimbuf t{std::mktime(&tm), std::mktime(&tm)};
    // A failed ASSERT here returns only from this helper; the test goes on.
    ASSERT_EQ(utime(p.c_str(), &t), 0);
}

// Each section is a key path and the text after its subkey names the case. The expected rows show
// the rules. "Удалить Alpha" with version " 1.0 " and publisher "  Acme  " becomes "Alpha 1.0" and
// "Acme". Gamma without a version keeps a trailing blank. Entries with no name, only removed
// words, an MsiExec or RunDll32 uninstall string, an unexpanded %ProgramFiles% folder, a spuninst
// folder or a missing folder are not listed. Alpha is listed once, as is "Later 1.0", taken from
// the entry whose folder exists.
const char* kEntries =
    R"(
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\01]
"DisplayName" = "Удалить Alpha"
"DisplayVersion" = " 1.0 "
"InstallLocation" = "/apps/one"
"Publisher" = "  Acme  "
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\02 point keeps no version]
"DisplayName" = "Beta 2.5"
"DisplayVersion" = "2.5.1"
"InstallDir" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\03 no version leaves a blank]
"DisplayName" = "Gamma"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\04]
"DisplayName" = "Security Update for Beta"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\05]
"DisplayName" = "Sound Driver"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\06 lower case is listed]
"DisplayName" = "driver update tool"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\07 no name]
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\08 only removed words]
"DisplayName" = " Только Удаление "
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\09 icon]
"DisplayName" = "Icon App 1.0"
"DisplayIcon" = "\"C:\\Apps\\app.exe\",0"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\10 product code]
"DisplayName" = "Package App 1.0"
"UninstallString" = "MsiExec.exe /X{12345678-1234}"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\11 rundll]
"DisplayName" = "Control App 1.0"
"UninstallString" = "C:\\Windows\\RunDll32.exe C:\\Apps\\setup.dll"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\12 short form]
"DisplayName" = "Short App 1.0"
"InstallLocation" = "/apps/PROGRA~1/Two"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\13 unexpanded]
"DisplayName" = "Env App 1.0"
"InstallLocation" = "%ProgramFiles%\\Env"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\14 quoted backslash]
"DisplayName" = "Quoted App 1.0"
"InstallLocation" = "\"/apps/one\\\""
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\15 same name]
"DisplayName" = "Alpha"
"DisplayVersion" = "1.0"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\16 service pack folder]
"DisplayName" = "Patch 1.0"
"InstallLocation" = "/apps/one/spuninst"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\17 missing folder]
"DisplayName" = "Later 1.0"
"InstallLocation" = "/apps/nothing"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\18 same name, folder there]
"DisplayName" = "Later 1.0"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\19 one trailing backslash goes]
"DisplayName" = "Slash App 1.0"
"InstallLocation" = "/apps/one\\"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\a listed by the first key]
"DisplayName" = "Alpha"
"DisplayVersion" = "1.0"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\b]
"DisplayName" = "Delta 4.0"
"InstallLocation" = "/apps/one"
"Publisher" = "Delta Inc."
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\)"
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
    "cccccccccccccccccccccccccccccccccccccccccccccccc"
    R"(]
"DisplayName" = "Too long a key name 1.0"
"InstallLocation" = "/apps/one"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\d after the long name]
"DisplayName" = "Epsilon 1.0"
"InstallLocation" = "/apps/one"
)";

}  // namespace

TEST(ReadingSoft, RulesOfOneKeyAndTheSecond) {
    test::TempDir root;
    makeFolder(root / "apps/one");
    makeFolder(root / "apps/Program Files/Two");
    // The folder is named literally "C:\Apps", which is where the icon entry's path leads.
    makeFolder(root / "C:\\Apps");
    Context ctx;
    ctx.machineRoot = root.path();
    ctx.registry = std::make_unique<registry::Registry>(registry::fixtureRegistry(kEntries));
    std::vector<SoftRow> programs;

    collect::READSOFT(ctx, programs, registry::kUninstallKey);
    // Entries come in key order. "Icon App 1.0" takes its folder from the quoted part of
    // DisplayIcon, PROGRA~1 reads as "Program Files", and one trailing backslash is dropped.
    const std::vector<SoftRow> first = {
        {"Alpha 1.0", "Acme", "0000", "01.07.2020", "/apps/one"},
        {"Beta 2.5", "", "0000", "01.07.2020", "/apps/one"},
        {"Gamma ", "", "0000", "01.07.2020", "/apps/one"},
        {"driver update tool ", "", "0000", "01.07.2020", "/apps/one"},
        {"Icon App 1.0", "", "0000", "01.07.2020", "C:\\Apps"},
        {"Short App 1.0", "", "0000", "01.07.2020", "/apps/Program Files/Two"},
        {"Later 1.0", "", "0000", "01.07.2020", "/apps/one"},
        {"Slash App 1.0", "", "0000", "01.07.2020", "/apps/one"},
    };
    EXPECT_EQ(programs, first);

    // The second key adds to the rows; a name of 128 characters ends its enumeration.
    const auto& all = collect::READSOFT(ctx, programs, registry::kUninstallKey32);
    // The call returns the very vector it was given.
    EXPECT_EQ(&all, &programs);
    // Of the second key only Delta is new. Its Alpha duplicates the first key's row, and Epsilon
    // comes after the long name.
    ASSERT_EQ(programs.size(), first.size() + 1);
    EXPECT_EQ(programs.back(),
              (SoftRow{"Delta 4.0", "Delta Inc.", "0000", "01.07.2020", "/apps/one"}));
}

TEST(ReadingSoft, KeysThatCannotBeOpened) {
    Context ctx;
    // With an empty registry the key cannot be opened, so the row already present is kept and
    // nothing is added.
    ctx.registry = std::make_unique<registry::Registry>(registry::fixtureRegistry(""));
    std::vector<SoftRow> programs;
    programs.push_back({"Kept", "", "", "", ""});
    collect::READSOFT(ctx, programs, registry::kUninstallKey32);
    EXPECT_EQ(programs.size(), 1u);
    // A 32-bit process reads the native programs through the 64-bit view.
    ctx.registry = std::make_unique<registry::Registry>(registry::fixtureRegistry(
        "%wow64\n[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\x]"
        "\n\"DisplayName\" = \"Native 1.0\"\n"
        "\"InstallLocation\" = \"/\"\n"));
    EXPECT_TRUE(collect::ISWOW64VQ(*ctx.registry));
    collect::READSOFT(ctx, programs, registry::kUninstallKey);
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1].name, "Native 1.0");
    EXPECT_EQ(collect::GETREGVAR(*ctx.registry, registry::Root::LocalMachine,
                                 std::string(registry::kUninstallKey) + "\\x", "DisplayName"),
              "Native 1.0");
}

// The first resolved address outside 127.x wins. Otherwise the first interface that is up and not
// loopback is used, and when there is neither the address is 0.0.0.0.
TEST(ReadingIp, AddressOfThisComputer) {
    using net::Interface;
    const Interface lo{"lo", true, true, {127, 0, 0, 1}};
    const Interface downEth{"eth0", false, false, {192, 168, 1, 2}};
    const Interface upEth{"eth1", true, false, {10, 1, 2, 3}};
    struct Case {
        const char* what;
        std::optional<std::string> name;
        std::vector<net::Ipv4> resolved;
        std::vector<Interface> ifaces;
        const char* address;
    };
    const std::vector<Case> cases = {
        {"first resolved, loopback skipped",
         "pc",
         {{127, 0, 1, 1}, {10, 0, 0, 5}, {10, 0, 0, 6}},
         {upEth},
         "10.0.0.5"},
        {"only loopback resolved", "pc", {{127, 0, 1, 1}}, {lo, downEth, upEth}, "10.1.2.3"},
        {"not resolvable", "pc", {}, {lo, upEth}, "10.1.2.3"},
        {"no host name", std::nullopt, {}, {upEth}, "10.1.2.3"},
        {"nothing but loopback", "pc", {{127, 0, 1, 1}}, {lo, downEth}, "0.0.0.0"},
    };
    // Each case gets a fresh fixed network, and the case's description is printed on a mismatch.
    for (const auto& c : cases) {
        net::FixedNetwork n;
        n.name = c.name;
        n.resolved = c.resolved;
        n.ifaces = c.ifaces;
        EXPECT_EQ(collect::IPINFO(n), c.address) << c.what;
    }
}
