/*
 * Sets up a program folder in a temporary folder for benchmarks. The constructor points the
 * context at the folder, makes the tmp and report folders and copies the cached sample DATA in.
 * When asked, it opens the tables and reads the reference lists.
 */
#include "support/Workstation.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "register/ComputerOps.h"
#include "shell/Tables.h"
#include "support/SampleInstallation.h"

namespace kvq::bench {

namespace fs = std::filesystem;

Workstation::Workstation(std::string_view prefix, OpenTables open, int computers, int programsEach,
                         Spread spread)
    : folder(prefix) {
    ctx.setProgramFolder(folder.path());
    ctx.PATHTMP = folder.path() / "tmp";
    fs::create_directories(ctx.PATHTMP);
    fs::create_directories(ctx.PATHRPT);
    // Works on a copy, so changes a benchmark makes never reach the cached sample that other
    // Workstations copy.
    fs::copy(sampleInstallation(computers, programsEach, spread) / "DATA", ctx.PATHDATA,
             fs::copy_options::recursive);
    ctx.APPTYPE = kvq::AppType::Workstation;
    if (open == OpenTables::Yes) {
        if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
            // Throws rather than leave a workstation with closed tables; the reference lists are
            // read only after the tables open.
            throw std::runtime_error("tables do not open");
        }
        reg::loadReferenceLists(ctx);
    }
}

}  // namespace kvq::bench
