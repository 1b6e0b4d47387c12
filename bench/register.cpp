// The computer register at start-up size: the sample installation of 10,000 computers with 30
// programs each. Times the start-up work (open and pack every table, build the list), a
// header-click order, and one screen of cells as the list's model reads them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/Context.h"
#include "register/ComputerList.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/SampleInstallation.h"
#include "support/StartUpRun.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

using kvq::bench::Folder;

struct Workstation : bench::Workstation {
    Workstation() : bench::Workstation("kvq-bench-register", bench::OpenTables::No) {}
};

int columnOf(const reg::ComputerList& list, const std::string& field) {
    for (size_t i = 0; i < list.columns().size(); ++i) {
        if (list.columns()[i].field == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Start-up: the tables opened and packed, the marks cleared, the list built.
void StartUp(benchmark::State& state) {
    bench::sampleInstallation();
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workstation>();
        state.ResumeTiming();
        if (!shell::OPENAPPDATA(ws->ctx, ws->ctx.PATHDATA)) {
            state.SkipWithError("tables do not open");
            return;
        }
        reg::ComputerList list(ws->ctx);
        benchmark::DoNotOptimize(list.rebuild());
        state.PauseTiming();
        ws.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole start-up of the register (tables opened and packed, marks cleared, the list built,
// everything closed) against cp -r of the same DATA folder.
const bool kStartUpRegistered = [] {
    bench::registerStartUpAgainstCopy("StartUpAgainstCopy", [](const fs::path& program) {
        Context ctx;
        ctx.setProgramFolder(program);
        ctx.APPTYPE = kvq::AppType::Workstation;
        if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
            throw std::runtime_error("tables do not open");
        }
        reg::ComputerList list(ctx);
        benchmark::DoNotOptimize(list.rebuild());
        ctx.db.closeAll();
    });
    return true;
}();

struct OpenRegister {
    Workstation ws;
    reg::ComputerList list{ws.ctx};
    OpenRegister() {
        shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA);
        list.rebuild();
    }
};

OpenRegister& openRegister() {
    static OpenRegister r;
    return r;
}

// The list build alone: reference lists, columns from the dictionary, the rows of COMP.
void BuildList(benchmark::State& state) {
    auto& r = openRegister();
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.list.rebuild());
    }
}
BENCHMARK(BuildList)->Unit(benchmark::kMillisecond);

// A header click: the temporary order on COMP and the rows read again.
void HeaderClick(benchmark::State& state, const char* field) {
    auto& r = openRegister();
    const int column = columnOf(r.list, field);
    if (column < 0) {
        state.SkipWithError("column not shown");
        return;
    }
    for (auto _ : state) {
        r.list.headerClick(column);
        benchmark::DoNotOptimize(r.list.rowCount());
    }
}
BENCHMARK_CAPTURE(HeaderClick, inventory, "INV_N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeaderClick, cabinet, "CABIN_")->Unit(benchmark::kMillisecond);

// How a header click grows with the list: installations of 1,000 to 100,000 computers (one
// program each, the list does not read SOFT); the time per computer should grow as log n.
void HeaderClickBySize(benchmark::State& state) {
    const int computers = static_cast<int>(state.range(0));
    Folder folder{"kvq-bench-register"};
    Context ctx;
    ctx.setProgramFolder(folder.path());
    fs::copy(bench::sampleInstallation(computers, 1) / "DATA", ctx.PATHDATA,
             fs::copy_options::recursive);
    ctx.APPTYPE = kvq::AppType::Workstation;
    shell::OPENAPPDATA(ctx, ctx.PATHDATA);
    reg::ComputerList list(ctx);
    list.rebuild();
    const int column = columnOf(list, "INV_N");
    for (auto _ : state) {
        list.headerClick(column);
        benchmark::DoNotOptimize(list.rowCount());
    }
    state.counters["us_per_computer"] = benchmark::Counter(
        static_cast<double>(computers) * 1e-6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(HeaderClickBySize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the view asks for one screen: 40 rows of every column, in the middle of the list.
void ScreenOfCells(benchmark::State& state) {
    auto& r = openRegister();
    const int columns = static_cast<int>(r.list.columns().size());
    for (auto _ : state) {
        for (int row = 5000; row < 5040; ++row) {
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(r.list.cellText(row, c));
            }
            benchmark::DoNotOptimize(r.list.marked(row));
        }
    }
}
BENCHMARK(ScreenOfCells)->Unit(benchmark::kMicrosecond);

}  // namespace
