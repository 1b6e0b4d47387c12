// The whole reading of this computer (object queries, address, installed programs), timed and
// printed once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "collect/IpInfo.h"
#include "collect/SoftwareReading.h"
#include "collect/WmiReading.h"
#include "platform/sysinfo/LinuxSystem.h"

namespace {

// Builds a blank card with 14 hardware rows and 10 system rows. print later numbers these rows
// from 1.
kvq::CardState freshCard() {
    kvq::CardState card;
    card.ACOMPDATA.assign(14, kvq::CardRow{});
    card.ACOMPOS.assign(10, kvq::CardRow{});
    return card;
}

// Prints every hardware and system row numbered from 1, then the program count. It then prints at
// most the first ten programs as name, publisher, install date and folder, separated by bars.
void print(const kvq::CardState& card) {
    for (size_t i = 0; i < card.ACOMPDATA.size(); ++i) {
        std::printf("hardware %2zu: %s\n", i + 1, card.ACOMPDATA[i].value.c_str());
    }
    for (size_t i = 0; i < card.ACOMPOS.size(); ++i) {
        std::printf("system   %2zu: %s\n", i + 1, card.ACOMPOS[i].value.c_str());
    }
    std::printf("programs: %zu\n", card.ASOFT.size());
    for (size_t i = 0; i < card.ASOFT.size() && i < 10; ++i) {
        const auto& r = card.ASOFT[i];
        std::printf("  %s | %s | %s | %s\n", r.name.c_str(), r.publisher.c_str(),
                    r.installDate.c_str(), r.folder.c_str());
    }
}

// Everything the card reading does, providers made anew each time as a card opening does.
void BM_ReadThisMachine(benchmark::State& state) {
    // Static, so the card is printed only once per process, across all iterations and repeated
    // runs of this benchmark.
    static bool printed = false;
    for (auto _ : state) {
        // A new Context in every iteration, so the time to create its providers counts toward each
        // reading.
        auto ctx = std::make_unique<kvq::Context>();
        kvq::CardState card = freshCard();
        kvq::collect::WMIINFO(*ctx, card, "localhost");
        benchmark::DoNotOptimize(card.ACOMPDATA.data());
        if (!printed) {
            printed = true;
            print(card);
        }
    }
}
BENCHMARK(BM_ReadThisMachine)->Unit(benchmark::kMillisecond);

// The parts on their own.
void BM_ObjectQueries(benchmark::State& state) {
    // The locator is made once, outside the timed loop. Each iteration times the connection and
    // the queries.
    kvq::sysinfo::LinuxLocator locator;
    for (auto _ : state) {
        auto service = locator.ConnectServer("localhost");
        size_t n = 0;
        // Sixteen classes are queried. n adds up the rows they return, and DoNotOptimize keeps the
        // result so the queries cannot be dropped.
        for (const char* cls :
             {"Win32_ComputerSystem", "Win32_BIOS", "Win32_BaseBoard", "Win32_OnBoardDevice",
              "Win32_Processor", "Win32_PhysicalMemory", "Win32_DiskDrive", "Win32_LogicalDisk",
              "Win32_CDROMDrive", "Win32_VideoController", "Win32_SoundDevice",
              "Win32_NetworkAdapter", "Win32_DesktopMonitor", "Win32_Keyboard",
              "Win32_PointingDevice", "Win32_OperatingSystem"}) {
            n += service->ExecQuery(std::string("SELECT * FROM ") + cls).size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ObjectQueries)->Unit(benchmark::kMillisecond);

void BM_InstalledPrograms(benchmark::State& state) {
    for (auto _ : state) {
        kvq::Context ctx;
        // Each iteration builds a registry over the root folder "/". Its creation is timed
        // together with the two readings.
        ctx.registry = std::make_unique<kvq::registry::Registry>(kvq::registry::linuxRegistry("/"));
        std::vector<kvq::SoftRow> programs;
        // Both uninstall keys append into the same vector. The final size is therefore the total
        // from the two keys.
        kvq::collect::READSOFT(ctx, programs, kvq::registry::kUninstallKey);
        kvq::collect::READSOFT(ctx, programs, kvq::registry::kUninstallKey32);
        benchmark::DoNotOptimize(programs.size());
    }
}
BENCHMARK(BM_InstalledPrograms)->Unit(benchmark::kMillisecond);

void BM_Address(benchmark::State& state) {
    // The network object is made once, so only IPINFO is timed.
    kvq::net::LinuxNetwork network;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvq::collect::IPINFO(network));
    }
}
BENCHMARK(BM_Address)->Unit(benchmark::kMillisecond);

}  // namespace
