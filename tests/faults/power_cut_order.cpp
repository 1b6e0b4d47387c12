// The order in which the program's changes reach the disk. Each operation that writes under a
// journal runs with its durable steps recorded (platform/fault/Durable.h), and the steps must
// keep the rule that makes a power cut safe: the journal is on the disk before the first
// change, every change is on the disk before the journal goes, and the journal's removal is
// flushed too. Then every state a power cut between two steps could leave (each file written
// since its last flush either as flushed or as now) is put on the disk and the program started
// on it: the tables must be as before the operation or as after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "equipment/DeviceForm.h"
#include "faults/support/ChildRun.h"
#include "faults/support/Installation.h"
#include "faults/support/Register.h"
#include "plans/PlanEntries.h"
#include "plans/PlanSave.h"
#include "platform/fault/Durable.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/GroupReplace.h"
#include "reflists/CabinLogic.h"
#include "register/ComputerOps.h"
#include "register/TransferImport.h"
#include "service/ServiceForm.h"
#include "service/ServiceSession.h"
#include "shared/Files.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace kvq;
namespace fs = std::filesystem;
using fault::Durable;
using fault::DurableOp;
using test::Installation;

namespace {

std::string show(const DurableOp& op) {
    static const char* const kNames[] = {"write", "flush", "rename", "remove", "folder flush"};
    return std::string(kNames[static_cast<int>(op.op)]) + " " + op.path.string() +
           (op.to.empty() ? "" : " -> " + op.to.string());
}

// What breaks the rule in a log of durable steps of one change under the journal at `journal`
// (put in place by the log, or there before it), each as a text; none when the order is safe.
std::vector<std::string> orderFaults(const std::vector<DurableOp>& log, const fs::path& journal,
                                     bool existing = false) {
    std::vector<std::string> faults;
    const fs::path folder = journal.parent_path();
    const auto find = [&](size_t from, size_t to, const std::function<bool(const DurableOp&)>& is) {
        for (size_t i = from; i < to && i < log.size(); ++i) {
            if (is(log[i])) {
                return i;
            }
        }
        return log.size();
    };
    const auto flushOf = [](const fs::path& p) {
        return [p](const DurableOp& o) { return o.op == Durable::Flush && o.path == p; };
    };
    const auto folderFlushOf = [](const fs::path& f) {
        return [f](const DurableOp& o) { return o.op == Durable::FolderFlush && o.path == f; };
    };
    // Every rename takes a file whose bytes are on the disk.
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].op != Durable::Rename) {
            continue;
        }
        size_t lastWrite = log.size();
        for (size_t j = 0; j < i; ++j) {
            if (log[j].op == Durable::Write && log[j].path == log[i].path) {
                lastWrite = j;
            }
        }
        if (lastWrite < i && find(lastWrite, i, flushOf(log[i].path)) == log.size()) {
            faults.push_back("renamed unflushed: " + show(log[i]));
        }
    }
    // The steps from `first` on are under the journal.
    const size_t placed = find(0, log.size(), [&](const DurableOp& o) {
        return o.op == Durable::Rename && o.to == journal;
    });
    const size_t first = existing ? 0 : placed + 1;
    const size_t removed = find(first, log.size(), [&](const DurableOp& o) {
        return o.op == Durable::Remove && o.path == journal;
    });
    if ((!existing && placed == log.size()) || removed == log.size()) {
        faults.push_back("no journal put in place and removed");
        return faults;
    }
    // The journal is on the disk before the first change it covers.
    const size_t kept = existing ? 0 : find(placed, removed, folderFlushOf(folder));
    for (size_t i = first; i < removed; ++i) {
        if ((log[i].op == Durable::Write || log[i].op == Durable::Rename) && i < kept) {
            faults.push_back("changed before the journal was on the disk: " + show(log[i]));
        }
    }
    // Every change is on the disk before the journal goes.
    std::set<fs::path> written;
    for (size_t i = first; i < removed; ++i) {
        const DurableOp& o = log[i];
        if (o.op == Durable::Write) {
            written.insert(o.path);
        } else if (o.op == Durable::Flush) {
            written.erase(o.path);
        } else if (o.op == Durable::Rename) {
            written.erase(o.path);
            if (find(i, removed, folderFlushOf(o.to.parent_path())) == log.size()) {
                faults.push_back("rename not flushed before the journal went: " + show(o));
            }
        }
    }
    for (const fs::path& p : written) {
        faults.push_back("written and not flushed before the journal went: " + p.string());
    }
    // And its removal reaches the disk.
    if (find(removed, log.size(), folderFlushOf(folder)) == log.size()) {
        faults.push_back("the journal's removal not flushed");
    }
    return faults;
}

// Puts a recorded state on the disk: the regular files of the watched folders replaced by
// the state's files.
void putOnDisk(const fault::DiskState& state, const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.is_regular_file()) {
                fs::remove(e.path());
            }
        }
    }
    for (const auto& [path, bytes] : state) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
}

