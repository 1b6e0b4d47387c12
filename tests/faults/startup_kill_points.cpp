// A run of the program ended at a point where a crash matters, then the program started again on
// the same folder: every table must open, be a sound dBase III file and hold what it held before
// the operation or what the operation makes of it, and no temporary file may be left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/BackupList.h"
#include "backup/BackupOps.h"
#include "card/CardSave.h"
#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "platform/dbf/Workspace.h"
#include "platform/text/TextUtil.h"
#include "register/TransferImport.h"
#include "shared/Files.h"
#include "shell/Import.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"
#include "support/ScriptedDialogs.h"

using namespace kvq;
namespace fs = std::filesystem;
using test::endsAtPoint;
using test::Installation;
using Drive = test::Installation::Drive;

namespace {

const std::string kComputer = "c6123000042";

void append(const fs::path& file, const std::vector<std::pair<const char*, std::string>>& values) {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(file);
    t.appendBlank();
    for (const auto& [field, value] : values) {
        t.set(field, value);
    }
}

// The working copies as a portable run's card leaves them: one computer, two programs, a device.
void putWorkingCopies(const Installation& inst) {
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        const fs::path copy = inst.data() / (text::lowerAscii(alias) + "a.dbf");
        dbf::Workspace::create(copy, shell::shippedStructure(alias));
    }
    append(inst.data() / "compa.dbf", {{"ID_", kComputer}, {"COMNT_", "бухгалтерия"}});
    append(inst.data() / "softa.dbf", {{"ID_COMP", kComputer}, {"NAME_", "Редактор"}});
    append(inst.data() / "softa.dbf", {{"ID_COMP", kComputer}, {"NAME_", "Таблицы"}});
    append(inst.data() / "dopoa.dbf", {{"ID_COMP", kComputer}, {"ID_DEV", "d6123000043"}});
}

// What the portable mode's save does once the card is in the working copies.
void exportWorkingCopies(Context& ctx) {
    ctx.db.closeAll();
    if (!card::writeTransferFile(ctx, card::transferFileName(ctx, kComputer), kComputer).ok) {
        throw std::runtime_error("no transfer file");
    }
    for (const char* member : card::kTransferMembers) {
        fs::remove(ctx.PATHDATA / member);
    }
}

// A transfer file in PXW as the portable mode writes it.
void putTransferFile(const Installation& inst) {
    Context ctx;
    inst.prepare(ctx);
    putWorkingCopies(inst);
    exportWorkingCopies(ctx);
}

// A reference table with a deleted record, which the start-up's packing rewrites.
void putDeletedRecord(const Installation& inst) {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(inst.data() / "sotl.dbf");
    for (const char* name : {"Иванов", "Петров"}) {
        t.appendBlank();
        t.set("ID_", "00" + std::to_string(t.recno() + 8));
        t.set("NAME_", std::string(name));
    }
    t.deleteRecord();
}

// A backup of the shipped tables, then a computer, a responsible person and a cabinet more:
// the first and the last tables a restore renames differ from the backup.
void putBackupAndChanges(const Installation& inst) {
    {
        Context ctx;
        inst.prepare(ctx);
        if (backup::createBackup(ctx, ctx.PATHBACK, "перед").outcome != backup::Outcome::Done) {
            throw std::runtime_error("no backup");
        }
        ctx.db.closeAll();
    }
    append(inst.data() / "comp.dbf", {{"ID_", kComputer}});
    append(inst.data() / "soft.dbf", {{"ID_COMP", kComputer}, {"NAME_", "Редактор"}});
    append(inst.data() / "sotl.dbf", {{"ID_", "0002"}, {"NAME_", "Иванов"}});
    append(inst.data() / "ssrvc.dbf", {{"ID_", "0002"}, {"NAME_", "Чистка"}});
}

// An older installation in the program folder's "old" and a computer of its own here.
void putOlderInstallation(const Installation& inst) {
    const fs::path old = inst.app() / "old" / "DATA";
    shell::writeShippedData(old);
    append(old / "comp.dbf", {{"ID_", "c5000000001"}});
    append(old / "soft.dbf", {{"ID_COMP", "c5000000001"}, {"NAME_", "Таблицы"}});
    append(old / "sotl.dbf", {{"ID_", "0002"}, {"NAME_", "Петров"}});
    append(inst.data() / "comp.dbf", {{"ID_", kComputer}});
    append(inst.data() / "scab.dbf", {{"ID_", "0002"}, {"NAME_", "Кабинет 5"}});
}

void openTables(Context& ctx) {
    if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
        throw std::runtime_error("tables not opened");
    }
}

void importFile(Context& ctx, const Installation&) {
    openTables(ctx);
    if (reg::importTransfer(ctx, card::transferFileName(ctx, kComputer)) !=
        reg::ImportOutcome::Imported) {
        throw std::runtime_error("not imported");
    }
}

void restoreBackup(Context& ctx, const Installation&) {
    openTables(ctx);
    const std::vector<backup::BackupRow> rows = backup::listBackups(ctx.PATHBACK, ctx.CNAMEAPP);
    if (rows.size() != 1) {
        throw std::runtime_error("no backup listed");
    }
    dynamic_cast<test::ScriptedDialogs&>(*ctx.dialogs).answer(true);
    if (backup::restoreBackup(ctx, &rows.front(), {}) != backup::Outcome::Done) {
        throw std::runtime_error("not restored");
    }
}

