#pragma once
// The start of the program up to the main window of its run mode.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "platform/system/SingleInstance.h"

namespace kvq::shell {

// What the start-up learns from the system; main() fills it, tests give their own.
struct StartupEnvironment {
    std::vector<std::string> args;          // command-line arguments after the program name
    std::filesystem::path executable;       // full path of the running executable
    std::filesystem::path tempFolder;       // the system temporary folder
    std::string hostName;                   // the computer's network name
    std::filesystem::path mountRoot = "/";  // where the drive type is looked up

    std::string firstArgument() const { return args.empty() ? std::string() : args.front(); }
};

enum class RunMode { Quit, Workstation, Portable };

// Refuses a second start of the same executable: the stop box "Program Already Running" and
// false. On success `hold` keeps the lock for the life of the process.
bool claimSingleInstance(Context& ctx, const StartupEnvironment& env,
                         std::unique_ptr<sys::SingleInstance>& hold);

// The drive type of the folder that holds `root` (0 undetermined, 1 missing, 2 removable,
// 3 fixed, 4 network, 5 CD/DVD, 6 RAM disk).
int GETDRIVETYPE(const std::string& root, const std::filesystem::path& mountRoot = "/");

// Whether the first argument asks for the error-log notice: "d" or "D", blanks around ignored.
bool wantsErrorLogNotice(const std::string& firstArgument);

// The start after the single-instance check, in order: table engine settings, the error-log
// notice, the process-wide values, the Insert toggle, the folders (checked; DATA and BLANK
// must be there), `menus` (the menu colours), the run mode from the drive type, and in the
// portable mode the opening of the tables. Quit after a stop box that says why.
RunMode startUp(Context& ctx, const StartupEnvironment& env,
                const std::function<void(Context&)>& menus = {});

}  // namespace kvq::shell