// Every state a power cut could leave: after each step, each unflushed file as flushed or as
// now (a file at a time; with all of them in one way or the other as well).
std::vector<fault::DiskState> powerCutStates() {
    std::set<fault::DiskState> states;
    for (const fault::PowerCut& cut : fault::recordedPowerCuts()) {
        states.insert(cut.flushed);
        fault::DiskState all = cut.flushed;
        for (const auto& [path, bytes] : cut.unflushed) {
            fault::DiskState one = cut.flushed;
            one[path] = bytes;
            states.insert(one);
            all[path] = bytes;
        }
        states.insert(all);
    }
    return {states.begin(), states.end()};
}

Installation::Contents startAndLook(const Installation& in) {
    EXPECT_EQ(in.start(), std::vector<std::string>{});
    EXPECT_EQ(in.tableFaults(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(in.app() / "savekart.jnl"));
    return in.contents();
}

test::ScriptedDialogs& boxesOf(Context& ctx) {
    return static_cast<test::ScriptedDialogs&>(*ctx.dialogs);
}

// A transfer file of a computer read in the portable mode.
std::string transferFile() {
    Installation stick(Installation::Drive::Removable);
    Context ctx;
    test::startOn(ctx, stick, true);
    test::saveCard(ctx, CardMode::Portable);
    for (const auto& e : fs::directory_iterator(stick.pxw())) {
        return test::readFile(e.path());
    }
    throw std::runtime_error("no transfer file");
}

struct Operation {
    const char* what;
    std::function<void(Context&, const Installation&)> run;
};

std::vector<Operation> operations() {
    return {
        {"card save of a stored computer",
         [](Context& ctx, const Installation&) { test::saveCard(ctx, CardMode::Stored); }},
        {"card save of a new computer",
         [](Context& ctx, const Installation&) { test::saveCard(ctx, CardMode::NewComputer); }},
        {"copy",
         [](Context& ctx, const Installation&) {
             ctx.db.select("COMP").go(1);
             boxesOf(ctx).answerForm(std::vector<FormValue>{true});
             EXPECT_TRUE(reg::copyComputer(ctx));
         }},
        {"delete",
         [](Context& ctx, const Installation&) {
             ctx.db.select("COMP").go(1);
             boxesOf(ctx).answer(true);
             EXPECT_TRUE(reg::deleteComputer(ctx));
         }},
        {"transfer import",
         [](Context& ctx, const Installation& in) {
             static const std::string bytes = transferFile();
             const fs::path file = in.pxw() / "reading.pxw";
             std::ofstream(file, std::ios::binary) << bytes;
             EXPECT_EQ(reg::importTransfer(ctx, file), reg::ImportOutcome::Imported);
         }},
        {"plan save",
         [](Context& ctx, const Installation&) {
             ctx.db.table("SCAB").locate(
                 [](const dbf::Table& t) { return t.getTrimmed("ID_") == "0001"; });
             const plans::Cabinet cabinet = plans::currentCabinet(ctx);
             std::vector<plans::PlanEntry> entries = plans::loadPlanEntries(ctx, cabinet.code);
             EXPECT_EQ(entries.size(), 2u);
             int n = 0;
             for (plans::PlanEntry& e : entries) {
                 e.pict = "PICT1";
                 e.row = 10 * ++n;
                 e.col = 20;
                 e.changed = true;
             }
             boxesOf(ctx).answer(true);
             boxesOf(ctx).answer(true);
             plans::SAVEPLANCAB(ctx, cabinet, {500, 350}, entries);
         }},
        // One record changed in a form.
        {"device form",
         [](Context& ctx, const Installation&) {
             ctx.db.select("DOPO").go(1);
             equipment::DeviceForm form = equipment::prepareDeviceForm(ctx, EditMode::Edit);
             form.type = {{"Printer"}, {"0001"}, 0};
             form.model = {{"Laser"}, {"0001"}, 0};
             form.inv = "INV-7";
             form.date = "14.02.2024";
             form.comment = "changed in the form";
             EXPECT_TRUE(equipment::DEVICESAVE(ctx, form));
         }},
        {"service form",
         [](Context& ctx, const Installation&) {
             service::ServiceSession session(ctx, service::ServiceKind::Computers);
             boxesOf(ctx).answerForm(std::vector<FormValue>{
                 FormChoice{1, {}}, dbf::Date{2024, 2, 14}, FormChoice{0, {}}, FormChoice{1, {}},
                 std::string("Petrov"), std::string("disk replaced")});
             EXPECT_TRUE(service::SRVCEDIT(session, EditMode::Add));
         }},
        {"reference list entry",
         [](Context& ctx, const Installation&) {
             ctx.db.table("SCAB").locate(
                 [](const dbf::Table& t) { return t.getTrimmed("ID_") == "0001"; });
             boxesOf(ctx).answerForm(
                 std::vector<FormValue>{std::string("Room A"), std::string("by the stairs")});
             EXPECT_TRUE(reflists::EDITCABIN(ctx, EditMode::Edit));
         }},
    };
}

}  // namespace

