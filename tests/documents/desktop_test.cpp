// Opening a document: the opener gets the absolute path as one argument, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/desktop/XdgDesktop.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::desktop {
namespace {

TEST(XdgDesktop, PassesThePathAsOneArgument) {
    test::TempDir dir;
    const auto opener = dir / "opener";
    const auto seen = dir / "seen";
    {
        std::ofstream s(opener);
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string() << ".tmp'\nmv '"
          << seen.string() << ".tmp' '" << seen.string() << "'\n";
    }
    ::chmod(opener.c_str(), 0755);
    const auto document = dir / "a b;$(touch x) 'q'.html";
    XdgDesktop desktop(opener.string());
    ASSERT_TRUE(desktop.open(document, 5));
    // The opener runs on its own; wait for its answer (bounded, no timing is checked).
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test::readFile(seen), "1|" + document.string());
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(XdgDesktop, MissingOpenerIsReported) {
    XdgDesktop desktop("/nonexistent/opener");
    EXPECT_FALSE(desktop.open("/tmp/x.html", 5));
}

}  // namespace
}  // namespace kvq::desktop
