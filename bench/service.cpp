// The service window of computers on the sample installation of 10,000 computers (25,000 works
// of computers in SRVC) and, with KVQ_BENCH_LARGE=1, of 100,000 (250,000 works): the session
// opened, the window made and one screen of it painted, offscreen. Beside it its floor: SRVC read
// once from the cache, as `cat` reads it. Prints the private memory an opening adds at its peak
// and what stays of all the openings once the window is closed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Context.h"
#include "platform/system/System.h"
#include "service/ServiceSession.h"
#include "service/gui/WinSrvc.h"
#include "shared/AnsweringDialogs.h"
#include "support/PrivateMemory.h"
#include "support/Timing.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_service";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)offscreen;
    return app;
}

struct Station : bench::Workstation {
    explicit Station(int computers)
        : bench::Workstation("kvq-bench-service", bench::OpenTables::Yes, computers) {
        ctx.dialogs = std::make_unique<test::AnsweringDialogs>(true);
    }
};

Station& station(int computers) {
    static std::map<int, std::unique_ptr<Station>> made;
    auto& s = made[computers];
    if (!s) {
        s = std::make_unique<Station>(computers);
    }
    return *s;
}

// The file read whole in parts of a megabyte, as cat reads it.
void readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> part(1 << 20);
    while (in.read(part.data(), static_cast<std::streamsize>(part.size())) || in.gcount() > 0) {
        benchmark::DoNotOptimize(part.data());
    }
}

void OpenServiceWindow(benchmark::State& state) {
    QApplication& app = application();
    // As the program does at its start.
    sys::giveBackLargeBlocks();
    Context& ctx = station(static_cast<int>(state.range(0))).ctx;
    std::vector<double> open;
    std::vector<double> floor;
    std::vector<double> peak;
    int shown = 0;
    ::malloc_trim(0);
    const std::uint64_t first = bench::privateMemory();
    for (auto _ : state) {
        ::malloc_trim(0);
        const std::uint64_t before = bench::privateMemory();
        bench::PrivateMemoryPeak watch;
        open.push_back(bench::millisecondsOf([&] {
            service::ServiceSession session(ctx, service::ServiceKind::Computers);
            service::WinSrvc window(session);
            benchmark::DoNotOptimize(window.grab());
            app.processEvents();
            shown = window.browse()->model()->rowCount();
        }));
        const std::uint64_t top = watch.stop();
        peak.push_back(static_cast<double>(top > before ? top - before : 0));
        floor.push_back(bench::millisecondsOf([&] { readWhole(ctx.PATHDATA / "srvc.dbf"); }));
    }
    state.counters["rows"] = shown;
    state.counters["open_ms"] = bench::median(open);
    state.counters["floor_ms"] = bench::median(floor);
    state.counters["ratio"] = bench::median(open) / bench::median(floor);
    state.counters["private_MB"] = bench::median(peak) / 1e6;
    // Not trimmed: what the heap keeps of the openings is what the program keeps.
    const std::uint64_t last = bench::privateMemory();
    state.counters["kept_MB"] = static_cast<double>(last > first ? last - first : 0) / 1e6;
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

BENCHMARK(OpenServiceWindow)->Apply(sizes);
