#pragma once
// An installed program folder for tests that end a process part way and then start the program
// on what it left: the shipped tables, ini.dbf without a password, a temporary folder, and a
// mount tree in which the folder lies on a fixed disk (the workstation) or, when asked, on a USB
// stick (the portable mode).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/Startup.h"
#include "support/MountTree.h"
#include "support/TempDir.h"

namespace kvq::test {

class Installation {
  public:
    using Drive = test::Drive;
    explicit Installation(Drive drive = Drive::Fixed);

    const std::filesystem::path& app() const { return app_; }
    std::filesystem::path data() const { return app_ / "DATA"; }
    std::filesystem::path pxw() const { return app_ / "PXW"; }
    // The program's own temporary folder (PATHTMP) under the system one.
    const std::filesystem::path& programTemp() const { return programTemp_; }
    const shell::StartupEnvironment& environment() const { return env_; }

    // Runs the start-up (not the workstation's opening of the tables; the portable mode's
    // start-up opens its working copies) for a context that is to work on this installation,
    // e.g. in a forked child, with boxes recorded and unanswered.
    void prepare(Context& ctx) const;

    // What the program does on start before the user sees the tables: the start-up (with its
    // clean-up of what an ended run left) and the main window's opening and packing of the
    // tables (in the portable mode the start-up's making of the working copies); then every
    // table is closed again. The text of every box it showed; none when it
    // came to work.
    std::vector<std::string> start() const;

    // "<file>: <fault>" for each table file in DATA that is not a sound dBase III file by its
    // bytes or that the engine cannot open and read through.
    std::vector<std::string> tableFaults() const;

    // Every table of DATA by file name: its records in file order, each its trimmed values
    // joined by "|", deleted ones with a leading "*".
    using Contents = std::map<std::string, std::vector<std::string>>;
    Contents contents() const;

    // The program's temporary files and folders in DATA, PXW and the temporary folder.
    std::vector<std::filesystem::path> leftovers() const;

  private:
    shell::RunMode mode_;
    TempDir dir_;
    std::filesystem::path app_;
    shell::StartupEnvironment env_;
    std::filesystem::path programTemp_;
};

}  // namespace kvq::test
