// The portable save on a stick that fills up: before the working copies take the computer, or
// after (the transfer file has no room). Either way the box says that the disk is full and
// names the file, nothing is lost, and once there is room the same card is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "card/Card.h"
#include "card/CardFixture.h"
#include "card/CardSave.h"
#include "collect/WmiReading.h"
#include "platform/dbf/Workspace.h"
#include "platform/fault/FaultPoint.h"
#include "support/OwnMounts.h"

using namespace kvq;
namespace fs = std::filesystem;

namespace {

uint32_t liveRecords(const fs::path& table) {
    dbf::Workspace ws;
    return ws.open(table, "X", dbf::Access::SharedReadOnly).count();
}

TEST(FullStick, ThePortableSaveSaysSoKeepsTheReadingAndSavesOnceThereIsRoom) {
    struct Case {
        const char* when;           // when the stick fills
        card::SaveOutcome outcome;  // of the save on the full stick
        const char* file;           // the file the box names
        const char* notDone;        // and what it says was not saved
        uint32_t computersKept;     // in compa.dbf after the failed save
    };
    const Case cases[] = {
        {"before the save", card::SaveOutcome::Refused, "savekart.jnl",
         "данные карточки не сохранены", 0},
        {"after the working copies", card::SaveOutcome::NotExported, "PXW/WS-17_c4045378154.pxw",
         "файл данных компьютера не записан", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        test::CardSetup s(AppType::Portable);
        std::string why;
        const auto result = test::inOwnMounts(
            [&]() -> std::string {
                // The whole program folder on a small stick.
                const fs::path stick = s.ctx.PATHAPP;
                std::string error;
                if (!test::mountSmallDiskHolding(stick, 1u << 20, error)) {
                    return "skip " + error;
                }
                s.ctx.PATHTMP = stick / "TMP";
                fs::create_directories(s.ctx.PATHTMP);
                if (!shell::OPENAPPDATA(s.ctx, s.ctx.PATHDATA)) {
                    return "not opened: " + s.dialogs->boxes.back().text;
                }
                auto card = card::prepareCard(s.ctx, CardMode::Portable);
                collect::WMIINFO(s.ctx, *card, s.ctx.COMPNAME);
                card::afterReading(*card);
                card::fillGrids(s.ctx, *card);
                if (std::string(c.when) == "before the save") {
                    test::fillDisk(stick);
                } else {
                    fault::armAction(fault::Point::TransferBeforeWrite,
                                     [&] { test::fillDisk(stick); });
                }
                test::Checks note;
                note("outcome", card::SAVEKART(s.ctx, *card, "typed") == c.outcome);
                fault::disarm();
                const std::string text = s.dialogs->boxes.back().text;
                note("says the disk is full",
                     text.rfind("Недостаточно места на диске для файла " +
                                    (stick / c.file).string() + ": " + c.notDone + ".",
                                0) == 0);
                note("no transfer file", fs::is_empty(s.ctx.PATHPXW));
                note("working copies kept", fs::exists(s.ctx.PATHDATA / "compa.dbf") &&
                                                fs::exists(s.ctx.PATHDATA / "softa.dbf") &&
                                                fs::exists(s.ctx.PATHDATA / "dopoa.dbf"));
                note("working copies open", s.ctx.db.isOpen("COMP") && s.ctx.db.isOpen("SOFT"));
                s.ctx.db.close("COMP");
                note("the computer in them as it was",
                     liveRecords(s.ctx.PATHDATA / "compa.dbf") == c.computersKept);
                s.ctx.db.open(s.ctx.PATHDATA / "compa.dbf", "COMP");
                note("card keeps the reading", card->ASOFT.size() == 2);
                fs::remove(stick / "filler");
                note("saved once there is room",
                     card::SAVEKART(s.ctx, *card, "typed") == card::SaveOutcome::Exported);
                note("into one file", fs::exists(s.ctx.PATHPXW / "WS-17_c4045378154.pxw"));
                return note.text() + "box: " + text;
            },
            why);
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
        EXPECT_NE(result->find("into one file=yes"), std::string::npos) << *result;
    }
}

}  // namespace
