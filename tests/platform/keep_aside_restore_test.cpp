// A put-back that fails for one kept file still puts every other kept file back.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/KeepAside.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::files {
namespace {

namespace fs = std::filesystem;

TEST(KeepAside, AFailedPutBackDoesNotStopTheOthers) {
    test::TempDir dir;
    const fs::path first = dir / "comp.dbf";
    const fs::path second = dir / "soft.dbf";
    test::writeFile(first, "old comp");
    test::writeFile(second, "old soft");
    KeepAside kept(dir / "tmp");
    std::string error;
    ASSERT_TRUE(kept.keep(first, error)) << error;
    ASSERT_TRUE(kept.keep(second, error)) << error;
    // The first cannot be put back: a folder with a file in it stands in its place.
    fs::remove(first);
    fs::create_directories(first / "inside");
    test::writeFile(second, "new soft");

    EXPECT_FALSE(kept.restore());
    EXPECT_EQ(test::readFile(second), "old soft");
    EXPECT_TRUE(fs::is_directory(first));
}

}  // namespace
}  // namespace kvq::files
