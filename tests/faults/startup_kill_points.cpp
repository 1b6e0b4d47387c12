// A run of the program ended at a point where a crash matters, then the program started again on
// the same folder: every table must open, be a sound dBase III file and hold what it held before
// the operation or what the operation makes of it, and no temporary file may be left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "card/CardSave.h"
#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "platform/dbf/Workspace.h"
#include "platform/text/TextUtil.h"
#include "register/TransferImport.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"

using namespace kvq;
namespace fs = std::filesystem;
using test::endsAtPoint;
using test::Installation;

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

// A transfer file in PXW as the portable mode writes it: one computer, two programs, a device.
fs::path putTransferFile(const Installation& inst) {
    Context ctx;
    inst.prepare(ctx);
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        const fs::path copy = ctx.PATHDATA / (text::lowerAscii(alias) + "a.dbf");
        dbf::Workspace::create(copy, shell::shippedStructure(alias));
    }
    append(ctx.PATHDATA / "compa.dbf", {{"ID_", kComputer}, {"COMNT_", "бухгалтерия"}});
    append(ctx.PATHDATA / "softa.dbf", {{"ID_COMP", kComputer}, {"NAME_", "Редактор"}});
    append(ctx.PATHDATA / "softa.dbf", {{"ID_COMP", kComputer}, {"NAME_", "Таблицы"}});
    append(ctx.PATHDATA / "dopoa.dbf", {{"ID_COMP", kComputer}, {"ID_DEV", "d6123000043"}});
    const fs::path file = card::transferFileName(ctx, kComputer);
    if (!card::writeTransferFile(ctx, file, kComputer).ok) {
        throw std::runtime_error("no transfer file");
    }
    for (const char* member : card::kTransferMembers) {
        fs::remove(ctx.PATHDATA / member);
    }
    return file;
}

// A reference table with a deleted record, which the start-up's packing rewrites.
void putDeletedRecord(const Installation& inst) {
    dbf::Workspace ws;
    dbf::Table& t = ws.open(inst.data() / "sotl.dbf");
    for (const char* name : {"Иванов", "Петров"}) {
        t.appendBlank();
        t.set("ID_", std::string("00") + std::to_string(t.recno() + 8));
        t.set("NAME_", std::string(name));
    }
    t.deleteRecord();
}

struct Case {
    const char* what;
    fault::Point point;
    int passes;
    // What is there before the run, made the same way in every installation.
    std::function<void(const Installation&)> before;
    // The run, on a context the start-up has prepared.
    std::function<void(Context&, const Installation&)> run;
};

void openTables(Context& ctx) {
    if (!OPENAPPDATA(ctx, ctx.PATHDATA)) {
        throw std::runtime_error("tables not opened");
    }
}

const auto importFile = [](Context& ctx, const Installation& inst) {
    openTables(ctx);
    const fs::path file = inst.pxw() / ("ws-07_" + kComputer + ".pxw");
    if (reg::importTransfer(ctx, file) != reg::ImportOutcome::Imported) {
        throw std::runtime_error("not imported");
    }
};

}  // namespace

TEST(StartupKillPoints, AStartAfterTheEndFindsTheOldOrTheNewTablesAndNoTemporaryFile) {
    const std::vector<Case> cases = {
        {"import: the computer appended, its count not written",
         fault::Point::TableRecordsBeforeCount, 0, putTransferFile, importFile},
        {"start: a packed table written, not renamed", fault::Point::ReplaceBeforeRename, 0,
         putDeletedRecord, [](Context& ctx, const Installation&) { openTables(ctx); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same operation run to its end in a twin installation gives the new content.
        Installation twin;
        c.before(twin);
        {
            Context ctx;
            twin.prepare(ctx);
            c.run(ctx, twin);
        }
        ASSERT_EQ(twin.start(), std::vector<std::string>{});
        const Installation::Contents fresh = twin.contents();

        Installation inst;
        c.before(inst);
        ASSERT_TRUE(endsAtPoint(c.point, c.passes, [&] {
            Context ctx;
            inst.prepare(ctx);
            c.run(ctx, inst);
        }));
        EXPECT_EQ(inst.start(), std::vector<std::string>{});
        EXPECT_EQ(inst.tableFaults(), std::vector<std::string>{});
        EXPECT_EQ(inst.leftovers(), std::vector<fs::path>{});
        const Installation::Contents after = inst.contents();

        Installation untouched;
        c.before(untouched);
        ASSERT_EQ(untouched.start(), std::vector<std::string>{});
        const Installation::Contents old = untouched.contents();
        EXPECT_TRUE(after == old || after == fresh)
            << "comp.dbf holds " << after.at("comp.dbf").size() << " records, soft.dbf "
            << after.at("soft.dbf").size();
    }
}
