#pragma once
// A workstation with a few computers, and whole-folder snapshots to tell what a backup changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "shared/Files.h"
#include "support/Workstation.h"

namespace kvq::test {

// Every regular file of a folder by name, with its bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.is_regular_file()) {
            files[e.path().filename().string()] = readFile(e.path());
        }
    }
    return files;
}

class BackupWorkstation : public Workstation {
  public:
    BackupWorkstation() {
        std::filesystem::create_directories(ctx.PATHBACK);
        open();
        addRef("SCAB", "0002", "Склад");
        addComputer({"c4000000001", "INV-1", "ws-a", "0002", "", 1, "первый"});
        addComputer({"c4000000002", "INV-2", "ws-b", "", "", 0, "второй"});
        addSoft("c4000000001", "Editor");
        addSoft("c4000000002", "Browser");
        close();
    }

    uint32_t marked() {
        return ctx.db.table("COMP").count(
            [](const dbf::Table& t) { return t.getNumber("M_") != 0; });
    }
};

}  // namespace kvq::test
