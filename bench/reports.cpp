// The registers over the sample installation of 1,000, 10,000 and 100,000 computers with 30
// programs each (and their devices). Each register is timed writing its page, with the peak of
// private memory (RssAnon) it adds; beside each, in the same run, its floor: one pass over the
// tables it reads, reading the fields it reads as stored (up to their trailing blanks), plus
// writing a page of the size of
// its page the way a page is written (temporary file, flush to disk, rename).
// With KVQ_BENCH_LARGE=1 in the environment also 300,000 computers (about 7 GB of tables), to
// show what memory does past the sizes above.
// bench/register_table.py runs this and prints the table of ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/TextUtil.h"
#include "support/PrivateMemory.h"
#include "support/Registers.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

bench::Workstation& station(int computers) {
    // One size at a time on disk: the largest takes gigabytes.
    static std::unique_ptr<bench::Workstation> made;
    static int size = 0;
    if (!made || size != computers) {
        made.reset();
        made = std::make_unique<bench::Workstation>("kvq-bench-reports", bench::OpenTables::Yes,
                                                    computers, 30);
        size = computers;
    }
    return *made;
}

struct Read {
    const char* alias;
    std::vector<std::string> fields;
};

struct Register {
    const char* page;
    std::function<void(Context&, const std::string&)> write;
    std::vector<Read> reads;
};

const Read kComp = {"COMP", {"ID_", "M_", "COMP_NAME", "INV_N"}};
const Read kChosen = {"COMP", {"M_", "COMP_NAME", "INV_N", "CABIN_", "OS_LIC", "CPU_", "ID_"}};

// What each register's page reads, for its floor.
const std::map<std::string, std::vector<Read>>& readsByPage() {
    static const std::map<std::string, std::vector<Read>> kReads = {
        {"softlic", {{"SOFT", {"ID_LIC", "NAME_", "COUNT_"}}}},
        {"softcomp",
         {{"COMP", {"ID_", "COMP_NAME"}},
          {"SOFT", {"ID_COMP", "NAME_", "ID_LIC", "DATE_", "PATH_"}}}},
        {"kestrova",
         {{"COMP", {"ID_", "M_", "COMP_NAME"}}, {"SOFT", {"ID_COMP", "NAME_", "ID_LIC", "DATE_"}}}},
        {"os", {{"COMP", {"OS_NAME", "OS_ID", "ID_", "COMP_NAME", "OS_DATE", "OS_LIC", "COUNT_"}}}},
        {"softh", {{"SOFT", {"NAME_"}}}},
        {"chosen", {kChosen}},
        {"chosen_grouped", {kChosen}},
        {"compdopo", {kComp, {"DOPO", {"ID_COMP", "ID_T", "ID_M", "INV_N", "DATE_"}}}},
    };
    return kReads;
}

const std::map<std::string, Register>& registers() {
    static const std::map<std::string, Register> kRegisters = [] {
        std::map<std::string, Register> made;
        for (const bench::RegisterWriter& w : bench::registerWriters()) {
            made.emplace(w.name, Register{w.page, w.write, readsByPage().at(w.page)});
        }
        return made;
    }();
    return kRegisters;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void runRegister(benchmark::State& state, const std::string& name) {
    const Register& r = registers().at(name);
    const int computers = static_cast<int>(state.range(0));
    Context& ctx = station(computers).ctx;
    std::uint64_t added = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::uint64_t before = bench::privateMemory();
        bench::PrivateMemoryPeak peak;
        const auto start = std::chrono::steady_clock::now();
        r.write(ctx, r.page);
        state.SetIterationTime(msSince(start) / 1000.0);
        const std::uint64_t top = peak.stop();
        added = std::max(added, top > before ? top - before : 0);
    }
    const fs::path page = ctx.PATHRPT / (std::string(r.page) + ".html");
    state.counters["page_MB"] = static_cast<double>(fs::file_size(page)) / 1e6;
    state.counters["rss_added_MB"] = static_cast<double>(added) / 1e6;
}

// One pass over the tables reading the fields as stored, and the page's bytes written once.
void runFloor(benchmark::State& state, const std::string& name) {
    const Register& r = registers().at(name);
    const int computers = static_cast<int>(state.range(0));
    Context& ctx = station(computers).ctx;
    const fs::path page = ctx.PATHRPT / (std::string(r.page) + ".html");
    if (!fs::exists(page)) {
        r.write(ctx, r.page);
    }
    const uintmax_t size = fs::file_size(page);
    const std::string chunk(256 * 1024, 'x');
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        size_t bytes = 0;
        for (const Read& read : r.reads) {
            dbf::Table& t = ctx.db.table(read.alias);
            std::vector<int> fields;
            for (const std::string& f : read.fields) {
                fields.push_back(t.fieldIndex(f));
            }
            t.scan([&](dbf::Table& row) {
                for (const int f : fields) {
                    bytes += text::rtrimView(row.stored(f)).size();
                }
            });
        }
        benchmark::DoNotOptimize(bytes);
        files::AtomicFile out(ctx.PATHRPT / "floor.html");
        for (uintmax_t left = size; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, chunk.size()));
            out.stream().write(chunk.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        out.commit();
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    state.counters["page_MB"] = static_cast<double>(size) / 1e6;
}

std::vector<long> sizes() {
    std::vector<long> out = {1000, 10000, 100000};
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        out.push_back(300000);
    }
    return out;
}

const bool kRegistered = [] {
    for (const long computers : sizes()) {
        for (const auto& [name, reg] : registers()) {
            benchmark::RegisterBenchmark(
                name.c_str(), [name = name](benchmark::State& s) { runRegister(s, name); })
                ->Arg(computers)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            benchmark::RegisterBenchmark((name + "_floor").c_str(),
                                         [name = name](benchmark::State& s) { runFloor(s, name); })
                ->Arg(computers)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    return true;
}();

}  // namespace
