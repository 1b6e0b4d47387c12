// Writes the shipped tables into a staging folder and lays out the program folder from it:
//   make_data <staging folder> <program folder> [--force]
// The program folder receives DATA/ and ini.dbf only when it has none yet, so a rebuild never
// overwrites the tables or the password of a program folder that has been used; --force
// replaces DATA/ (never ini.dbf). BLANK/ is created when missing.
#include <filesystem>
#include <iostream>
#include <string>

#include "shell/ShippedTables.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_data <staging folder> <program folder> [--force]\n";
        return 2;
    }
    const fs::path staging = argv[1];
    const fs::path program = argv[2];
    const bool force = argc > 3 && std::string(argv[3]) == "--force";
    try {
        fs::remove_all(staging / "DATA");
        kvq::shell::writeShippedData(staging / "DATA");
        kvq::shell::writeShippedIni(staging / "ini.dbf");

        fs::create_directories(program);
        const fs::path data = program / "DATA";
        if (force || !fs::exists(data)) {
            const fs::path next = program / "DATA.new";
            fs::remove_all(next);
            fs::copy(staging / "DATA", next, fs::copy_options::recursive);
            fs::remove_all(data);
            fs::rename(next, data);
        }
        if (!fs::exists(program / "ini.dbf")) {
            fs::copy_file(staging / "ini.dbf", program / "ini.dbf");
        }
        fs::create_directories(program / "BLANK");
    } catch (const std::exception& e) {
        std::cerr << "make_data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
