#pragma once
// The process-wide values of one running program, the open tables and the injected services.
// main.cpp makes the only real one; tests make as many as they like, each in its own folders.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "platform/dbf/Workspace.h"
#include "platform/desktop/Desktop.h"
#include "platform/net/HostNetwork.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/Wmi.h"

namespace kvq {

using Rgb = std::array<int, 3>;

struct CardState;

// The run mode the start chose: the workstation with the register, or the portable collector.
enum class AppType { Unset, Workstation, Portable };

// The letter the error log shows for it: "R", "K", or empty before the choice.
constexpr const char* appTypeLetter(AppType t) {
    return t == AppType::Workstation ? "R" : t == AppType::Portable ? "K" : "";
}

// One row of a reference list: {code as stored, name trimmed}.
struct RefRow {
    std::string code;
    std::string name;
    bool operator==(const RefRow&) const = default;
};
using RefList = std::vector<RefRow>;

struct Context {
    // Product.
    std::string CNAMEAPP = "Kestrova-VQ";
    std::string CVER = "2.7";

    // Folders. Each data folder is the program folder's sub-folder; PATHTMP lies in the system
    // temporary folder.
    std::filesystem::path PATHAPP;
    std::filesystem::path PATHTMP;
    std::filesystem::path PATHRPT;
    std::filesystem::path PATHDATA;
    std::filesystem::path PATHPXW;
    std::filesystem::path PATHBLANK;
    std::filesystem::path PATHBACK;
    std::filesystem::path PATHCAB;

    std::string COMPNAME;  // network name of this computer
    AppType APPTYPE = AppType::Unset;

    // Colours.
    std::array<Rgb, 3> ACLR = {Rgb{245, 245, 245}, Rgb{220, 220, 220}, Rgb{164, 164, 164}};
    Rgb CLRMAIN = {200, 200, 200};
    std::array<unsigned, 3> ACLRRGB = {15790320, 15790320, 12500670};

    // The card being shown, if any (it owns its values; see core/CardState.h).
    const CardState* openCard = nullptr;
    // Called when the values the error log lists change (a card loaded or closed), so that the
    // entry made ahead for a fatal signal shows them.
    std::function<void()> stateChanged;

    // Values of the main window (workstation mode only).
    RefList ASPISLIC;
    RefList ASPISCAB;
    RefList ASPISOTL;
    double KWIDHT = 1.0;
    std::string CABOTLFILTER;
    std::vector<std::string> AFLD;
    std::string CPAR1;

    // Reference lists (reflists): shared by name by the windows that build them with
    // SPISTOARRAY while they are open: equipment types, all models, kinds of service work.
    RefList ASPISOBT;
    RefList ASPISOBM;
    RefList ASPSRVC;

    // Device window (equipment), built when it opens: the computers a device can belong to
    // (first the empty row, then {ID_, designation} under the computer filter) and the two usage
    // texts.
    RefList ASPISCOM;
    std::vector<std::string> AISP;

    // Insert toggle of the text boxes: on from the start.
    bool insertMode = true;

    // The open tables by alias; their headers are dated by the clock below.
    dbf::Workspace db{[this] { return clock->now().date; }};

    // Injected services.
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    std::unique_ptr<desktop::Desktop> desktop;

    // Reading this computer (collect): object queries, the uninstall keys, host name and
    // address. Empty ones are filled with this machine's when the reading starts. The install
    // folders of programs are looked up below machineRoot.
    std::unique_ptr<sysinfo::Locator> wmi;
    std::unique_ptr<registry::Registry> registry;
    std::unique_ptr<net::HostNetwork> network;
    std::filesystem::path machineRoot = "/";

    // Sets PATHAPP and every folder that hangs off it (PATHTMP is left alone).
    void setProgramFolder(const std::filesystem::path& app);
};

}  // namespace kvq
