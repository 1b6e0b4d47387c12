// The archive of a DATA folder as a backup writes it, to compare the archives of two builds
// byte for byte:
//   backup_archive make FOLDER [computers]   a copy of the sample installation's DATA in FOLDER
//   backup_archive write DATA ARCHIVE        the backup archive of DATA (comment "bench")
// Prints the time the archive took.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Container.h"
#include "support/SampleInstallation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

// The members in the order a backup takes them: every plain file by name, hidden ones left out.
std::vector<fs::path> members(const fs::path& data) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(data)) {
        if (e.is_regular_file() && !e.path().filename().string().starts_with('.')) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s make FOLDER [computers] | write DATA ARCHIVE\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage(argv[0]);
    }
    const std::string mode = argv[1];
    if (mode == "make") {
        const int computers = argc > 3 ? std::atoi(argv[3]) : 10000;
        fs::create_directories(argv[2]);
        fs::copy(bench::sampleInstallation(computers) / "DATA", fs::path(argv[2]),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return 0;
    }
    if (mode != "write" || argc < 4) {
        return usage(argv[0]);
    }
    const fs::path data = argv[2];
    const fs::path archive = argv[3];
    const fs::path scratch = archive.parent_path() / "scratch";
    fs::create_directories(scratch);
    const auto start = std::chrono::steady_clock::now();
    const common::MergeResult r =
        common::MERGEFILE(scratch, archive, members(data), true, "bench,Kestrova-VQ");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fs::remove_all(scratch);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    std::printf("%s: %.2f s\n", archive.string().c_str(), took.count());
    return 0;
}
