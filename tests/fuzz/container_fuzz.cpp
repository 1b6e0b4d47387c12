// Any bytes read as a container: the descriptor, the comment, and extraction of every member
// (stored and compressed) into a scratch folder. Nothing may be written outside that folder, and
// a refused extraction writes nothing at all.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Container.h"

namespace fs = std::filesystem;
namespace common = kvq::common;

namespace {

// Every entry below root, with its size, in one sorted text.
std::string listing(const fs::path& root) {
    std::string s;
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string line = fs::relative(e.path(), root).string();
        if (e.is_regular_file())
            line += " " + std::to_string(e.file_size());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("kvq-fuzz-container-" + std::to_string(getpid()));
    // Names that climb out of the scratch folder would land in the folders above it.
    const fs::path outside = root;
    const fs::path scratch = root / "a" / "b" / "c" / "scratch";
    const fs::path file = root / "in.dat";
    fs::remove_all(root);
    fs::create_directories(scratch);
    {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string before = listing(outside);

    {
        std::ifstream in(file, std::ios::binary);
        if (const auto length = common::readDescriptorLength(in))
            (void)common::READDESCR(in, *length);
    }
    (void)common::EXTRFILE(file);
    for (bool decompress : {false, true}) {
        const common::ExtractResult r = common::EXTRFILE(file, std::nullopt, decompress, scratch);
        // Only the scratch folder may change, and only when the extraction succeeded.
        const std::string now = listing(outside);
        if (!r && now != before)
            std::abort();
        for (const auto& e : fs::directory_iterator(scratch)) {
            if (!e.is_regular_file())
                std::abort();
        }
        fs::remove_all(scratch);
        fs::create_directory(scratch);
        if (listing(outside) != before)
            std::abort();
    }
    fs::remove_all(root);
    return 0;
}
