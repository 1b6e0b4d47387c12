/*
 * Times a start-up routine on a copy of the sample installation against the time to copy that
 * data, for Google Benchmark. registerStartUpAgainstCopy registers the rounds. Each of the five
 * iterations in runStartUpAgainstCopy runs with timing paused, times an empty start, the start on
 * the data and the copy, and collects samples. Their medians become the counters.
 */
#include "support/StartUpRun.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "shell/ShippedTables.h"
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
    // percent 10 gives a step of 10 and deletes records 1, 11, 21 and so on, a tenth of them;
    // percent 0 or less returns before dividing.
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
    // Every iteration uses the same cached installation but works on a fresh copy, so the start-up
    // never sees changes left by an earlier round.
    const fs::path& sample = sampleInstallation(computers);
    const double dataBytes = static_cast<double>(folderBytes(sample / "DATA"));
    std::vector<double> start;
    std::vector<double> empty;
    std::vector<double> data;
    std::vector<double> copy;
    std::vector<double> ratio;
    std::vector<double> dataRatio;
    std::vector<double> peak;
    std::vector<double> resident;
    for (auto _ : state) {
        // Timing stays paused for the whole round, so only the counters below carry results.
        state.PauseTiming();
        {
            // The start on the shipped DATA, empty: what every start costs whatever it holds.
            Folder bare("kvq-bench-startup-empty");
            shell::writeShippedData(bare.path() / "DATA");
            // Flushes before timing, so writes still pending from the folder setup are not charged
            // to the start-up.
            syncAll();
            const double e = millisecondsOf([&] { startUp(bare.path()); });

            Folder program("kvq-bench-startup");
            copyFolder(sample / "DATA", program.path() / "DATA");
            deleteShare(program.path() / "DATA", percent);
            syncAll();
            ::malloc_trim(0);  // heap freed before does not hide what the start-up takes
            const std::uint64_t before = privateMemory();
            const std::uint64_t residentBefore = residentMemory();
            PrivateMemoryPeak watch;
            const double s = millisecondsOf([&] { startUp(program.path()); });
            const std::uint64_t top = watch.stop();
            const std::uint64_t residentTop = watch.residentPeak();
            syncAll();
            const double c = millisecondsOf([&] {
                copyFolder(program.path() / "DATA", program.path() / "COPY");
                if (percent > 0) {
                    syncAll();
                }
            });
            start.push_back(s);
            empty.push_back(e);
            data.push_back(s - e);
            copy.push_back(c);
            // A ratio above 1 means the start-up took longer than copying its data.
            ratio.push_back(s / c);
            dataRatio.push_back((s - e) / c);
            // The memory readings are unsigned, so a reading below the start value counts as 0
            // instead of wrapping.
            peak.push_back(static_cast<double>(top > before ? top - before : 0));
            resident.push_back(static_cast<double>(
                residentTop > residentBefore ? residentTop - residentBefore : 0));
        }
        state.ResumeTiming();
    }
    state.counters["start_ms"] = median(start);
    state.counters["empty_ms"] = median(empty);
    state.counters["data_ms"] = median(data);
    // The counter's name tells whether the copy time includes the sync.
    state.counters[percent > 0 ? "copy_sync_ms" : "copy_ms"] = median(copy);
    state.counters["ratio"] = median(ratio);
    state.counters["data_ratio"] = median(dataRatio);
    state.counters["data_MB"] = dataBytes / 1e6;
    state.counters["private_MB"] = median(peak) / 1e6;
    state.counters["private_share"] = median(peak) / dataBytes;
    state.counters["resident_MB"] = median(resident) / 1e6;
    state.counters["resident_share"] = median(resident) / dataBytes;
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
