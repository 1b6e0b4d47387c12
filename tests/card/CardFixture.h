#pragma once
// A workstation for a run mode with the card's template, its program folder beside this
// "computer", which fixture providers describe.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SourcePaths.h"
#include "platform/sysinfo/Fixture.h"
#include "shared/Files.h"
#include "support/RtfChecks.h"
#include "support/Workstation.h"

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

class CardSetup : public Workstation {
  public:
    // The program folder lies beside the fixture computer's drive.
    explicit CardSetup(kvq::AppType appType = kvq::AppType::Workstation)
        : Workstation(appType, "Kestrova-VQ") {
        std::filesystem::copy_file(
            std::filesystem::path(KVQ_SOURCE_DIR) / "resources/blank/kartcomp.rtf",
            ctx.PATHBLANK / "kartcomp.rtf");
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
};

}  // namespace kvq::test