void importOlderInstallation(Context& ctx, const Installation& inst) {
    openTables(ctx);
    auto& boxes = dynamic_cast<test::ScriptedDialogs&>(*ctx.dialogs);
    boxes.answerFolder(inst.app() / "old");
    boxes.answer(true);
    shell::COPYOLDVER(ctx);
    if (boxes.boxes.empty() || boxes.boxes.back().kind != "information") {
        throw std::runtime_error("older data not imported");
    }
}

// What a start after the run finds: the tables, and the transfer files by their bytes.
struct Found {
    Installation::Contents tables;
    std::map<std::string, std::string> transferFiles;
    bool operator==(const Found&) const = default;
};

Found found(const Installation& inst) {
    Found f{inst.contents(), {}};
    for (const auto& e : fs::directory_iterator(inst.pxw())) {
        f.transferFiles[e.path().filename().string()] = test::readFile(e.path());
    }
    return f;
}

struct Case {
    const char* what;
    fault::Point point;
    int passes;
    Drive drive;
    // What is there before the run, made the same way in every installation.
    std::function<void(const Installation&)> before;
    // The run, on a context the start-up has prepared.
    std::function<void(Context&, const Installation&)> run;
};

}  // namespace

TEST(StartupKillPoints, AStartAfterTheEndFindsTheOldOrTheNewTablesAndNoTemporaryFile) {
    using P = fault::Point;
    const auto packAtStart = [](Context& ctx, const Installation&) { openTables(ctx); };
    const auto exportCard = [](Context& ctx, const Installation& inst) {
        ctx.db.closeAll();
        putWorkingCopies(inst);
        exportWorkingCopies(ctx);
    };
    const std::vector<Case> cases = {
        {"import: the computer appended, its count not written", P::TableRecordsBeforeCount, 0,
         Drive::Fixed, putTransferFile, importFile},
        {"import: the computer in, its programs appended, not counted", P::TableRecordsBeforeCount,
         1, Drive::Fixed, putTransferFile, importFile},
        {"import: programs in, the device appended, not counted", P::TableRecordsBeforeCount, 2,
         Drive::Fixed, putTransferFile, importFile},
        {"start: a packed table written, not renamed", P::ReplaceBeforeRename, 0, Drive::Fixed,
         putDeletedRecord, packAtStart},
        {"transfer file written, not renamed", P::ContainerBeforeRename, 0, Drive::Removable,
         [](const Installation&) {}, exportCard},
        {"transfer file in place, not read back", P::TransferAfterRename, 0, Drive::Removable,
         [](const Installation&) {}, exportCard},
        {"restore: the first table renamed", P::GroupBetweenRenames, 0, Drive::Fixed,
         putBackupAndChanges, restoreBackup},
        {"restore: two tables renamed", P::GroupBetweenRenames, 1, Drive::Fixed,
         putBackupAndChanges, restoreBackup},
        {"restore: all but the last table renamed", P::GroupBetweenRenames, 9, Drive::Fixed,
         putBackupAndChanges, restoreBackup},
        {"older data: the computers emptied, refilled, not counted", P::TableRecordsBeforeCount, 0,
         Drive::Fixed, putOlderInstallation, importOlderInstallation},
        {"older data: the second table emptied, not renamed", P::ReplaceBeforeRename, 1,
         Drive::Fixed, putOlderInstallation, importOlderInstallation},
        {"older data: the cabinets emptied, not renamed", P::ReplaceBeforeRename, 8, Drive::Fixed,
         putOlderInstallation, importOlderInstallation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same run to its end in a twin installation gives the new state, none the old.
        Installation twin(c.drive);
        c.before(twin);
        {
            Context ctx;
            twin.prepare(ctx);
            c.run(ctx, twin);
        }
        ASSERT_EQ(twin.start(), std::vector<std::string>{});
        const Found fresh = found(twin);
        Installation untouched(c.drive);
        c.before(untouched);
        ASSERT_EQ(untouched.start(), std::vector<std::string>{});
        const Found old = found(untouched);

        Installation inst(c.drive);
        c.before(inst);
        ASSERT_TRUE(endsAtPoint(c.point, c.passes, [&] {
            Context ctx;
            inst.prepare(ctx);
            c.run(ctx, inst);
        }));
        EXPECT_EQ(inst.start(), std::vector<std::string>{});
        EXPECT_EQ(inst.tableFaults(), std::vector<std::string>{});
        EXPECT_EQ(inst.leftovers(), std::vector<fs::path>{});
        const Found after = found(inst);
        EXPECT_TRUE(after == old || after == fresh)
            << "comp.dbf holds " << after.tables.at("comp.dbf").size() << " records, soft.dbf "
            << after.tables.at("soft.dbf").size() << ", sotl.dbf "
            << after.tables.at("sotl.dbf").size() << "; " << after.transferFiles.size()
            << " transfer files";
    }
}
