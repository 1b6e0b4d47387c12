// Opening a document: the opener gets the absolute path as one argument, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/Context.h"
#include "documents/HtmlPage.h"
#include "platform/desktop/XdgDesktop.h"
#include "shared/Files.h"
#include "support/ScriptedDialogs.h"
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

// A page written where the opener is missing or fails stays written, and a box says where it
// lies and why it did not open; an opener that takes the page, or is still busy with it after a
// while, gets no box.
TEST(XdgDesktop, PageThatDoesNotOpenIsNamedInABox) {
    struct Case {
        const char* what;
        const char* script;  // the opener's body; nullptr: no opener at all
        bool opens;
    };
    const Case cases[] = {
        {"no opener", nullptr, false},
        {"no program for the kind", "exit 3", false},
        {"the opener's shell finds no program", "exit 127", false},
        {"the opener fails", "exit 4", false},
        {"the opener is killed", "kill -9 $$", false},
        {"the page opens", "exit 0", true},
        {"the opener waits for its program", "exec sleep 5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto opener = dir / "xdg-open";
        if (c.script != nullptr) {
            std::ofstream(opener) << "#!/bin/sh\n" << c.script << "\n";
            ::chmod(opener.c_str(), 0755);
        }
        Context ctx;
        ctx.desktop = std::make_unique<XdgDesktop>(opener.string());
        auto dialogs = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs& boxes = *dialogs;
        ctx.dialogs = std::move(dialogs);
        const auto page = dir / "REPCOMP.html";
        ASSERT_TRUE(documents::writePageFile(ctx, page, "<html></html>"));
        EXPECT_EQ(test::readFile(page), "<html></html>");
        if (c.opens) {
            EXPECT_TRUE(boxes.boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, "exclamation");
        EXPECT_EQ(boxes.boxes[0].caption, ctx.CNAMEAPP);
        EXPECT_EQ(boxes.boxes[0].text, "Страница записана в " + page.string() +
                                           ".\nНе найдена программа для открытия файлов .html.");
    }
}

}  // namespace
}  // namespace kvq::desktop
