/*
 * Builds a program folder in a temporary directory, drives the real start-up over it, and then
 * inspects what is left: the boxes shown on start, tables faulty by their bytes or to the engine,
 * table contents, and the program's temporary files. The constructor runs prepare once only to
 * learn the PATHTMP the start-up chose. start makes a fresh context on each call, so every
 * inspection works from the files on disk.
 */
#include "faults/support/Installation.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include "faults/support/DbaseBytes.h"
#include "platform/dbf/Workspace.h"
#include "platform/files/TempNames.h"
#include "platform/text/TextUtil.h"
#include "register/Start.h"
#include "shared/Files.h"
#include "shell/ShippedTables.h"
#include "support/ScriptedDialogs.h"

namespace kvq::test {

namespace fs = std::filesystem;

// mode_ is fixed here from the drive: Fixed must start as a workstation, any other drive as
// portable. prepare and start compare against it.
Installation::Installation(Drive drive)
    : mode_(drive == Drive::Fixed ? shell::RunMode::Workstation : shell::RunMode::Portable) {
    app_ = dir_ / "prog";
    shell::writeShippedData(app_ / "DATA");
    shell::writeShippedIni(app_ / "ini.dbf");
    fs::create_directories(app_ / "BLANK");
    fs::create_directories(dir_ / "tmp");
    const fs::path mounts = dir_ / "mounts";
    writeMountTree(mounts, app_, drive);
    env_.executable = app_ / "kestrova";
    env_.tempFolder = dir_ / "tmp";
    env_.hostName = "ws-07";
    env_.mountRoot = mounts;
    std::ofstream(env_.executable) << "program";
    // A first start makes the folders and says where its temporary folder is.
    Context ctx;
    // Only this context's PATHTMP is kept; the context itself goes at the end of the constructor.
    prepare(ctx);
    programTemp_ = ctx.PATHTMP;
}

void Installation::prepare(Context& ctx) const {
    ctx.dialogs = std::make_unique<ScriptedDialogs>();
    // A start-up that lands in the other run mode throws, so no test runs on the wrong mode.
    if (shell::startUp(ctx, env_) != mode_) {
        throw std::runtime_error("the installation does not start in its run mode");
    }
}

std::vector<std::string> Installation::start() const {
    Context ctx;
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The reference is taken before ownership moves into ctx, so the recorded boxes can still be
    // read after start-up.
    ScriptedDialogs& boxes = *dialogs;
    ctx.dialogs = std::move(dialogs);
    const shell::RunMode mode = startUp(ctx, env_);
    // Only the workstation goes on to open and pack the tables; the portable start-up has already
    // made its working copies.
    if (mode == shell::RunMode::Workstation) {
        reg::startWork(ctx, env_.firstArgument(), {});
    }
    ctx.db.closeAll();
    std::vector<std::string> shown;
    for (const RecordedBox& b : boxes.boxes) {
        shown.push_back(b.kind + " " + b.caption + ": " + b.text);
    }
    // A mode mismatch does not throw here. It is added as a line only when no box was shown to
    // explain it.
    if (mode != mode_ && shown.empty()) {
        shown.push_back("no start in its run mode");
    }
    return shown;
}

std::vector<std::string> Installation::tableFaults() const {
    std::vector<std::string> faults;
    for (const auto& e : fs::directory_iterator(data())) {
        if (text::upperAscii(e.path().extension().string()) != ".DBF") {
            continue;
        }
        const std::string name = e.path().filename().string();
        // The byte check comes first; only a file that passes it is opened by the engine.
        const std::string fault = dbaseFault(readFile(e.path()));
        if (!fault.empty()) {
            faults.push_back(name + ": " + fault);
            continue;
        }
        dbf::Workspace ws;
        dbf::Table* t = ws.tryOpen(e.path(), {}, dbf::Access::SharedReadOnly);
        if (t == nullptr) {
            faults.push_back(name + ": " + ws.lastError());
            continue;
        }
        // The values are discarded; they are read only so that damaged() below is asked after the
        // whole file has been read.
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->go(r);
            for (int f = 0; f < t->fieldCount(); ++f) {
                static_cast<void>(t->get(f));
            }
        }
        if (t->damaged()) {
            faults.push_back(name + ": damaged");
        }
    }
    return faults;
}

Installation::Contents Installation::contents() const {
    Contents all;
    for (const auto& e : fs::directory_iterator(data())) {
        if (text::upperAscii(e.path().extension().string()) != ".DBF") {
            continue;
        }
        dbf::Workspace ws;
        // open is used here, not tryOpen as in tableFaults, so a table the engine refuses is not
        // turned into a line.
        dbf::Table& t = ws.open(e.path(), {}, dbf::Access::SharedReadOnly);
        std::vector<std::string>& records = all[e.path().filename().string()];
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            t.go(r);
            // E.g. a deleted record with the values 0001 and Room 1 gives "*0001|Room 1".
            std::string record = t.deleted() ? "*" : "";
            for (int f = 0; f < t.fieldCount(); ++f) {
                record += (f > 0 ? "|" : "") + t.getTrimmed(t.field(f).name);
            }
            records.push_back(std::move(record));
        }
    }
    return all;
}

std::vector<fs::path> Installation::leftovers() const {
    std::vector<fs::path> left;
    // The error_code overloads skip a missing folder and stop a walk at its first error instead of
    // throwing.
    for (const fs::path& dir : {data(), pxw(), programTemp()}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (files::isOwnTemporary(it->path().filename().string())) {
                left.push_back(it->path());
            }
        }
    }
    return left;
}

}  // namespace kvq::test
