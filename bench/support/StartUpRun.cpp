#include "support/StartUpRun.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "support/BenchFolder.h"
#include "support/FileCost.h"
#include "support/PrivateMemory.h"
#include "support/SampleInstallation.h"
#include "support/Timing.h"

namespace fs = std::filesystem;

namespace kvq::bench {
namespace {

// Every tenth SOFT record marked deleted.
void deleteShare(const fs::path& data, int percent) {
    if (percent <= 0) {
        return;
    }
    dbf::Workspace ws;
    dbf::Table& soft = ws.open(data / "soft.dbf");
    const uint32_t step = static_cast<uint32_t>(100 / percent);
    for (uint32_t r = 1; r <= soft.recCount(); r += step) {
        soft.go(r);
        soft.deleteRecord();
    }
}

}  // namespace

void runStartUpAgainstCopy(benchmark::State& state, const StartUp& startUp) {
    const int computers = static_cast<int>(state.range(0));
    const int percent = static_cast<int>(state.range(1));
    const fs::path& sample = sampleInstallation(computers);
    const double dataBytes = static_cast<double>(folderBytes(sample / "DATA"));
    std::vector<double> start;
    std::vector<double> copy;
    std::vector<double> ratio;
    std::vector<double> peak;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Folder program("kvq-bench-startup");
            copyFolder(sample / "DATA", program.path() / "DATA");
            deleteShare(program.path() / "DATA", percent);
            syncAll();
            ::malloc_trim(0);  // heap freed before does not hide what the start-up takes
            const std::uint64_t before = privateMemory();
            PrivateMemoryPeak watch;
            const double s = millisecondsOf([&] { startUp(program.path()); });
            const std::uint64_t top = watch.stop();
            syncAll();
            const double c = millisecondsOf([&] {
                copyFolder(program.path() / "DATA", program.path() / "COPY");
                if (percent > 0) {
                    syncAll();
                }
            });
            start.push_back(s);
            copy.push_back(c);
            ratio.push_back(s / c);
            peak.push_back(static_cast<double>(top > before ? top - before : 0));
        }
        state.ResumeTiming();
    }
    state.counters["start_ms"] = median(start);
    state.counters[percent > 0 ? "copy_sync_ms" : "copy_ms"] = median(copy);
    state.counters["ratio"] = median(ratio);
    state.counters["data_MB"] = dataBytes / 1e6;
    state.counters["private_MB"] = median(peak) / 1e6;
    state.counters["private_share"] = median(peak) / dataBytes;
}

void registerStartUpAgainstCopy(const char* name, const StartUp& startUp) {
    auto* b = benchmark::RegisterBenchmark(
        name, [startUp](benchmark::State& state) { runStartUpAgainstCopy(state, startUp); });
    b->ArgNames({"computers", "deleted"})->Unit(benchmark::kMillisecond)->Iterations(5);
    b->Args({10000, 0})->Args({10000, 10});
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        b->Args({100000, 0})->Args({100000, 10});
    }
}

}  // namespace kvq::bench