TEST(PowerCutOrder, EveryChangeUnderTheJournalIsOnTheDiskBeforeTheJournalGoes) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.what);
        Installation in;
        test::storeComputers(in);
        const Installation::Contents before = startAndLook(in);
        const std::vector<fs::path> folders = {in.app(), in.data()};
        std::vector<DurableOp> log;
        {
            Context ctx;
            test::startOn(ctx, in);
            ctx.db.flush();  // what the opening wrote is not the operation's
            fault::startRecording(folders);
            op.run(ctx, in);
            log = fault::stopRecording();
        }
        const std::vector<fault::DiskState> states = powerCutStates();
        const Installation::Contents after = startAndLook(in);
        ASSERT_NE(before, after);
        const fs::path journal = fs::weakly_canonical(in.app() / "savekart.jnl");
        std::string steps;
        for (const DurableOp& o : log) {
            steps += show(o) + "\n";
        }
        EXPECT_EQ(orderFaults(log, journal), std::vector<std::string>{}) << steps;
        // Every state a power cut could leave starts as before or as after.
        for (size_t i = 0; i < states.size(); ++i) {
            SCOPED_TRACE("power cut state " + std::to_string(i));
            putOnDisk(states[i], folders);
            const Installation::Contents now = startAndLook(in);
            EXPECT_TRUE(now == before || now == after);
        }
    }
}

// A group of files replaced together: the copies are on the disk before the journal names
// them, the renames before the journal goes.
TEST(PowerCutOrder, AGroupReplacementFlushesItsCopiesAndRenamesBeforeItsJournalGoes) {
    test::TempDir dir;
    const fs::path folder = fs::weakly_canonical(dir.path());
    for (const char* name : {"a.dbf", "b.dbf"}) {
        std::ofstream(folder / name) << "old " << name;
        std::ofstream(folder / (std::string("new-") + name)) << "new " << name;
    }
    fault::startRecording();
    {
        files::GroupReplace group(folder);
        std::string error;
        for (const char* name : {"a.dbf", "b.dbf"}) {
            ASSERT_TRUE(group.stage(folder / (std::string("new-") + name), folder / name, error));
        }
        ASSERT_TRUE(group.commit(error)) << error;
    }
    const std::vector<DurableOp> log = fault::stopRecording();
    EXPECT_EQ(test::readFile(folder / "b.dbf"), "new b.dbf");
    EXPECT_EQ(orderFaults(log, folder / files::kGroupReplaceJournal), std::vector<std::string>{});
}

// A file written whole (a page, a document, a container, a staged table): a power cut at any
// step leaves the old bytes or the new ones under its name, never an empty or partial file.
TEST(PowerCutOrder, AFileWrittenWholeIsOnTheDiskBeforeItTakesItsName) {
    test::TempDir dir;
    const fs::path folder = fs::weakly_canonical(dir.path());
    const fs::path target = folder / "page.htm";
    const std::string old = "old page", fresh(100000, 'n');
    test::writeFile(target, old);
    fault::startRecording({folder});
    ASSERT_TRUE(files::writeFileAtomically(target, fresh));
    fault::stopRecording();
    EXPECT_EQ(test::readFile(target), fresh);
    const std::vector<fault::DiskState> states = powerCutStates();
    ASSERT_GT(states.size(), 1u);
    for (const fault::DiskState& state : states) {
        const auto it = state.find(target);
        ASSERT_NE(it, state.end());
        EXPECT_TRUE(it->second == old || it->second == fresh)
            << it->second.size() << " bytes under the name";
    }
}

// A start after a run that ended with its changes made and the journal left: the undo's writes
// are on the disk before the journal goes.
TEST(PowerCutOrder, TheUndoAtTheStartIsOnTheDiskBeforeTheJournalGoes) {
    Installation in;
    test::storeComputers(in);
    ASSERT_TRUE(test::endsAtPoint(fault::Point::JournalChangesMade, 0, [&] {
        Context ctx;
        test::startOn(ctx, in);
        ctx.db.select("COMP").go(1);
        boxesOf(ctx).answer(true);
        reg::deleteComputer(ctx);
    }));
    const fs::path journal = fs::weakly_canonical(in.app() / "savekart.jnl");
    ASSERT_TRUE(fs::exists(journal));
    fault::startRecording();
    EXPECT_EQ(in.start(), std::vector<std::string>{});
    const std::vector<DurableOp> log = fault::stopRecording();
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(orderFaults(log, journal, true), std::vector<std::string>{});
}
