// The executable scan on a generated tree of 100,000 files: our walk against find(1) over the
// same tree in the same run, and the reading of the version resources of the executables.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "collect/ExeScan.h"
// The test generator of PE files, compiled into this program.
#include "../tests/support/PeGenerator.cpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 x 10 x 10 folders of 100 files each, one in ten an executable with a version resource.
class Tree {
  public:
    static constexpr int kFiles = 100000;

    Tree() {
        std::string tmpl = (fs::temp_directory_path() / "kvq-bench-scan-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        root_ = tmpl;
        int n = 0;
        for (int a = 0; a < 10; ++a) {
            for (int b = 0; b < 10; ++b) {
                for (int c = 0; c < 10; ++c) {
                    const fs::path dir = root_ / ("a" + std::to_string(a)) /
                                         ("b" + std::to_string(b)) / ("c" + std::to_string(c));
                    fs::create_directories(dir);
                    for (int f = 0; f < 100; ++f, ++n) {
                        if (n % 10 == 0) {
                            const auto pe = kvq::test::simplePe(
                                {{"FileDescription", "Program " + std::to_string(n / 30)},
                                 {"CompanyName", "Maker"}});
                            kvq::test::writeBytes(dir / ("prog" + std::to_string(f) + ".exe"),
                                                  pe.bytes);
                        } else {
                            std::ofstream(dir / ("data" + std::to_string(f) + ".txt")) << n;
                        }
                    }
                }
            }
        }
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

const Tree& tree() {
    static const Tree t;
    return t;
}

// find <root> -xdev -maxdepth 5 -type f -iname *.exe, output discarded; seconds.
double timeFind(const fs::path& root) {
    const std::string r = root.string();
    std::vector<std::string> args = {"find",  r,   "-xdev",  "-maxdepth", "5",
                                     "-type", "f", "-iname", "*.exe"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start find");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("find failed");
    }
    return took.count();
}

void BM_WalkVersusFind(benchmark::State& state) {
    const Tree& t = tree();
    kvq::collect::ScanState scan;
    kvq::collect::ScanProgress progress;
    double walkSeconds = 0;
    double findSeconds = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        kvq::collect::ScanWalk walk{scan, progress, "/USR", 0};
        struct stat st {};
        ::stat(t.root().c_str(), &st);
        walk.device = st.st_dev;
        std::vector<kvq::collect::FoundFile> list;
        const auto start = Clock::now();
        kvq::collect::DIRECTORYRECURSE(walk, t.root().string(), "*.exe", list);
        walkSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        found = list.size();
        benchmark::DoNotOptimize(list.data());

        state.PauseTiming();
        findSeconds += timeFind(t.root());
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = Tree::kFiles;
    state.counters["exe_found"] = static_cast<double>(found);
    state.counters["walk_ms"] = 1000 * walkSeconds / n;
    state.counters["find_ms"] = 1000 * findSeconds / n;
    state.counters["walk_per_find"] = findSeconds > 0 ? walkSeconds / findSeconds : 0;
}
BENCHMARK(BM_WalkVersusFind)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading the version resources of the 10,000 executables, as the processing does.
void BM_ReadFileInfo(benchmark::State& state) {
    const Tree& t = tree();
    kvq::collect::ScanState scan;
    kvq::collect::ScanProgress progress;
    kvq::collect::ScanWalk walk{scan, progress, "/USR", 0};
    struct stat st {};
    ::stat(t.root().c_str(), &st);
    walk.device = st.st_dev;
    std::vector<kvq::collect::FoundFile> list;
    kvq::collect::DIRECTORYRECURSE(walk, t.root().string(), "*.exe", list);
    for (auto _ : state) {
        for (const auto& f : list) {
            benchmark::DoNotOptimize(kvq::collect::READFILEINFO(f.path));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_ReadFileInfo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
