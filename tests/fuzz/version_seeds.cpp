// fuzz_version_seeds <folder>: writes a few valid executables to start the fuzzer from.
#include <cstdio>
#include <filesystem>

#include "PeGenerator.h"

// Writes four seeds: a 32-bit and a 64-bit image, each with one string table, one with two string
// tables, and one with no version resource. A wrong argument count exits with 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace kvq::test;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeBytes(dir / "pe32.exe",
               simplePe({{"FileDescription", "Editor"}, {"CompanyName", "Acme"}}).bytes);
    writeBytes(dir / "pe32plus.exe", simplePe({{"FileDescription", "Редактор"}}, true).bytes);
    PeVersionSpec two;
    two.tables = {{"041904E3", {{"FileDescription", "Один"}}},
                  {"040904E4", {{"FileVersion", "1.0"}}}};
    // Each pair is a language and a code page, matching the table names: 0x419 with 0x4E3 is
    // "041904E3".
    two.translations = {{0x419, 0x4E3}, {0x409, 0x4E4}};
    writeBytes(dir / "two-tables.exe", buildPe({false, buildVersionResource(two)}).bytes);
    writeBytes(dir / "no-resource.exe", buildPe({false, std::nullopt}).bytes);
    return 0;
}
