#pragma once
// A mount table for the drive type look-up (StartupEnvironment::mountRoot): the test system's
// disks, with the program folder on the fixed disk or on a USB stick.
#include <filesystem>
#include <fstream>
#include "SourcePaths.h"

namespace kvq::test {

enum class Drive { Fixed, Removable };

inline void writeMountTree(const std::filesystem::path& mounts,
                           const std::filesystem::path& programFolder, Drive drive) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(KVQ_TEST_DATA) / "mounts/basic", mounts,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::create_directories(mounts / programFolder.relative_path());
    if (drive == Drive::Removable) {
        std::ofstream(mounts / "proc/self/mountinfo", std::ios::app)
            << "90 27 8:17 / " << programFolder.string() << " rw - vfat /dev/sdb1 rw\n";
    }
}

}  // namespace kvq::test
