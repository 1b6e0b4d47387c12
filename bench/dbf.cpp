// The table engine on 100,000 records shaped like the software table: append, full scan,
// locate, a temporary order and pack, in records per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include "support/BenchFolder.h"
#include "support/FileCost.h"
#include "support/StartUpRun.h"
#include "support/Timing.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "shared/Files.h"

namespace fs = std::filesystem;
using namespace kvq;
using namespace kvq::dbf;

namespace {

constexpr int kRecords = 100'000;

const Structure kSoft = {
    {"ID_COMP", FieldType::Character, 10, 0}, {"NAME_", FieldType::Character, 100, 0},
    {"PUBL_", FieldType::Character, 60, 0},   {"ID_LIC", FieldType::Character, 4, 0},
    {"D_INST", FieldType::Character, 10, 0},  {"PATH_", FieldType::Character, 100, 0},
    {"COMNT_", FieldType::Character, 60, 0},  {"COUNT_", FieldType::Numeric, 5, 0}};

using kvq::bench::Folder;

struct Row {
    std::string computer, name, publisher, licence, path;
};

// kRecords software rows: 30 programs on each of a few thousand computers.
template <typename F>
void forEachRow(F&& f) {
    static const char* kPublishers[] = {"ООО Разработчик", "Microsoft Corporation", "Яндекс",
                                        "The Document Foundation", "1С-Софт"};
    uint32_t seed = 12345;
    Row row;
    for (int i = 0; i < kRecords; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int program = static_cast<int>(seed >> 16) % 700;
        row.computer = std::string("c") + std::to_string(4000000 + i / 30);
        row.name = (program % 3 == 0 ? "Программа " : "Program ") + std::to_string(program);
        row.publisher = kPublishers[program % 5];
        row.licence = std::string("000") + std::to_string(program % 7);
        row.path = "/usr/share/doc/package-" + std::to_string(program);
        f(row);
    }
}

// The fields of one row, into the table's current record or into a record in memory.
template <typename Target>
void setRow(Target& to, const Row& row) {
    to.set("ID_COMP", row.computer);
    to.set("NAME_", row.name);
    to.set("PUBL_", row.publisher);
    to.set("ID_LIC", row.licence);
    to.set("D_INST", "01.02.2024");
    to.set("PATH_", row.path);
    to.set("COUNT_", 1.0);
}

// Fills a table with the rows, one appended record at a time.
void fill(Table& t) {
    forEachRow([&](const Row& row) {
        t.appendBlank();
        setRow(t, row);
    });
}

// The same rows built in memory and appended in one write, as the card save and the import of
// a transfer file append theirs.
void fillBuilt(Table& t) {
    std::vector<Record> records;
    records.reserve(kRecords);
    forEachRow([&](const Row& row) {
        Record r = t.blankRecord();
        setRow(r, row);
        records.push_back(std::move(r));
    });
    t.append(records);
}

// One filled table shared by the reading benchmarks.
const fs::path& sample() {
    static Folder folder;
    static const fs::path path = [] {
        const fs::path p = folder.path() / "soft.dbf";
        Workspace::create(p, kSoft);
        Workspace ws;
        fill(ws.open(p));
        return p;
    }();
    return path;
}

void perRecord(benchmark::State& state, int64_t records) {
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_Append(benchmark::State& state) {
    Folder folder;
    int64_t n = 0;
    for (auto _ : state) {
        const fs::path p = folder.path() / "append.dbf";
        Workspace::create(p, kSoft);
        Workspace ws;
        fill(ws.open(p));
        n += kRecords;
    }
    perRecord(state, n);
}

// The same append into an empty table beside one write of the bytes it leaves in the file, in
// the same run: the median of the appends against the median of three such writes after each
// append (one write alone varies too much on a busy machine).
template <void (*Fill)(Table&)>
void appendAgainstOneWrite(benchmark::State& state) {
    Folder folder;
    const fs::path p = folder.path() / "append.dbf";
    const fs::path copy = folder.path() / "copy.dbf";
    std::vector<double> appends;
    std::vector<double> writes;
    for (auto _ : state) {
        state.PauseTiming();
        Workspace::create(p, kSoft);  // one small file flushed to disk: not the append
        state.ResumeTiming();
        appends.push_back(kvq::bench::millisecondsOf([&] {
            Workspace ws;
            Fill(ws.open(p));
        }));
        state.PauseTiming();
        const std::string bytes = kvq::test::readFile(p);
        for (int i = 0; i < 3; ++i) {
            writes.push_back(
                kvq::bench::millisecondsOf([&] { kvq::bench::writeOnce(copy, bytes); }));
            fs::remove(copy);
        }
        state.ResumeTiming();
    }
    const double append = kvq::bench::median(appends);
    const double write = kvq::bench::median(writes);
    state.counters["append_ms"] = append;
    state.counters["write_ms"] = write;
    state.counters["ratio"] = append / write;
}

void BM_AppendAgainstOneWrite(benchmark::State& state) {
    appendAgainstOneWrite<fill>(state);
}

void BM_AppendBuiltAgainstOneWrite(benchmark::State& state) {
    appendAgainstOneWrite<fillBuilt>(state);
}

void BM_FullScan(benchmark::State& state) {
    Workspace ws;
    Table& t = ws.open(sample(), "SOFT", Access::SharedReadOnly);
    int64_t n = 0;
    for (auto _ : state) {
        size_t chars = 0;
        for (t.goTop(); !t.eof(); t.skip()) {
            chars += t.getTrimmed("NAME_").size();
        }
        benchmark::DoNotOptimize(chars);
        n += kRecords;
    }
    perRecord(state, n);
}

void BM_Locate(benchmark::State& state) {
    Workspace ws;
    Table& t = ws.open(sample(), "SOFT", Access::SharedReadOnly);
    const std::string last = "c" + std::to_string(4000000 + (kRecords - 1) / 30);
    int64_t n = 0;
    for (auto _ : state) {
        const bool found =
            t.locate([&](const Table& x) { return x.getTrimmed("ID_COMP") == last; });
        benchmark::DoNotOptimize(found);
        n += kRecords;
    }
    perRecord(state, n);
}

void BM_TemporaryOrder(benchmark::State& state) {
    Workspace ws;
    Table& t = ws.open(sample(), "SOFT", Access::SharedReadOnly);
    int64_t n = 0;
    for (auto _ : state) {
        t.setOrder("lic_name", [](const Table& x) {
            return Key{x.getString("ID_LIC"), x.getString("NAME_")};
        });
        uint32_t visited = 0;
        for (t.goTop(); !t.eof(); t.skip()) {
            ++visited;
        }
        benchmark::DoNotOptimize(visited);
        t.dropOrders();
        n += kRecords;
    }
    perRecord(state, n);
}

void BM_Pack(benchmark::State& state) {
    Folder folder;
    const fs::path p = folder.path() / "pack.dbf";
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(sample(), p, fs::copy_options::overwrite_existing);
        Workspace ws;
        Table& t = ws.open(p);
        for (uint32_t r = 1; r <= t.recCount(); r += 10) {
            t.go(r);
            t.deleteRecord();
        }
        state.ResumeTiming();
        t.pack();
        n += kRecords;
    }
    perRecord(state, n);
}

// The engine's part of the start-up: every table of the sample installation's DATA folder
// opened exclusively and packed, then closed, against cp -r of the folder.
const bool kStartUpRegistered = [] {
    kvq::bench::registerStartUpAgainstCopy(
        "BM_OpenAndPackAgainstCopy", [](const fs::path& program) {
            Workspace ws;
            int n = 0;
            for (const auto& e : fs::directory_iterator(program / "DATA")) {
                if (e.path().extension() == ".dbf") {
                    ws.open(e.path(), "T" + std::to_string(++n)).pack();
                }
            }
            ws.closeAll();
        });
    return true;
}();

}  // namespace

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendAgainstOneWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendBuiltAgainstOneWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemporaryOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);
