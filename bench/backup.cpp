// Backups of the sample installation (10,000 computers with 30 programs each; with
// KVQ_BENCH_LARGE=1 also 100,000): creating and restoring one, beside a plain copy of the DATA
// folder, zlib at level 6 over the same files, and tar with gzip (level 6) packing and unpacking
// the folder. The generated installations lie in the temporary folder (TMPDIR): 100,000
// computers take about 4 GB, and as much again for the copy a bench works on.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backup/BackupOps.h"
#include "shared/AnsweringDialogs.h"
#include "shared/Files.h"
#include "shell/Tables.h"
#include "support/BenchFolder.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

// The sample installation, with a place for the backups and dialogs that say yes to every
// question and keep every box, for the reason of a failure.
struct Station : bench::Workstation {
    test::AnsweringDialogs* dialogs = nullptr;
    explicit Station(int computers)
        : Workstation("kvq-bench-backup", bench::OpenTables::Yes, computers) {
        fs::create_directories(ctx.PATHBACK);
        auto d = std::make_unique<test::AnsweringDialogs>(true);
        dialogs = d.get();
        ctx.dialogs = std::move(d);
    }
    std::string lastBox() const {
        return dialogs->boxes.empty() ? std::string() : dialogs->boxes.back().text;
    }
};

// One per size, made the first time it is asked for.
Station& station(const benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<Station>> made;
    auto& ws = made[state.range(0)];
    if (!ws) {
        ws = std::make_unique<Station>(static_cast<int>(state.range(0)));
    }
    return *ws;
}

// Runs a command of the system; false when it did not end well.
bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::vector<fs::path> dataFiles(const fs::path& data) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(data)) {
        if (e.is_regular_file()) {
            files.push_back(e.path());
        }
    }
    return files;
}

std::uint64_t dataBytes(const fs::path& data) {
    std::uint64_t n = 0;
    for (const fs::path& f : dataFiles(data)) {
        n += fs::file_size(f);
    }
    return n;
}

void setSizes(benchmark::State& state, std::uint64_t in, std::uint64_t out) {
    state.counters["data_MB"] = static_cast<double>(in) / 1e6;
    state.counters["out_MB"] = static_cast<double>(out) / 1e6;
    state.counters["ratio"] = in == 0 ? 0.0 : static_cast<double>(out) / static_cast<double>(in);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in));
}

void CreateBackup(benchmark::State& state) {
    Station& ws = station(state);
    std::uint64_t size = 0;
    for (auto _ : state) {
        const backup::CreateResult r = backup::createBackup(ws.ctx, ws.ctx.PATHBACK, "bench");
        if (r.outcome != backup::Outcome::Done) {
            state.SkipWithError(ws.lastBox().c_str());
            break;
        }
        state.PauseTiming();
        size = fs::file_size(r.row.path);
        fs::remove(r.row.path);
        state.ResumeTiming();
    }
    setSizes(state, dataBytes(ws.ctx.PATHDATA), size);
}

void RestoreBackup(benchmark::State& state) {
    Station& ws = station(state);
    const backup::CreateResult made = backup::createBackup(ws.ctx, ws.ctx.PATHBACK, "restore");
    if (made.outcome != backup::Outcome::Done) {
        state.SkipWithError(ws.lastBox().c_str());
        return;
    }
    for (auto _ : state) {
        if (backup::restoreBackup(ws.ctx, &made.row, {}) != backup::Outcome::Done) {
            state.SkipWithError(ws.lastBox().c_str());
            break;
        }
    }
    setSizes(state, dataBytes(ws.ctx.PATHDATA), fs::file_size(made.row.path));
    fs::remove(made.row.path);
}

// The floor of any backup: every file of DATA copied whole. The tables are closed around the
// loop, not in it: closing and opening them (a pack at every open) is the backup's own cost.
void CopyDataFolder(benchmark::State& state) {
    Station& ws = station(state);
    bench::Folder target{"kvq-bench-backup-copy"};
    ws.ctx.db.closeAll();
    const std::vector<fs::path> files = dataFiles(ws.ctx.PATHDATA);
    for (auto _ : state) {
        for (const fs::path& f : files) {
            fs::copy_file(f, target.path() / f.filename(), fs::copy_options::overwrite_existing);
        }
    }
    if (!shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA)) {
        state.SkipWithError("tables do not open");
    }
    const std::uint64_t n = dataBytes(ws.ctx.PATHDATA);
    setSizes(state, n, n);
}

// The same files read and compressed with zlib at level 6, in memory.
void Zlib6DataFolder(benchmark::State& state) {
    Station& ws = station(state);
    std::uint64_t out = 0;
    for (auto _ : state) {
        out = 0;
        for (const fs::path& f : dataFiles(ws.ctx.PATHDATA)) {
            const std::string bytes = test::readFile(f);
            uLongf packed = compressBound(static_cast<uLong>(bytes.size()));
            std::string buffer(packed, '\0');
            compress2(reinterpret_cast<Bytef*>(buffer.data()), &packed,
                      reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), 6);
            out += packed;
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    setSizes(state, dataBytes(ws.ctx.PATHDATA), out);
}

// The floor the backup is held to: tar packing the DATA folder through gzip at its default
// level 6, with the tables closed around the loop as for the copy.
void TarCzfDataFolder(benchmark::State& state) {
    Station& ws = station(state);
    ws.ctx.db.closeAll();
    const fs::path archive = ws.ctx.PATHBACK / "data.tgz";
    for (auto _ : state) {
        if (!run("tar czf " + quoted(archive) + " -C " + quoted(ws.ctx.PATHDATA) + " .")) {
            state.SkipWithError("tar czf failed");
            break;
        }
    }
    if (!shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA)) {
        state.SkipWithError("tables do not open");
    }
    std::error_code ec;
    setSizes(state, dataBytes(ws.ctx.PATHDATA), fs::file_size(archive, ec));
    fs::remove(archive, ec);
}

// ... and unpacking it into an empty folder.
void TarXzfDataFolder(benchmark::State& state) {
    Station& ws = station(state);
    ws.ctx.db.closeAll();
    const fs::path archive = ws.ctx.PATHBACK / "data.tgz";
    if (!run("tar czf " + quoted(archive) + " -C " + quoted(ws.ctx.PATHDATA) + " .")) {
        state.SkipWithError("tar czf failed");
        return;
    }
    bench::Folder target{"kvq-bench-backup-untar"};
    for (auto _ : state) {
        if (!run("tar xzf " + quoted(archive) + " -C " + quoted(target.path()))) {
            state.SkipWithError("tar xzf failed");
            break;
        }
    }
    if (!shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA)) {
        state.SkipWithError("tables do not open");
    }
    std::error_code ec;
    setSizes(state, dataBytes(ws.ctx.PATHDATA), fs::file_size(archive, ec));
    fs::remove(archive, ec);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("computers")->Arg(10000);
    const char* large = std::getenv("KVQ_BENCH_LARGE");
    if (large != nullptr && std::string(large) == "1") {
        b->Arg(100000);
    }
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

BENCHMARK(CreateBackup)->Apply(sizes);
BENCHMARK(TarCzfDataFolder)->Apply(sizes);
BENCHMARK(RestoreBackup)->Apply(sizes);
BENCHMARK(TarXzfDataFolder)->Apply(sizes);
BENCHMARK(CopyDataFolder)->Apply(sizes);
BENCHMARK(Zlib6DataFolder)->Apply(sizes);
