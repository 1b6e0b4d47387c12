// System-unit labels: which computers fill which label block, what a value becomes in RTF, and
// the refusals that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "register/ComputerList.h"
#include "register/ComputerOps.h"
#include "register/Labels.h"
#include "support/Workstation.h"

#include "SourcePaths.h"
#include "shared/Files.h"
#include "support/OfficeResave.h"

using kvq::test::readFile;
using kvq::test::writeFile;

namespace kvq::reg {
namespace {

namespace fs = std::filesystem;

// Braces outside control symbols close in order and all close at the end.
bool bracesBalanced(const std::string& rtf) {
    // A backslash skips the character after it, so escaped braces never count; the first closing
    // brace without a match fails at once. For {a\}} the escaped brace is skipped and the last
    // brace brings the depth back to 0.
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

// A block per label: "<n>:" and the tags, each tag written the way a word processor splits it
// for block 2.
std::string templateOf(int blocks) {
    // The template's font table declares fcharset0, so the fcharset204 expected in the output is
    // written by the label code itself.
    std::string t = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n";
    for (int i = 1; i <= blocks; ++i) {
        // Block 2 splits its INV_N tag with a bold group, and its output line still shows the
        // inventory number.
        const std::string inv = i == 2 ? "[{\\b INV}_N]" : "[INV_N]";
        t += "B" + std::to_string(i) + ": " + inv +
             " | [S_BLOK] | [CABIN_] | [IDCOMP] | [TODAY]\\par\n";
    }
    return t + "}";
}

class LabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        // Cabinet code 0001 gets a name, which labels print in place of the code.
        ws.addRef("SCAB", "0001", "Кабинет 12");
        // Record order differs from the inventory order the list is sorted by below.
        ws.addComputer({"c4000000003", "INV-3", "a", "0001", "", 1, ""});
        ws.addComputer({"c4000000002", "INV-2", "b", "0001", "", 0, ""});
        ws.addComputer({"c4000000001", "INV-1", "c", "", "", 1, ""});
        ws.addComputer({"c4000000004", "INV-4", "d", "0001", "", 1, ""});
        auto& comp = ws.ctx.db.table("COMP");
        comp.go(1);
        // S_BLOK of INV-3 holds braces, a backslash and tag names, to show that a value is escaped
        // and never scanned for tags again.
        comp.set("S_BLOK", std::string("Блок {1} \\ INV_N TODAY"));
        // The current record is 2, which LABELCOMP must restore.
        comp.go(2);
    }
    void writeTemplate(const std::string& text) {
        // Binary mode keeps the template's bytes exactly as given.
        std::ofstream(ws.ctx.PATHBLANK / "LblComp.RTF", std::ios::binary) << text;
    }
    fs::path output() const { return ws.ctx.PATHRPT / "LblComp.rtf"; }

