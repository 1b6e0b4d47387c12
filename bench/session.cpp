// A whole session on the sample installation of 10,000 computers (and 100,000 with
// KVQ_BENCH_LARGE=1), offscreen, through the main window's own menu where it has a window: the
// start (password, tables, list), a header click, a filter by cabinet and its removal, the card
// of a computer, the device window, the service windows of computers and of devices, then every
// register. Each window is shown, painted and closed. Prints the private memory (RssAnon) after
// each step, when its window is closed again, the highest value during the steps with a window,
// and the peak of the whole session, as counters and, in the order of the steps, on the standard
// output. The heap is not trimmed between steps: what it keeps is what the program keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Actions.h"
#include "platform/desktop/XdgDesktop.h"
#include "platform/system/System.h"
#include "register/gui/MainWin.h"
#include "shared/AnsweringDialogs.h"
#include "support/PrivateMemory.h"
#include "support/Registers.h"
#include "support/Workstation.h"

using namespace kvq;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_session";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)offscreen;
    return app;
}

double megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

// Triggers a menu item that opens a modal window; once the window is up it is painted, `inside`
// acts in it, and it is closed if it is still open. Returns when the window has closed.
void throughModal(reg::MainWin& win, const char* item,
                  const std::function<void(QDialog&)>& inside = {}) {
    auto* action = win.findChild<QAction*>(QString::fromLatin1(item));
    if (action == nullptr) {
        throw std::runtime_error(std::string("no menu item ") + item);
    }
    bool seen = false;
    std::function<void()> look;
    look = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(5, &win, look);
            return;
        }
        seen = true;
        benchmark::DoNotOptimize(dialog->grab());
        if (inside) {
            inside(*dialog);
        }
        if (dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
        }
    };
    QTimer::singleShot(0, &win, look);
    action->trigger();
    if (!seen) {
        throw std::runtime_error(std::string("no window from ") + item);
    }
}

template <class W>
W& child(QWidget& parent, const char* name) {
    auto* w = parent.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) {
        throw std::runtime_error(std::string("no ") + name);
    }
    return *w;
}

struct Station : bench::Workstation {
    explicit Station(int computers)
        : bench::Workstation("kvq-bench-session", bench::OpenTables::No, computers) {
        ctx.dialogs = std::make_unique<test::AnsweringDialogs>(true);
        ctx.desktop = std::make_unique<desktop::RecordingDesktop>();
        // The start reads the password from it.
        std::filesystem::copy_file(bench::sampleInstallation(computers) / "ini.dbf",
                                   ctx.PATHAPP / "ini.dbf");
    }
};

void WholeSession(benchmark::State& state) {
    QApplication& app = application();
    // As the program does at its start.
    sys::giveBackLargeBlocks();
    for (auto _ : state) {
        state.PauseTiming();
        auto station = std::make_unique<Station>(static_cast<int>(state.range(0)));
        Context& ctx = station->ctx;
        ::malloc_trim(0);  // what making the station took does not count
        const std::uint64_t before = bench::privateMemory();
        state.ResumeTiming();
        bench::PrivateMemoryPeak session;
        // After a step: what stays of it, against the memory before the session.
        const auto after = [&](const std::string& step) {
            app.processEvents();
            const std::uint64_t now = bench::privateMemory();
            state.counters[step + "_MB"] = megabytes(now > before ? now - before : 0);
            std::printf("%-28s after %7.1f MB\n", step.c_str(),
                        megabytes(now - std::min(now, before)));
        };
        // A step with a window: the highest value while it was open, and what stays.
        const auto windowStep = [&](const std::string& step, const std::function<void()>& run) {
            bench::PrivateMemoryPeak watch;
            run();
            const std::uint64_t top = watch.stop();
            state.counters[step + "_peak_MB"] = megabytes(top > before ? top - before : 0);
            std::printf("%-28s peak  %7.1f MB\n", step.c_str(),
                        megabytes(top - std::min(top, before)));
            after(step);
        };

        auto win = std::make_unique<reg::MainWin>(ctx, makeMainActions());
        win->show();
        if (!win->ENTERAPP("")) {
            state.SkipWithError("the start failed");
            return;
        }
        benchmark::DoNotOptimize(win->grab());
        after("start");

        QHeaderView* header = win->list()->horizontalHeader();
        emit header->sectionClicked(header->logicalIndex(2));
        benchmark::DoNotOptimize(win->grab());
        after("header_click");

        windowStep("filter", [&] {
            throughModal(*win, "Men26", [](QDialog& d) {
                child<QRadioButton>(d, "optCab").click();
                child<QComboBox>(d, "cboCab").setCurrentIndex(1);
                child<QPushButton>(d, "ButOk").click();
            });
        });
        windowStep("filter_off", [&] {
            throughModal(*win, "Men26",
                         [](QDialog& d) { child<QPushButton>(d, "ButCancel").click(); });
        });
        windowStep("card", [&] { throughModal(*win, "Men21"); });
        windowStep("devices", [&] { throughModal(*win, "Men41"); });
        windowStep("service_computers", [&] { throughModal(*win, "Men42"); });
        windowStep("service_devices", [&] { throughModal(*win, "Men43"); });
        for (const bench::RegisterWriter& w : bench::registerWriters()) {
            windowStep((std::string("register_") + w.page).c_str(), [&] { w.write(ctx, w.page); });
        }
        const std::uint64_t top = session.stop();
        state.counters["session_peak_MB"] = megabytes(top > before ? top - before : 0);
        state.counters["session_peak_whole_MB"] = megabytes(top);
        std::printf("%-28s peak  %7.1f MB (the whole process %.1f MB)\n", "session",
                    megabytes(top - std::min(top, before)), megabytes(top));
        state.PauseTiming();
        win->CLOSEBRWSP();
        win.reset();
        station.reset();
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("computers")->Arg(10000);
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        b->Arg(100000);
    }
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(WholeSession)->Apply(sizes);
