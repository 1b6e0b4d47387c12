// The card document from the shipped template and from small templates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CardFixture.h"
#include "card/Card.h"
#include "card/CardDocument.h"
#include "support/OfficeResave.h"

namespace kvq::card {
namespace {

namespace fs = std::filesystem;

// A stored computer with two programs and two devices, opened as a Stored card.
struct DocumentSetup : test::CardSetup {
    std::optional<Card> card;
    explicit DocumentSetup(const std::string& compName = "ws-a") {
        open();
        // Each reference table gets one entry with code 0001, the code the SOFT, DOPO and COMP
        // rows below point at, so the document can show the licence kind, device type, model and
        // cabinet by name.
        addRef("SLIC", "0001", "Коммерческая");
        addRef("DOPT", "0001", "Printer");
        // The braces in the model name must come out escaped in the document, as \{5\}.
        addRef("DOPM", "0001", "LaserJet {5}");
        addRef("SCAB", "0001", "Склад");
        auto& comp = ctx.db.table("COMP");
        comp.appendBlank();
        comp.set("ID_", std::string("c4000000001"));
        comp.set("COMP_NAME", compName);
        comp.set("MANUFACT", std::string("Maker CPU_ X"));
        comp.set("CPU_", std::string("Fast one"));
        comp.set("OS_DIR", std::string("C:\\WINDOWS"));
        comp.set("CABIN_", std::string("0001"));
        // A comment with braces and a backslash; the document must hold its escaped form exactly
        // once.
        comp.set("COMNT_", std::string("a {b} \\ c"));
        auto& soft = ctx.db.table("SOFT");
        for (const char* name : {"Alpha", "Beta"}) {
            soft.appendBlank();
            soft.set("ID_COMP", std::string("c4000000001"));
            soft.set("NAME_", std::string(name));
            soft.set("ID_LIC", std::string("0001"));
            soft.set("DATE_", dbf::Date{2023, 5, 1});
        }
        auto& dopo = ctx.db.table("DOPO");
        for (const char* inv : {"D-1", "D-2"}) {
            dopo.appendBlank();
            // The third character of the inventory number picks the identifier: for "D-1", inv[2]
            // is '1', giving d4000000001, so the two devices get distinct identifiers.
            dopo.set("ID_DEV", std::string("d400000000") + inv[2]);
            dopo.set("ID_COMP", std::string("c4000000001"));
            dopo.set("ID_T", std::string("0001"));
            dopo.set("ID_M", std::string("0001"));
            dopo.set("INV_N", std::string(inv));
            dopo.set("DATE_", dbf::Date{2022, 12, 31});
        }
        // prepareCard in Stored mode reads the current COMP record, so the new computer is made
        // current first.
        comp.goTop();
        card = prepareCard(ctx, CardMode::Stored);
        EXPECT_TRUE(card);
        // Copies the computer's programs and devices into the card's grids, which the document's
        // row blocks are filled from.
        fillGrids(ctx, *card);
    }
};

TEST(CardDocument, FromTheShippedTemplate) {
    DocumentSetup s;
    // The comment is passed with blanks around it; the file goes to KART under the program folder
    // and is named after the computer.
    const fs::path out = KARTCREATERTF(s.ctx, *s.card, "  a {b} \\ c ");
    ASSERT_EQ(out, s.ctx.PATHAPP / "KART" / "ws-a.rtf");
    // The recording desktop holds one open request, and it is for the written file.
    EXPECT_EQ(s.desktop->opened, (std::vector<desktop::RecordingDesktop::Opened>{{out, 5}}));
    const std::string doc = test::readFile(out);
    ASSERT_FALSE(doc.empty());
    // The last byte must be 0x1A, and the text must pass the helper's RTF form check.
    EXPECT_EQ(doc.back(), '\x1A');
    EXPECT_TRUE(test::wellFormedRtf(doc));
    // The font table declares charset 204, and no font is left declaring charset 0.
    EXPECT_NE(doc.find("fcharset204"), std::string::npos);
    EXPECT_EQ(doc.find("fcharset0 "), std::string::npos);
    // No bracket, marker or tag name of the template survives the fill.
    for (const char* left : {"[", "]", "TABLEP", "TABLED", "NPPO", "NAMEDO", "DATEKART", "COMENT",
                             "IDCOMP", "OS_DIR", "CABIN_"}) {
        EXPECT_EQ(doc.find(left), std::string::npos) << left;
    }
    // 14.02.2024 is the fixed clock's date, used as the card date; the row strings show each
    // program and device in grid order with its number.
    for (const char* shown :
         {"14.02.2024", "c4000000001",
          // Rows in grid order with their numbers, names, licences and dates.
          "\\ql 1\\cell Alpha\\cell \\'ca\\'ee\\'ec", "\\ql 2\\cell Beta\\cell ", "01.05.2023",
          "\\ql 1\\cell Printer \\par LaserJet \\{5\\}\\cell 31.12.2022\\cell D-1",
          "\\ql 2\\cell Printer", "D-2",
          // Values escaped once, a tag's name inside a value left alone.
          "a \\{b\\} \\\\ c", "C:\\\\WINDOWS", "Maker CPU_ X", "Fast one",
          // The cabinet's name, not its code.
          "\\'d1\\'ea\\'eb\\'e0\\'e4"}) {
        EXPECT_NE(doc.find(shown), std::string::npos) << shown;
    }
    // A backslash written four times would mean the path was escaped twice.
    EXPECT_EQ(doc.find("C:\\\\\\\\WINDOWS"), std::string::npos);

    // Again: the same text; the card keeps its values.
    const std::string first = doc;
    // A second run over the same card writes the same bytes, and the card's OS_DIR row still holds
    // the unescaped path, so the fill does not escape the card's own values.
    ASSERT_EQ(KARTCREATERTF(s.ctx, *s.card, "  a {b} \\ c "), out);
    EXPECT_EQ(test::readFile(out), first);
    for (const CardRow& r : s.card->ACOMPOS) {
        if (r.field == "OS_DIR") {
            EXPECT_EQ(r.value, "C:\\WINDOWS");
        }
    }
    EXPECT_TRUE(s.dialogs->boxes.empty());
}

// A word processor moves marker lines that stand between table rows into the cells; then every
// program row repeats the next heading and tag names are printed bare.
TEST(CardDocument, ShippedTemplateFillsAfterAWordProcessorSavedIt) {
    // The template cannot be re-saved without the office suite, so the test is skipped.
    if (!test::findOffice()) {
        GTEST_SKIP() << "LibreOffice is not installed: the re-saved template is not checked";
    }
    DocumentSetup s;
    // The office suite converts the shipped template into a folder under PATHTMP; the result is
    // empty when the conversion fails.
    const auto resaved =
        test::resaveAsRtf(s.ctx.PATHBLANK / "kartcomp.rtf", s.ctx.PATHTMP / "office");
    ASSERT_TRUE(resaved);
    // The re-saved file replaces the shipped template, so the card below is filled from the word
    // processor's version.
    fs::copy_file(*resaved, s.ctx.PATHBLANK / "kartcomp.rtf", fs::copy_options::overwrite_existing);
    const std::string templ = test::readFile(*resaved);
    // The equipment heading as the word processor wrote it ("Доп" as Unicode escapes).
    const std::string heading = "\\u1044\\'3f\\u1086\\'3f\\u1087\\'3f";
    // Overlapping matches are counted too, since each search resumes one character after the last
    // match.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    ASSERT_EQ(count(templ, heading), 1u);

    const fs::path out = KARTCREATERTF(s.ctx, *s.card, "note");
    ASSERT_FALSE(out.empty());
    const std::string doc = test::readFile(out);
    // The heading must still appear only once: repeating the program rows must not also repeat the
    // heading the word processor moved into them.
    EXPECT_EQ(count(doc, heading), 1u);
    for (const char* left : {"TABLEP", "TABLED", "NPPO", "NAMEPO", "NPDO", "NAMEDO", "COMENT"}) {
        EXPECT_EQ(doc.find(left), std::string::npos) << left;
    }
    for (const char* shown : {"Alpha", "Beta", "D-1", "D-2", "note"}) {
        EXPECT_NE(doc.find(shown), std::string::npos) << shown;
    }
    EXPECT_TRUE(s.dialogs->boxes.empty());
}

TEST(CardDocument, NamesAndFailures) {
    {
        // Path parts are flattened: each ".." and each "/" becomes "_", so "../../etc/passwd"
        // gives ____etc_passwd inside KART.
        DocumentSetup s("../../etc/passwd");
        EXPECT_EQ(KARTCREATERTF(s.ctx, *s.card, ""), s.ctx.PATHAPP / "KART" / "____etc_passwd.rtf");
    }
    {
        // With an empty name, the identifier c4000000001 names the file.
        DocumentSetup s("");  // no network name stored: the identifier names it
        EXPECT_EQ(KARTCREATERTF(s.ctx, *s.card, ""), s.ctx.PATHAPP / "KART" / "c4000000001.rtf");
        s.card->mode = CardMode::NewComputer;  // this computer, not saved yet
        s.card->IDCOMP.clear();
        // A new computer has no identifier yet, so documentName uses WS-17, the computer name the
        // fixture's context gives.
        EXPECT_EQ(documentName(s.ctx, *s.card), "WS-17");
    }
    {
        // The document cannot be written: a folder stands where it goes.
        DocumentSetup s;
        // A folder at the document's path makes the write fail: the result is an empty path, there
        // is one stop box, and nothing is opened.
        fs::create_directories(s.ctx.PATHAPP / "KART" / "ws-a.rtf");
        EXPECT_TRUE(KARTCREATERTF(s.ctx, *s.card, "").empty());
        ASSERT_EQ(s.dialogs->boxes.size(), 1u);
        EXPECT_EQ(s.dialogs->boxes[0].kind, "stop");
        EXPECT_TRUE(s.desktop->opened.empty());
    }
    {
        DocumentSetup s;
        fs::remove(s.ctx.PATHBLANK / "kartcomp.rtf");
        EXPECT_TRUE(KARTCREATERTF(s.ctx, *s.card, "").empty());
        EXPECT_EQ(s.dialogs->boxes, (std::vector<test::RecordedBox>{
                                        {"stop", "Kestrova-VQ", "Отсутствует бланк карточки"}}));
        // A template the tag cleaner refuses: its box, no document.
        std::ofstream(s.ctx.PATHBLANK / "KartComp.RTF") << "{\\rtf1 no tags}";
        EXPECT_TRUE(KARTCREATERTF(s.ctx, *s.card, "").empty());
        EXPECT_EQ(s.dialogs->boxes.size(), 2u);
        EXPECT_FALSE(fs::exists(s.ctx.PATHAPP / "KART" / "ws-a.rtf"));
        EXPECT_TRUE(s.desktop->opened.empty());
    }
}

// Templates already through the tag cleaner, and what each gives.
TEST(CardDocument, RowBlocksAndReplacements) {
    // Each case holds a template as the tag cleaner leaves it, whether the card keeps its program
    // and device rows, the comment argument, and the expected text before the licence name is
    // escaped.
    struct Case {
        const char* templ;
        bool withRows;
        std::string comment;
        const char* expected;
    };
    // A block runs from its marker's \par to the closing marker and is written once per row,
    // followed by \r\n; one blank before the closing marker is not repeated, and without \par the
    // body is empty, so "A TABLEP B" gives one \r\n per program. With no rows, the markers and
    // everything between them disappear. Each tag is replaced once, in tag-list order, so the
    // second NAMEPO stays and the comment's IDCOMP is not replaced again.
    const std::vector<Case> cases = {
        {"Head TABLEP\\par\r\n\\row NPPO NAMEPO LICPO DATEPO\r\nTABLEP Tail", true, "",
         "Head \\row 1 Alpha Коммерческая 01.05.2023\r\n\r\n\\row 2 Beta Коммерческая "
         "01.05.2023\r\n\r\n Tail"},
        {"Head TABLEP\\par x NPPO TABLEP|TABLED\\par NPDO NAMEDO TABLED Tail", false, "",
         "Head | Tail"},
        {"A TABLEP B", true, "", "A \r\n\r\n B"},
        {"TABLEP\\par NAMEPO NAMEPO TABLEP", true, "", "Alpha NAMEPO\r\nBeta NAMEPO\r\n"},
        {"TABLED\\par NPDO NAMEDO DATEDO INVDO COMNTDO TABLED", true, "",
         "1 Printer \\par LaserJet \\{5\\} 31.12.2022 D-1 \r\n"
         "2 Printer \\par LaserJet \\{5\\} 31.12.2022 D-2 \r\n"},
        {"Only COMPNAME, no rows", true, "", "Only ws-a, no rows"},
        {"XCOMPNAMEY", true, "", "Xws-aY"},
        {"COMENT IDCOMP DATEKART", true, "IDCOMP", "IDCOMP c4000000001 14.02.2024"},
        {"CPU_ OS_DIR", true, "", "Fast one C:\\\\WINDOWS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        DocumentSetup s;
        // With the grids emptied, whole blocks must be removed.
        if (!c.withRows) {
            s.card->ASOFT.clear();
            s.card->dop.clear();
        }
        // The licence kind's name goes in escaped.
        std::string expected = c.expected;
        const std::string lic = "Коммерческая";
        const std::string escaped = "\\'ca\\'ee\\'ec\\'ec\\'e5\\'f0\\'f7\\'e5\\'f1\\'ea\\'e0\\'ff";
        // Every occurrence of the plain licence name in the expected text is swapped for its
        // escaped form, as the fill writes it.
        for (size_t at; (at = expected.find(lic)) != std::string::npos;) {
            expected.replace(at, lic.size(), escaped);
        }
        EXPECT_EQ(fillCardDocument(s.ctx, *s.card, c.templ, c.comment), expected);
    }
}

TEST(CardDocument, TagListInOrder) {
    DocumentSetup s;
    const std::vector<std::string> tags = documentTags(*s.card);
    // Fifteen fixed tags, plus one per row of ACOMPDATA, ACOMPOS and ACOMPUCH.
    ASSERT_EQ(tags.size(),
              15 + s.card->ACOMPDATA.size() + s.card->ACOMPOS.size() + s.card->ACOMPUCH.size());
    // The fixed tags lead, starting with the identifier, name, card date and program block marker,
    // with COMENT as the fifteenth; the section rows follow, from MANUFACT to D_VVOD.
    EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 4),
              (std::vector<std::string>{"IDCOMP", "COMPNAME", "DATEKART", "TABLEP"}));
    EXPECT_EQ(tags[14], "COMENT");
    EXPECT_EQ(tags[15], "MANUFACT");
    EXPECT_EQ(tags.back(), "D_VVOD");
}

}  // namespace
}  // namespace kvq::card
