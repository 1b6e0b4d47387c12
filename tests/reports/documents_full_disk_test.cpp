// The documents written for the user on a full disk: a register page, the labels and a card's
// document. The box says that the disk is full and names the file, an earlier document of that
// name stays as it was, nothing else is left in the folder, and once there is room the same
// document is written and opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "SourcePaths.h"
#include "card/Card.h"
#include "card/CardDocument.h"
#include "card/CardFixture.h"
#include "register/Labels.h"
#include "reports/SummaryRegisters.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"

namespace kvq {
namespace {

namespace fs = std::filesystem;

// One marked computer, open as a stored card, with the shipped templates of the card and the
// labels.
struct DocumentsSetup : test::CardSetup {
    std::optional<card::Card> card;
    DocumentsSetup() {
        open();
        fs::copy_file(fs::path(KVQ_SOURCE_DIR) / "resources/blank/lblcomp.rtf",
                      ctx.PATHBLANK / "lblcomp.rtf");
        addComputer({"c4000000001", "INV-1", "ws-a", "", "", 1, ""});
        ctx.db.table("COMP").goTop();
        card = card::prepareCard(ctx, CardMode::Stored);
        EXPECT_TRUE(card);
        card::fillGrids(ctx, *card);
    }
};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(DocumentsOnAFullDisk, ToldAsSuchTheOldOneKeptAndWrittenOnceThereIsRoom) {
    struct Case {
        const char* what;
        std::function<fs::path(const Context&)> folder;  // where the document goes
        const char* file;
        const char* notDone;  // what the box says was not saved
        std::function<void(DocumentsSetup&)> write;
    };
    const Case cases[] = {
        {"a register page", [](const Context& c) { return c.PATHRPT; }, "os.html",
         "страница не записана", [](DocumentsSetup& s) { reports::REPOSH(s.ctx, "os"); }},
        {"the labels", [](const Context& c) { return c.PATHRPT; }, "LblComp.rtf",
         "наклейки не записаны", [](DocumentsSetup& s) { reg::LABELCOMP(s.ctx); }},
        {"a card's document", [](const Context& c) { return c.PATHAPP / "KART"; }, "ws-a.rtf",
         "карточка компьютера не записана",
         [](DocumentsSetup& s) { card::KARTCREATERTF(s.ctx, *s.card, "typed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentsSetup s;
        const fs::path folder = c.folder(s.ctx);
        const fs::path file = folder / c.file;
        std::string why;
        const auto result = test::inOwnMounts(
            [&]() -> std::string {
                std::string error;
                if (!test::mountSmallDisk(folder, 256u << 10, error)) {
                    return "skip " + error;
                }
                test::writeFile(file, "old");
                test::fillDisk(folder);
                test::Checks note;
                c.write(s);
                const bool boxed = s.dialogs->boxes.size() == 1;
                const std::string text = boxed ? s.dialogs->boxes[0].text : "";
                note("one stop box", boxed && s.dialogs->boxes[0].kind == "stop");
                note("says the disk is full",
                     text == "Недостаточно места на диске для файла " + file.string() + ": " +
                                 c.notDone + ". Освободите место на диске и повторите.");
                note("the old one kept", test::readFile(file) == "old");
                note("nothing else left",
                     namesIn(folder) == std::set<std::string>{"filler", c.file});
                note("nothing opened", s.desktop->opened.empty());
                fs::remove(folder / "filler");
                s.dialogs->boxes.clear();
                c.write(s);
                note("written once there is room",
                     s.dialogs->boxes.empty() && test::readFile(file) != "old" &&
                         namesIn(folder) == std::set<std::string>{c.file});
                note("and opened", s.desktop->opened ==
                                       std::vector<desktop::RecordingDesktop::Opened>{{file, 5}});
                return note.text() + "box: " + text;
            },
            why);
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    }
}

}  // namespace
}  // namespace kvq
