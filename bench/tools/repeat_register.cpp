// Writes one register of the sample installation again and again, for a profiler to watch:
// repeat_register NAME [times] [computers] [folder]. NAME is a register of bench_reports
// (Licences, SoftByComputer, ...). The installation is made before the first page; the time of
// each page and the processor's time it took (user and system) are printed. With a folder, the
// last page is copied there, to compare the pages of two builds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "support/Registers.h"
#include "support/Workstation.h"

using namespace kvq;

namespace {

double ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}
double userMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return ms(u.ru_utime);
}
double systemMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return ms(u.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME [times] [computers] [folder]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const int times = argc > 2 ? std::atoi(argv[2]) : 10;
    const int computers = argc > 3 ? std::atoi(argv[3]) : 10000;
    for (const bench::RegisterWriter& w : bench::registerWriters()) {
        if (w.name != name) {
            continue;
        }
        bench::Workstation ws("kvq-repeat", bench::OpenTables::Yes, computers, 30);
        for (int i = 0; i < times; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double user = userMs();
            const double system = systemMs();
            w.write(ws.ctx, w.page);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("%.1f ms, processor %.1f ms user %.1f ms system\n", took.count(),
                        userMs() - user, systemMs() - system);
        }
        if (argc > 4) {
            const std::filesystem::path page = std::string(w.page) + ".html";
            std::filesystem::create_directories(argv[4]);
            std::filesystem::copy_file(ws.ctx.PATHRPT / page, argv[4] / page,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return 0;
    }
    std::fprintf(stderr, "no register %s\n", name.c_str());
    return 2;
}
