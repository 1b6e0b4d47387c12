#pragma once
// A program folder with the shipped tables opened for a run mode, scripted dialogs, a fixed
// clock, a recording desktop, and this "computer" described by fixture providers.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Context.h"
#include "platform/desktop/XdgDesktop.h"
#include "platform/sysinfo/Fixture.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"
#include "support/RtfChecks.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kvq::test {

inline constexpr const char* kMachine = R"(
[Win32_ComputerSystem]
Manufacturer = "  Acme Computers  "
Domain = "OFFICE"
[Win32_Processor]
Name = "CPU {fast} 3.2"
[Win32_LogicalDisk]
DeviceID = "C:"
DriveType = 3
FileSystem = "ext4"
Size = 107374182400
FreeSpace = 53687091200
VolumeSerialNumber = "1A2B3C4D"
VolumeName = "@ROOT@"
[Win32_OperatingSystem]
Caption = "Debian GNU/Linux 12"
OSArchitecture = "64-bit"
Version = "6.1.0"
BuildNumber = "6.1.0-18-amd64"
SerialNumber = "0a1b2c3d"
RegisteredUser = "Ivanova"
WindowsDirectory = "C:\\WINDOWS"
InstallDate = "20230501120000.000000+000"
)";

inline constexpr const char* kKeys =
    "[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\editor]\n"
    "\"DisplayName\" = \"Editor 2.1\"\n\"Publisher\" = \"Editors Ltd\"\n"
    "\"InstallLocation\" = \"/opt/editor\"\n"
    "[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\viewer]\n"
    "\"DisplayName\" = \"Viewer 1.5\"\n\"Publisher\" = \"Viewers\"\n"
    "\"InstallLocation\" = \"/opt/viewer\"\n";

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class CardSetup {
  public:
    explicit CardSetup(kvq::AppType appType = kvq::AppType::Workstation) {
        ctx.setProgramFolder(dir.path() / "Kestrova-VQ");
        ctx.PATHTMP = dir / "tmp";
        for (const auto& p : {ctx.PATHTMP, ctx.PATHRPT, ctx.PATHPXW, ctx.PATHBLANK}) {
            std::filesystem::create_directories(p);
        }
        shell::writeShippedData(ctx.PATHDATA);
        shell::writeShippedIni(ctx.PATHAPP / "ini.dbf");
        std::filesystem::copy_file(
            std::filesystem::path(KVQ_SOURCE_DIR) / "resources/blank/kartcomp.rtf",
            ctx.PATHBLANK / "kartcomp.rtf");
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        ctx.dialogs = std::move(d);
        auto c = std::make_unique<FixedClock>(LocalTime{Date{2024, 2, 14}, 37815470});
        clock = c.get();
        ctx.clock = std::move(c);
        auto k = std::make_unique<desktop::RecordingDesktop>();
        desktop = k.get();
        ctx.desktop = std::move(k);
        ctx.APPTYPE = appType;
        ctx.COMPNAME = "WS-17";
        describeMachine();
    }

    // The object queries, uninstall keys and address of the fixture computer; its program
    // folders lie below machineRoot, which is also its drive C: for the executable scan.
    void describeMachine() {
        ctx.machineRoot = dir / "machine";
        std::string objects = kMachine;
        objects.replace(objects.find("@ROOT@"), 6, ctx.machineRoot.string());
        ctx.wmi =
            std::make_unique<sysinfo::FixtureLocator>(sysinfo::FixtureLocator::fromText(objects));
        ctx.registry = std::make_unique<registry::Registry>(registry::fixtureRegistry(kKeys));
        auto n = std::make_unique<net::FixedNetwork>();
        n->name = "ws-17";
        n->resolved = {{10, 0, 0, 17}};
        ctx.network = std::move(n);
        std::filesystem::create_directories(ctx.machineRoot / "opt/editor");
        std::filesystem::create_directories(ctx.machineRoot / "opt/viewer");
    }

    void open() { ASSERT_TRUE(shell::OPENAPPDATA(ctx, ctx.PATHDATA)); }

    std::string addRef(const char* alias, const std::string& code, const std::string& name) {
        auto& t = ctx.db.table(alias);
        t.appendBlank();
        t.set("ID_", code);
        t.set("NAME_", name);
        return code;
    }

    TempDir dir;
    Context ctx;
    ScriptedDialogs* dialogs = nullptr;
    FixedClock* clock = nullptr;
    desktop::RecordingDesktop* desktop = nullptr;
};

}  // namespace kvq::test
