// The service window of computers over SRVC holding 25,000 and 250,000 works of computers (the
// sample installation of 10,000 computers, its SRVC filled up): the session opened, the window
// made and one screen of it painted, offscreen. Prints the private memory the opening added.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ComputerOps.h"
#include "service/ServiceSession.h"
#include "service/gui/WinSrvc.h"
#include "shared/AnsweringDialogs.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/PrivateMemory.h"
#include "support/SampleInstallation.h"
#include "support/Timing.h"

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

// SRVC of the sample filled up with works of computers to `rows` of them.
struct Station {
    explicit Station(int rows) : folder("kvq-bench-service") {
        ctx.setProgramFolder(folder.path());
        ctx.PATHTMP = folder.path() / "tmp";
        fs::create_directories(ctx.PATHTMP);
        fs::create_directories(ctx.PATHRPT);
        fs::copy(bench::sampleInstallation() / "DATA", ctx.PATHDATA, fs::copy_options::recursive);
        ctx.APPTYPE = kvq::AppType::Workstation;
        ctx.dialogs = std::make_unique<test::AnsweringDialogs>(true);
        if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
            throw std::runtime_error("tables do not open");
        }
        reg::loadReferenceLists(ctx);
        dbf::Table& srvc = ctx.db.table("SRVC");
        const uint32_t have =
            srvc.count([](const dbf::Table& t) { return t.getString("ID_T").starts_with("9999"); });
        std::vector<dbf::Record> more;
        for (uint32_t r = 1; have + more.size() < static_cast<uint32_t>(rows); ++r) {
            srvc.go(1 + r % srvc.recCount());
            if (!srvc.getString("ID_T").starts_with("9999")) {
                continue;
            }
            dbf::Record copy = srvc.currentRecord();
            copy.set("DESCR_", "Work " + std::to_string(r));
            more.push_back(std::move(copy));
        }
        srvc.append(more);
        srvc.commit();
    }
    bench::Folder folder;
    Context ctx;
};

Station& station(int rows) {
    static std::map<int, std::unique_ptr<Station>> made;
    auto& s = made[rows];
    if (!s) {
        s = std::make_unique<Station>(rows);
    }
    return *s;
}

void OpenServiceWindow(benchmark::State& state) {
    QApplication& app = application();
    Context& ctx = station(static_cast<int>(state.range(0))).ctx;
    std::vector<double> peak;
    int shown = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const std::uint64_t before = bench::privateMemory();
        bench::PrivateMemoryPeak watch;
        {
            service::ServiceSession session(ctx, service::ServiceKind::Computers);
            service::WinSrvc window(session);
            benchmark::DoNotOptimize(window.grab());
            app.processEvents();
            shown = window.browse()->model()->rowCount();
        }
        const std::uint64_t top = watch.stop();
        peak.push_back(static_cast<double>(top > before ? top - before : 0));
    }
    state.counters["rows"] = shown;
    state.counters["private_MB"] = bench::median(peak) / 1e6;
}

}  // namespace

BENCHMARK(OpenServiceWindow)
    ->ArgName("rows")
    ->Arg(25000)
    ->Arg(250000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
