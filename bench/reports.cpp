// The registers over the sample installation of 10,000 computers with 30 programs each (and
// its devices). Each benchmark writes its register; beside it, the same run times one plain
// scan of the tables that register reads, once reading only the fields it reads (scan_ms) and
// once reading whole records (records_ms), and reports the ratios, so that a register that
// passes over a table once per listed row shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ComputerOps.h"
#include "reports/ChosenColumns.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/SampleInstallation.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

struct Workstation : bench::Workstation {
    Workstation() : bench::Workstation("kvq-bench-reports") {}
};

Workstation& station() {
    static Workstation ws;
    return ws;
}

struct Read {
    const char* alias;
    std::vector<std::string> fields;
};

// One pass over each table, reading the fields as a register reads them.
double scanMs(Context& ctx, const std::vector<Read>& reads) {
    const auto start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (const Read& r : reads) {
        ctx.db.table(r.alias).scan([&](dbf::Table& t) {
            for (const std::string& f : r.fields) {
                bytes += t.getString(f).size();
            }
        });
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One pass over each table reading every field of every record.
double recordScanMs(Context& ctx, const std::vector<Read>& reads) {
    const auto start = std::chrono::steady_clock::now();
    size_t values = 0;
    for (const Read& r : reads) {
        ctx.db.table(r.alias).scan([&](dbf::Table& t) {
            for (int i = 0; i < t.fieldCount(); ++i) {
                benchmark::DoNotOptimize(t.get(i));
                ++values;
            }
        });
    }
    benchmark::DoNotOptimize(values);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void runRegister(benchmark::State& state, const std::function<void(Context&)>& report,
                 const std::vector<Read>& reads) {
    Context& ctx = station().ctx;
    const double scan = scanMs(ctx, reads);
    const double records = recordScanMs(ctx, reads);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        report(ctx);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scan;
    state.counters["register_ms"] = mean;
    state.counters["ratio"] = mean / scan;
    state.counters["records_ms"] = records;
    state.counters["ratio_records"] = mean / records;
}

const Read kComp = {"COMP", {"ID_", "M_", "COMP_NAME", "INV_N"}};
const Read kSoft = {"SOFT", {"ID_COMP", "NAME_", "ID_LIC", "DATE_"}};

void Kestrova(benchmark::State& state) {
    runRegister(state, [](Context& c) { reports::REPKESTROVAH(c, "Реестр компьютеров с ПО"); },
                {kComp, kSoft});
}

void SoftTotals(benchmark::State& state) {
    runRegister(state, [](Context& c) { reports::REPSOFTH(c, "Общий реестр ПО"); },
                {{"SOFT", {"NAME_"}}});
}

void SoftByComputer(benchmark::State& state) {
    runRegister(state, [](Context& c) { reports::REPSOFTCOMPH(c, "Реестр ПО по компьютерам"); },
                {{"COMP", {"ID_", "COMP_NAME"}},
                 {"SOFT", {"ID_COMP", "NAME_", "ID_LIC", "DATE_", "PATH_"}}});
}

void Equipment(benchmark::State& state) {
    runRegister(state,
                [](Context& c) {
                    reports::REPCOMPDOPO(c, "Реестр компьютеров с дополнительным оборудованием");
                },
                {kComp, {"DOPO", {"ID_COMP", "ID_T", "ID_M", "INV_N", "DATE_"}}});
}

void Licences(benchmark::State& state) {
    runRegister(state, [](Context& c) { reports::REPSOFTLICH(c, "Реестр ПО по лицензиям"); },
                {{"SOFT", {"ID_LIC", "NAME_", "COUNT_"}}});
}

void OperatingSystems(benchmark::State& state) {
    runRegister(
        state, [](Context& c) { reports::REPOSH(c, "Реестр операционных систем"); },
        {{"COMP", {"OS_NAME", "OS_ID", "ID_", "COMP_NAME", "OS_DATE", "OS_LIC", "COUNT_"}}});
}

void chosen(Context& c, bool grouped) {
    std::vector<reports::AvailableColumn> available =
        reports::availableColumns(c.db.table("COMPSTRU"));
    reports::RegisterLayout layout;
    int cabinet = 0;
    for (size_t i = 0; i < available.size(); ++i) {
        const std::string& f = available[i].field;
        if (f == "COMP_NAME" || f == "INV_N" || f == "CABIN_" || f == "OS_LIC" || f == "CPU_" ||
            f == "id_") {
            layout.output.push_back(available[i]);
        }
        if (f == "CABIN_") {
            cabinet = static_cast<int>(i);
        }
    }
    layout.grouped = grouped;
    layout.groupIndex = cabinet;
    reports::EXPTO(c, c.PATHRPT / "Реестр компьютеров.html", available, layout, {});
}

const Read kChosen = {"COMP", {"M_", "COMP_NAME", "INV_N", "CABIN_", "OS_LIC", "CPU_", "ID_"}};

void ChosenColumns(benchmark::State& state) {
    runRegister(state, [](Context& c) { chosen(c, false); }, {kChosen});
}

void ChosenColumnsGrouped(benchmark::State& state) {
    runRegister(state, [](Context& c) { chosen(c, true); }, {kChosen});
}

}  // namespace

BENCHMARK(Kestrova)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SoftTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SoftByComputer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Equipment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Licences)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OperatingSystems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ChosenColumns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ChosenColumnsGrouped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