    test::Workstation ws;
};

TEST_F(LabelsTest, MarkedComputersFillBlocksInListOrder) {
    writeTemplate(templateOf(8));
    ComputerList list(ws.ctx);
    list.rebuild();
    ws.ctx.db.table("COMP").go(2);
    // Finds the INV_N column; clicking its header sorts the list, so the marked computers come in
    // the order INV-1, INV-3, INV-4.
    const int invColumn = [&] {
        for (size_t i = 0; i < list.columns().size(); ++i) {
            if (list.columns()[i].field == "INV_N") {
                return static_cast<int>(i);
            }
        }
        return -1;
    }();
    ASSERT_GE(invColumn, 0);
    list.headerClick(invColumn);

    ASSERT_TRUE(LABELCOMP(ws.ctx));
    EXPECT_EQ(ws.ctx.db.table("COMP").recno(), 2u);  // back where it was
    ASSERT_EQ(ws.desktop->opened.size(), 1u);
    EXPECT_EQ(ws.desktop->opened[0], (desktop::RecordingDesktop::Opened{output(), 5}));

    const std::string out = readFile(output());
    ASSERT_FALSE(out.empty());
    // The output file ends with a 0x1A byte after the RTF text.
    EXPECT_EQ(out.back(), '\x1A');
    EXPECT_NE(out.find("fcharset204"), std::string::npos);
    // Blocks 1-3: the marked computers by inventory number; the value that spells tag names is
    // escaped and left alone; blocks 4-8 lose their tags.
    const std::string blk = "\\'c1\\'eb\\'ee\\'ea \\{1\\} \\\\ INV_N TODAY";
    // INV-1 has no cabinet and an empty S_BLOK, so those columns stay empty between the
    // separators.
    EXPECT_NE(out.find("B1: INV-1 |  |  | c4000000001 | 14.02.2024\\par"), std::string::npos)
        << out;
    EXPECT_NE(out.find("B2: INV-3 | " + blk +
                       " | \\'ca\\'e0\\'e1\\'e8\\'ed\\'e5\\'f2 12 | c4000000003 | 14.02.2024\\par"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("B3: INV-4 |  | \\'ca\\'e0\\'e1\\'e8\\'ed\\'e5\\'f2 12 | c4000000004 | "
                       "14.02.2024\\par"),
              std::string::npos)
        << out;
    // Blocks without a computer keep their text but lose every tag.
    for (int i = 4; i <= 8; ++i) {
        EXPECT_NE(out.find("B" + std::to_string(i) + ":  |  |  |  | \\par"), std::string::npos)
            << i;
    }
    EXPECT_EQ(out.find("INV-2"), std::string::npos);  // not marked
}

TEST_F(LabelsTest, MoreMarkedComputersThanBlocks) {
    writeTemplate(templateOf(2));
    ASSERT_TRUE(LABELCOMP(ws.ctx));
    const std::string out = readFile(output());
    // Without sorting the list keeps record order, so INV-3 and INV-1 take both blocks and INV-4
    // has none.
    EXPECT_NE(out.find("B1: INV-3"), std::string::npos);
    EXPECT_NE(out.find("B2: INV-1"), std::string::npos);
    EXPECT_EQ(out.find("INV-4"), std::string::npos);  // dropped without a message
    EXPECT_TRUE(ws.dialogs->boxes.empty());
}

TEST_F(LabelsTest, ShippedTemplateTakesThreeOfEight) {
    // The shipped template must be filled without any unknown tag box.
    fs::copy_file(fs::path(KVQ_SOURCE_DIR) / "resources/blank/lblcomp.rtf",
                  ws.ctx.PATHBLANK / "lblcomp.rtf");
    auto& comp = ws.ctx.db.table("COMP");
    comp.go(1);
    comp.set("S_BLOK", std::string("Блок 1"));
    ASSERT_TRUE(LABELCOMP(ws.ctx));
    EXPECT_TRUE(ws.dialogs->boxes.empty());  // every tag of the template is known
    const std::string out = readFile(output());
    for (const char* id : {"c4000000003", "c4000000001", "c4000000004"}) {
        EXPECT_NE(out.find(id), std::string::npos) << id;
    }
    for (const char* tag : {"S_BLOK", "INV_N", "CABIN_", "OTV_L", "COMP_NAME", "IDCOMP", "TODAY"}) {
        EXPECT_EQ(out.find(tag), std::string::npos) << tag;
    }
    // No bracket left means every bracketed tag was replaced, however the template splits it.
    EXPECT_EQ(std::count(out.begin(), out.end(), '['), 0);
    ASSERT_EQ(out.back(), '\x1A');
    // The trailing 0x1A is cut off before counting braces.
    EXPECT_TRUE(bracesBalanced(out.substr(0, out.size() - 1)));  // still a whole RTF document
}

TEST_F(LabelsTest, ShippedTemplateFillsAfterAWordProcessorSavedIt) {
    // The test needs an office suite to re-save the template; without one it is skipped.
    if (!test::findOffice()) {
        GTEST_SKIP() << "LibreOffice is not installed: the re-saved template is not checked";
    }
    const auto resaved = test::resaveAsRtf(fs::path(KVQ_SOURCE_DIR) / "resources/blank/lblcomp.rtf",
                                           ws.ctx.PATHTMP / "office");
    ASSERT_TRUE(resaved);
    fs::copy_file(*resaved, ws.ctx.PATHBLANK / "lblcomp.rtf");
    auto& comp = ws.ctx.db.table("COMP");
    comp.go(1);
    comp.set("S_BLOK", std::string("Блок 1"));
    ASSERT_TRUE(LABELCOMP(ws.ctx));
    EXPECT_TRUE(ws.dialogs->boxes.empty());
    const std::string out = readFile(output());
    for (const char* id : {"c4000000003", "c4000000001", "c4000000004"}) {
        EXPECT_NE(out.find(id), std::string::npos) << id;
    }
    for (const char* tag : {"S_BLOK", "INV_N", "CABIN_", "OTV_L", "COMP_NAME", "IDCOMP", "TODAY"}) {
        EXPECT_EQ(out.find(tag), std::string::npos) << tag;
    }
}

// Cases run in order on one fixture, so their setup carries over: the filter set in the fourth
// case is lifted only by the fifth.
TEST_F(LabelsTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;  // empty: the tag cleaner's own box
    } cases[] = {
        {"no template", [] {}, "Отсутствует бланк наклеек"},
        {"no brackets", [&] { writeTemplate("{\\rtf1 plain}"); }, ""},
        {"nothing marked",
         [&] {
             writeTemplate(templateOf(8));
             // Clearing every mark leaves no computer for the labels.
             ws.ctx.db.table("COMP").replaceAll("M_", 0.0);
         },
         "Нет отмеченных компьютеров"},
        {"marked ones hidden by the filter",
         [&] {
             writeTemplate(templateOf(8));
             auto& comp = ws.ctx.db.table("COMP");
             comp.replaceAll("M_", 0.0);
             // Only record 3, INV-1, which has no cabinet, is marked, and the filter by cabinet
             // 0001 hides it, so nothing marked is visible.
             comp.go(3);  // the only one without a cabinet
             comp.set("M_", 1.0);
             loadReferenceLists(ws.ctx);
             applyFilter(ws.ctx, FilterChoice{FilterOption::Cabinet, 1});  // cabinet 0001
         },
         "Нет отмеченных компьютеров"},
        {"output cannot be written",
         [&] {
             writeTemplate(templateOf(8));
             applyFilter(ws.ctx, std::nullopt);
             // The reports folder becomes a file, so the output path cannot be created.
             fs::remove_all(ws.ctx.PATHRPT);
             std::ofstream(ws.ctx.PATHRPT) << "a file where the folder should be";
         },
         "Не удалось записать файл " + output().string() +
             "\nПричина: в пути к файлу вместо папки стоит файл."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ws.dialogs->boxes.clear();
        EXPECT_FALSE(LABELCOMP(ws.ctx));
        ASSERT_FALSE(ws.dialogs->boxes.empty());
        // An empty message checks only that some box appeared, since the tag cleaner raises its
        // own.
        if (!c.message.empty()) {
            EXPECT_EQ(ws.dialogs->boxes.back(),
                      (test::RecordedBox{"stop", "Kestrova-VQ", c.message}));
        }
        // No refusal opens a document or leaves an output file behind.
        EXPECT_TRUE(ws.desktop->opened.empty());
        EXPECT_FALSE(fs::exists(output()));
    }
}

}  // namespace
}  // namespace kvq::reg
