// The card of one stored computer in the sample installation (30 programs each): opening it
// (its programs and devices found in SOFT and DOPO) and saving it after a change of its
// programs (the old rows marked, the new ones appended). At 10,000 computers, and at 100,000
// with KVQ_BENCH_LARGE=1 in the environment.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "card/Card.h"
#include "card/CardSave.h"
#include "core/Context.h"
#include "register/ComputerOps.h"
#include "shared/AnsweringDialogs.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/FileCost.h"
#include "support/SampleInstallation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

struct Station {
    explicit Station(int computers) : folder("kvq-bench-card") {
        ctx.setProgramFolder(folder.path());
        ctx.PATHTMP = folder.path() / "tmp";
        fs::create_directories(ctx.PATHTMP);
        fs::copy(bench::sampleInstallation(computers) / "DATA", ctx.PATHDATA,
                 fs::copy_options::recursive);
        // An installation's tables are on the disk before its cards are saved: left dirty, the
        // copy's gigabytes would be written back by the first save's flush of SOFT.
        bench::syncAll();
        ctx.APPTYPE = kvq::AppType::Workstation;
        ctx.dialogs = std::make_unique<test::AnsweringDialogs>(true);
        if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
            throw std::runtime_error("tables do not open");
        }
        reg::loadReferenceLists(ctx);
    }
    bench::Folder folder;
    Context ctx;
};

Station& station(int computers) {
    static std::map<int, std::unique_ptr<Station>> made;
    auto& s = made[computers];
    if (!s) {
        s = std::make_unique<Station>(computers);
    }
    return *s;
}

// The card of the computer in the middle of COMP.
std::optional<card::Card> middleCard(Context& ctx) {
    dbf::Table& comp = ctx.db.table("COMP");
    comp.go(comp.recCount() / 2);
    return card::prepareCard(ctx, CardMode::Stored);
}

void OpenCard(benchmark::State& state) {
    Context& ctx = station(static_cast<int>(state.range(0))).ctx;
    size_t programs = 0;
    for (auto _ : state) {
        const auto card = middleCard(ctx);
        if (!card) {
            state.SkipWithError("no card");
            return;
        }
        programs = card->ASOFT.size();
    }
    state.counters["programs"] = static_cast<double>(programs);
}

void SaveCard(benchmark::State& state) {
    Context& ctx = station(static_cast<int>(state.range(0))).ctx;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto card = middleCard(ctx);
        if (!card || card->ASOFT.empty()) {
            state.SkipWithError("no card with programs");
            return;
        }
        card->ASOFT.front().name = "Program changed " + std::to_string(++round);
        card->LSAVESOFT = true;
        state.ResumeTiming();
        if (card::SAVEKART(ctx, *card, "bench") != card::SaveOutcome::Stored) {
            state.SkipWithError("not stored");
            return;
        }
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("computers")->Arg(10000);
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        b->Arg(100000);
    }
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}

}  // namespace

BENCHMARK(OpenCard)->Apply(sizes);
BENCHMARK(SaveCard)->Apply(sizes);
