// The computer register at start-up size: a DATA folder of 10,000 computers with 30 programs
// each. Times the start-up work (open and pack every table, build the list), a header-click
// order, and one screen of cells as the list's model reads them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include "support/BenchFolder.h"


#include <cctype>
#include <filesystem>
#include <string>

#include "core/Context.h"
#include "register/ComputerList.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

constexpr int kComputers = 10'000;
constexpr int kProgramsEach = 30;

using kvq::bench::Folder;

std::string code(int n) {
    std::string s = std::to_string(n);
    return std::string(4 - s.size(), '0') + s;
}

// The generated DATA folder, made once per run.
const fs::path& sampleData() {
    static Folder folder{"kvq-bench-register"};
    static const fs::path data = [] {
        const fs::path d = folder.path() / "DATA";
        shell::writeShippedData(d);
        dbf::Workspace ws;
        for (const char* alias : {"SCAB", "SOTL", "SLIC"}) {
            std::string file = alias;
            for (char& ch : file) {
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            auto& t = ws.open(d / (file + ".dbf"), alias);
            for (int i = 1; i <= 40; ++i) {
                t.appendBlank();
                t.set("ID_", code(i));
                t.set("NAME_", std::string(alias) + " entry " + std::to_string(41 - i));
            }
        }
        auto& comp = ws.open(d / "comp.dbf", "COMP");
        auto& soft = ws.open(d / "soft.dbf", "SOFT");
        uint32_t seed = 2024;
        for (int c = 0; c < kComputers; ++c) {
            seed = seed * 1103515245u + 12345u;
            const std::string id = "c4" + std::to_string(100000000 + c);
            comp.appendBlank();
            comp.set("ID_", id);
            for (const auto& row : shell::shippedDictionary()) {
                comp.set(row.field, row.name + " " + std::to_string((seed >> 8) % 1000));
            }
            comp.set("INV_N", "INV-" + std::to_string((seed >> 4) % 100000));
            comp.set("CABIN_", code(1 + (seed >> 12) % 40));
            comp.set("OTV_L", code(1 + (seed >> 16) % 40));
            comp.set("OS_LIC", code(1 + (seed >> 20) % 40));
            comp.set("COUNT_", 1.0);
            comp.set("M_", 1.0);
            for (int p = 0; p < kProgramsEach; ++p) {
                soft.appendBlank();
                soft.set("ID_COMP", id);
                soft.set("NAME_", "Program " + std::to_string((seed + p * 7919u) % 900));
                soft.set("PUBLISH_", std::string("Publisher"));
                soft.set("ID_LIC", std::string("0000"));
                soft.set("DATE_", Date{2023, 1 + p % 12, 1 + p % 28});
                soft.set("PATH_", "/usr/share/doc/program-" + std::to_string(p));
                soft.set("COUNT_", 1.0);
            }
        }
        return d;
    }();
    return data;
}

struct Workstation {
    Folder folder{"kvq-bench-register"};
    Context ctx;
    Workstation() {
        ctx.setProgramFolder(folder.path());
        fs::copy(sampleData(), ctx.PATHDATA, fs::copy_options::recursive);
        ctx.APPTYPE = "R";
    }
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
    sampleData();
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workstation>();
        state.ResumeTiming();
        if (!OPENAPPDATA(ws->ctx, ws->ctx.PATHDATA)) {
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

struct OpenRegister {
    Workstation ws;
    reg::ComputerList list{ws.ctx};
    OpenRegister() {
        OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA);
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
