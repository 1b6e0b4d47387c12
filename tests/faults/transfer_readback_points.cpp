// The portable save reads its transfer file back before it erases the working copies: a
// container that differs from one working copy by one byte is refused, the file goes and every
// working copy stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "card/Card.h"
#include "card/CardFixture.h"
#include "card/CardSave.h"
#include "collect/WmiReading.h"
#include "platform/fault/FaultPoint.h"

using namespace kvq;
namespace fs = std::filesystem;

namespace {

// Changes one byte of the header (the day of the last update): the table stays sound.
void changeOneByte(const fs::path& file) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekg(3);
    const char day = static_cast<char>(io.get());
    io.seekp(3);
    io.put(static_cast<char>(day == 1 ? 2 : 1));
}

TEST(TransferReadBack, AContainerDifferingFromAWorkingCopyIsRefused) {
    for (const char* member : card::kTransferMembers) {
        SCOPED_TRACE(member);
        test::CardSetup s(AppType::Portable);
        s.open();
        auto card = card::prepareCard(s.ctx, CardMode::Portable);
        ASSERT_TRUE(card);
        collect::WMIINFO(s.ctx, *card, s.ctx.COMPNAME);
        card::afterReading(*card);
        card::fillGrids(s.ctx, *card);
        const fs::path copy = s.ctx.PATHDATA / member;
        std::string changed;
        // The file is in place; the working copy now differs from the member it holds.
        fault::armAction(fault::Point::TransferAfterRename, [&] {
            changeOneByte(copy);
            changed = test::readFile(copy);
        });
        const card::SaveOutcome outcome = card::SAVEKART(s.ctx, *card, "note");
        fault::disarm();

        EXPECT_EQ(outcome, card::SaveOutcome::NotExported);
        ASSERT_FALSE(changed.empty());
        EXPECT_TRUE(fs::is_empty(s.ctx.PATHPXW));
        for (const char* m : card::kTransferMembers) {
            EXPECT_TRUE(fs::exists(s.ctx.PATHDATA / m)) << m;
        }
        EXPECT_EQ(test::readFile(copy), changed);
        ASSERT_FALSE(s.dialogs->boxes.empty());
        EXPECT_EQ(s.dialogs->boxes.back().kind, "stop");
        EXPECT_NE(s.dialogs->boxes.back().text.find(member), std::string::npos)
            << s.dialogs->boxes.back().text;
    }
}

}  // namespace
