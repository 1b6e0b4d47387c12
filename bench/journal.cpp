// What putting the changes on the disk costs, on the sample installation of 10,000 computers
// with 30 programs each: a card save of a stored computer (its 30 programs replaced), the same
// table writes without journal with and without their flush, and 100 transfer imports of 30
// programs each, also at 1,000 computers (and 100,000 with KVQ_BENCH_LARGE=1) to show that an
// import does not grow with the register; and the save of one record changed in a form (a
// device) with and without its journal. The restore of a backup at this size is timed in
// bench_backup (RestoreBackup).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "card/Card.h"
#include "card/CardSave.h"
#include "common/Container.h"
#include "equipment/DeviceForm.h"
#include "platform/dbf/Workspace.h"
#include "register/TransferImport.h"
#include "shared/AnsweringDialogs.h"
#include "shell/ShippedTables.h"
#include "support/Timing.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

struct Station : bench::Workstation {
    explicit Station(int computers = 10000)
        : bench::Workstation("kvq-bench-journal", bench::OpenTables::Yes, computers) {
        auto d = std::make_unique<test::AnsweringDialogs>(true);
        dialogs = d.get();
        ctx.dialogs = std::move(d);
        ctx.clock = std::make_unique<FixedClock>(LocalTime{dbf::Date{2024, 2, 14}, 37815470});
    }
    test::AnsweringDialogs* dialogs = nullptr;
};

// The computer in the middle of the register, current.
void toMiddle(Context& ctx) {
    dbf::Table& comp = ctx.db.select("COMP");
    comp.go(comp.recCount() / 2);
}

// "Сохранить" on the card of a stored computer: its 30 programs replaced by 30 others.
void CardSave30(benchmark::State& state) {
    Station ws;
    toMiddle(ws.ctx);
    for (auto _ : state) {
        auto card = card::prepareCard(ws.ctx, CardMode::Stored);
        if (!card || card->ASOFT.size() != 30) {
            state.SkipWithError("no card with 30 programs");
            return;
        }
        for (SoftRow& row : card->ASOFT) {
            row.comment = "saved";
        }
        card->LSAVECOMP = card->LSAVESOFT = true;
        card::SAVEKART(ws.ctx, *card, "saved");
    }
}

// The table writes of that save alone: 30 rows marked, 30 appended, the computer's record
// written over; no journal; then flushed (state.range(0) = 1) or not.
void CardSave30Writes(benchmark::State& state) {
    Station ws;
    toMiddle(ws.ctx);
    dbf::Table& comp = ws.ctx.db.table("COMP");
    dbf::Table& soft = ws.ctx.db.table("SOFT");
    const std::string id = comp.getString("ID_");
    for (auto _ : state) {
        std::vector<uint32_t> old;
        std::vector<dbf::Record> rows;
        soft.scanRecords(
            [&](dbf::Table& t) { old.push_back(t.recno()); },
            [&](const dbf::Table& t) { return !t.deleted() && t.getString("ID_COMP") == id; });
        for (const uint32_t r : old) {
            soft.go(r);
            dbf::Record row = soft.currentRecord();
            row.set("COMNT_", std::string("saved"));
            rows.push_back(std::move(row));
            soft.deleteRecord();
        }
        soft.append(rows);
        const dbf::Record computer = comp.currentRecord();
        comp.overwrite(computer);
        if (state.range(0) == 1) {
            ws.ctx.db.flush();
        }
    }
}

// 100 transfer files of one computer with 30 programs each, imported one after the other, into
// a register of state.range(0) computers.
void Import100(benchmark::State& state) {
    Station ws(static_cast<int>(state.range(0)));
    const fs::path work = ws.folder.path() / "portable";
    std::vector<fs::path> files;
    fs::create_directories(ws.ctx.PATHPXW);
    for (int i = 0; i < 100; ++i) {
        fs::create_directories(work);
        const std::string id = "c59000" + std::to_string(10000 + i);
        dbf::Workspace::create(work / "compa.dbf", shell::shippedStructure("COMP"));
        dbf::Workspace::create(work / "softa.dbf", shell::shippedStructure("SOFT"));
        dbf::Workspace::create(work / "dopoa.dbf", shell::shippedStructure("DOPO"));
        {
            dbf::Workspace w;
            auto& c = w.open(work / "compa.dbf");
            c.appendBlank();
            c.set("ID_", id);
            auto& s = w.open(work / "softa.dbf");
            for (int p = 0; p < 30; ++p) {
                s.appendBlank();
                s.set("ID_COMP", id);
                s.set("NAME_", "program " + std::to_string(p));
            }
        }
        files.push_back(ws.ctx.PATHPXW / (id + ".pxw"));
        if (!common::MERGEFILE(ws.ctx.PATHTMP, files.back(),
                               {work / "compa.dbf", work / "softa.dbf", work / "dopoa.dbf"}, true,
                               id)) {
            state.SkipWithError("no transfer file");
            return;
        }
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        bool imported = true;
        wall.push_back(bench::millisecondsOf([&] {
            for (const fs::path& f : files) {
                imported =
                    imported && reg::importTransfer(ws.ctx, f) == reg::ImportOutcome::Imported;
            }
        }));
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        if (!imported) {
            state.SkipWithError("not imported");
            return;
        }
    }
    // The wall time is mostly the flushes of the journal and the tables; the processor time
    // shows what the import itself does.
    state.counters["ms_per_file"] = bench::median(wall) / static_cast<double>(files.size());
    state.counters["cpu_ms_per_file"] = bench::median(cpu) / static_cast<double>(files.size());
}

// "Сохранить" in the form of a device in the middle of DOPO: as the form saves it, under the
// journal (state.range(0) = 1), or its field writes and their flush alone (0).
void DeviceFormSave(benchmark::State& state) {
    Station ws;
    dbf::Table& dopo = ws.ctx.db.select("DOPO");
    dopo.go(dopo.recCount() / 2);
    const uint32_t recno = dopo.recno();
    equipment::DeviceForm form = equipment::prepareDeviceForm(ws.ctx, EditMode::Edit);
    int n = 0;
    for (auto _ : state) {
        form.comment = "saved " + std::to_string(++n);
        if (state.range(0) == 1) {
            if (!equipment::DEVICESAVE(ws.ctx, form)) {
                state.SkipWithError("the device was not saved");
                return;
            }
            continue;
        }
        dopo.go(recno);
        for (const char* field :
             {"INV_N", "ID_T", "ID_M", "OTV_L", "CABIN_", "POST_", "DATE_", "ID_COMP"}) {
            dopo.set(field, dopo.get(field));
        }
        dopo.set("COMNT_", form.comment);
        dopo.commit();
    }
}

void importSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("computers")->Arg(1000)->Arg(10000);
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        b->Arg(100000);
    }
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(CardSave30)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CardSave30Writes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(Import100)->Apply(importSizes);
BENCHMARK(DeviceFormSave)
    ->ArgName("journal")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
