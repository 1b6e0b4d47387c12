// The device window over the sample installation (10,000 computers and their devices): opening
// it, reading the rows, a header click, the two registers and the labels of every device.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "SourcePaths.h"
#include "core/Context.h"
#include "equipment/DeviceLabels.h"
#include "equipment/DeviceList.h"
#include "equipment/DeviceRegisters.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/SampleInstallation.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

struct Workstation : bench::Workstation {
    // The constructor opens the device tables once, so DOPO is ready before any benchmark uses it.
    Workstation() : bench::Workstation("kvq-bench-equipment") { equipment::openDevices(ctx); }
};

// Function-local static: the sample installation is built on first use and then shared by every
// benchmark in this file.
Workstation& station() {
    static Workstation ws;
    return ws;
}

void OpenWindow(benchmark::State& state) {
    Context& ctx = station().ctx;
    for (auto _ : state) {
        benchmark::DoNotOptimize(equipment::openDevices(ctx));
    }
    // The counter shows how many records DOPO holds after the loop, which gives the scale of each
    // opening.
    state.counters["devices"] = ctx.db.table("DOPO").recCount();
}

// The rows of the list and the cells of one screen of them.
void ListRows(benchmark::State& state) {
    Context& ctx = station().ctx;
    equipment::DeviceList list(ctx);
    for (auto _ : state) {
        list.refresh();
        // Reads at most 30 rows, one screen. Columns run from 2 up to kDeviceColumnCount
        // inclusive, so column 1 is never read.
        for (int row = 0; row < 30 && row < list.rowCount(); ++row) {
            for (int c = 2; c <= equipment::kDeviceColumnCount; ++c) {
                benchmark::DoNotOptimize(
                    list.cellText(row, static_cast<equipment::DeviceColumn>(c)));
            }
        }
    }
}

void HeaderClick(benchmark::State& state) {
    Context& ctx = station().ctx;
    for (auto _ : state) {
        // The argument is the clicked column; 2 and 3 are registered below.
        equipment::HCLICKDOPO(ctx, static_cast<int>(state.range(0)));
    }
    // Drops the orders left on DOPO after the clicks, so the benchmarks that run later see the
    // table without them.
    ctx.db.table("DOPO").dropOrders();
}

void DeviceRegister(benchmark::State& state) {
    Context& ctx = station().ctx;
    for (auto _ : state) {
        benchmark::DoNotOptimize(equipment::deviceRegisterPage(ctx));
    }
}

void TypeRegister(benchmark::State& state) {
    Context& ctx = station().ctx;
    for (auto _ : state) {
        benchmark::DoNotOptimize(equipment::typeRegisterPage(ctx));
    }
}

// Every device marked, on the shipped sheet of eight blocks.
void Labels(benchmark::State& state) {
    Context& ctx = station().ctx;
    dbf::Table& dopo = ctx.db.select("DOPO");
    // Marks every device, so labels are filled for all of them. The mark is cleared again after
    // the loop so that other benchmarks see an unmarked table.
    dopo.replaceAll("M_", 1.0);
    // The template is read once from the source tree, outside the timed loop.
    const std::string shipped =
        test::readFile(fs::path(KVQ_SOURCE_DIR) / "resources/blank/lbldev.rtf");
    for (auto _ : state) {
        benchmark::DoNotOptimize(equipment::fillDeviceLabels(ctx, shipped));
    }
    dopo.replaceAll("M_", 0.0);
}

}  // namespace

BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(ListRows)->Unit(benchmark::kMillisecond);
// Registers the header-click benchmark twice, once for column 2 and once for column 3.
BENCHMARK(HeaderClick)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(TypeRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(Labels)->Unit(benchmark::kMillisecond);
