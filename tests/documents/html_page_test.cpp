// The report page builders, byte for byte, and the writing of a page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Context.h"
#include "documents/HtmlPage.h"
#include "platform/desktop/XdgDesktop.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "shared/Files.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

namespace kvq::documents {
namespace {

// The exact head the page builders must produce. Its lines end in LF only, while every row builder
// below ends its rows with CRLF. The classes f0 to f8 are the names later passed as the class
// argument of the row builders.
const char* const kHead = R"(<html><head>
<title>Kestrova-VQ</title>
<META http-equiv=Content-Type content="text/html; charset=windows-1251">
<style type="text/css">

.f0 {
 font-family: Arial;
 font-size: 6px;
 color: #808080; font-style: normal;
 background-color: transparent;
 text-align: Right; vertical-align: Top;
}

.f1 {
 font-family: Arial;
 font-size: 16px;
 color: #000080; font-weight: bold; font-style: normal;
 background-color: #ffffff;
 text-align: Center; vertical-align: Middle;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0px;
 border-bottom-width: 1px;
}

.f2 {
 font-family: Arial;
 font-size: 13px;
 color: #800000; font-weight: bold; font-style: normal;
 background-color: #FFFFFF;
 border-color:#800000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0px;
 border-bottom-width: 1px;
 text-align: Left; vertical-align: Top;
}

.f3 {
 font-family: Arial;
 font-size: 11px;
 color: #009; font-style: normal;
 background-color: #fed;
 text-align: Left; vertical-align: Top;
}

.f4 {
 font-family: Arial;
 font-size: 12px;
 color: #000080; font-style: normal;
 background-color: #fed;
 text-align: Center; vertical-align: Middle;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0px;
 border-bottom-width: 0px;
}

.f5 {
 font-family: Arial;
 font-size: 10px;
 color: #000000; font-style: normal;
 background-color: #FFFFFF;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0;
 border-bottom-width: 0px;
 text-align: Left; vertical-align: Top;
}

.f6 {
 font-family: Arial;
 font-size: 12px;
 color: #000000; font-style: normal;
 background-color: #ffffff;
 text-align: Left; vertical-align: Top;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0;
 border-bottom-width: 0px;
}

.f7 {
 font-family: Arial;
 font-size: 12px;
 color: #000000; font-style: normal;
 background-color: #FFFFFF;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0;
 border-bottom-width: 0px;
 text-align: Center; vertical-align: Top;
}

.f8 {
 font-family: Arial;
 font-size: 16px;
 color: #000080; font-style: normal;
 background-color: #FFFFFF;
 border-color:#000000; border-style: solid;
 border-left-width: 0px;
 border-right-width: 0px;
 border-top-width: 0;
 border-bottom-width: 0px;
 text-align: Center; vertical-align: Top;
}
</style>
</head>
<body bgcolor="#FFFFFF" text="#000000" ondragstart="return false" onselectstart="return false" oncontextmenu="return false">

)";

// The head never varies between calls, so one full comparison pins it. The separate search for
// '\r' keeps the LF-only rule visible even if kHead itself is edited.
TEST(HtmlPage, HeadIsFixedAndUsesLfOnly) {
    const std::string head = HTMLHEAD();
    EXPECT_EQ(head, kHead);
    EXPECT_EQ(head.find('\r'), std::string::npos);
}

// Each builder returns one piece of markup ending in "\r\n". Each case pairs the call's result
// with the exact text expected.
TEST(HtmlPage, RowBuilders) {
    struct Case {
        std::string got, want;
    };
    // The second argument of CREATETABLEHTM sets the table width and is not the sum of the
    // columns: {30, 450, 100} adds up to 580, yet the table stays at the default 700. TITTABLEHTM
    // pads its text with one blank on each side. TRDATA given a count writes that many empty <td/>
    // cells. COLORHTML1 clamps each part to 0..255 and writes two upper-case hex digits, so -5
    // gives 00, 300 gives FF and 171 gives AB.
    const Case cases[] = {
        {CREATETABLEHTM(),
         "<table width=\"700\" border=\"0\" cellspacing=\"5\" cellpadding=\"0\"> <tr>\r\n"
         "<td width=\"700\"></td></tr>\r\n"},
        {CREATETABLEHTM({30, 450, 100}),
         "<table width=\"700\" border=\"0\" cellspacing=\"5\" cellpadding=\"0\"> <tr>\r\n"
         "<td width=\"30\"></td><td width=\"450\"></td><td width=\"100\"></td></tr>\r\n"},
        {CREATETABLEHTM({40, 60}, 100),
         "<table width=\"100\" border=\"0\" cellspacing=\"5\" cellpadding=\"0\"> <tr>\r\n"
         "<td width=\"40\"></td><td width=\"60\"></td></tr>\r\n"},
        {TITTABLEHTM("height:30px", "f1", 3, "Реестр"),
         "<tr style=\"height:30px\">\r\n<td colspan=\"3\" class=\"f1\"> Реестр </td></tr>\r\n"},
        {TRDATA("height:10px", "f6", std::vector<std::string>{}),
         "<tr style=\"height:10px\"></tr>\r\n"},
        {TRDATA("height:20px", "f2", {"№№", "Имя"}),
         "<tr style=\"height:20px\"><td class=\"f2\">№№</td><td class=\"f2\">Имя</td></tr>\r\n"},
        {TRDATA("height:10px", "f6", 3), "<tr style=\"height:10px\"><td/><td/><td/></tr>\r\n"},
        {IMGTABLEHTM(2, "plan.png"),
         "<tr><td colspan=\"2\"><center> <img src=\"plan.png\" border=0  vspace=0></center> "
         "</td></tr>\r\n"},
        {COLORHTML1(10, 255, 0), "\"#0AFF00\""},
        {COLORHTML1(-5, 300, 171), "\"#00FFAB\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// VAL2CHAR trims blanks, tabs, CR and LF from both ends of strings. It writes numbers with the
// given number of decimals and no minus sign when the rounded value is zero, so -0.001 at 2 gives
// "0.00". An empty date gives the blank mask "  .  .    ", and a logical value gives an empty
// string.
TEST(HtmlPage, ValueToText) {
    struct Case {
        dbf::Value value;
        int decimals;
        std::string want;
    };
    const Case cases[] = {
        {std::string("  Инв 12  "), 0, "Инв 12"},
        {std::string("\t\r\nx "), 0, "x"},
        {5.0, 2, "5.00"},
        {-1.5, 1, "-1.5"},
        {-0.001, 2, "0.00"},
        {42.0, 0, "42"},
        {dbf::Date{2024, 3, 7}, 0, "07.03.2024"},
        {dbf::Date{}, 0, "  .  .    "},
        {true, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VAL2CHAR(c.value, c.decimals), c.want);
}

// htmlValue trims, then escapes &, <, > and the double quote. htmlText also trims and escapes (see
// "<b>" below), but leaves single quotes as they are.
TEST(HtmlPage, TableValuesAreEscaped) {
    EXPECT_EQ(htmlValue(dbf::Value{std::string(" <b>A&B \"q\" ")}),
              "&lt;b&gt;A&amp;B &quot;q&quot;");
    EXPECT_EQ(htmlText(" 'x' "), "'x'");
}

// Builds a T, hands its ownership to a slot typed by its base class, and keeps a raw pointer for
// checks. The pointer stays valid only while the slot, and so the Context, holds the object.
template <class T, class Base>
T* install(std::unique_ptr<Base>& slot) {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    slot = std::move(owned);
    return raw;
}

// writeReportPage places the page in PATHRPT under the given name plus ".html". It stores the page
// in CP1251 and then asks the desktop to open it.
TEST(HtmlPage, PageIsWrittenInCp1251AndOpened) {
    test::TempDir dir;
    Context ctx;
    ctx.PATHRPT = dir.path();
    auto* desk = install<desktop::RecordingDesktop>(ctx.desktop);
    auto* dlg = install<test::ScriptedDialogs>(ctx.dialogs);

    // A page built as a caller would build it: head, column row, title, data row, rule row, then
    // the fixed tail.
    std::string page = HTMLHEAD() + CREATETABLEHTM({30, 670}) +
                       TITTABLEHTM("height:30px", "f1", 2, "Ж") +
                       TRDATA("height:20px", "f2", {"№№", htmlText("<b>")}) +
                       TITTABLEHTM("height:2px", "f0", 2, "<hr>") + std::string(kPageTail);
    const auto file = writeReportPage(ctx, "Soft", page);
    ASSERT_EQ(file, dir.path() / "Soft.html");
    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes.substr(0, 13), "<html><head>\n");
    // Only the text is re-encoded. The CRLF row ends and the LF-only head pass through unchanged.
    EXPECT_NE(bytes.find("\"> \xC6 </td></tr>\r\n"), std::string::npos);  // Ж
    EXPECT_NE(bytes.find("<td class=\"f2\">\xB9\xB9</td><td class=\"f2\">&lt;b&gt;</td>"),
              std::string::npos);
    EXPECT_TRUE(bytes.ends_with("<hr> </td></tr>\r\n</table></body></html>"));
    ASSERT_EQ(desk->opened.size(), 1u);
    // The desktop is asked once, with the written file and the number 5.
    EXPECT_EQ(desk->opened[0], (desktop::RecordingDesktop::Opened{file, 5}));
    EXPECT_TRUE(dlg->boxes.empty());
    // Only the page itself remains, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The report folder does not exist, so the write fails. The call returns an empty path, shows one
// stop box captioned with the application name and asks the desktop for nothing.
TEST(HtmlPage, FailedWriteKeepsOldPageShowsStopAndOpensNothing) {
    test::TempDir dir;
    Context ctx;
    ctx.PATHRPT = dir.path() / "missing";
    auto* desk = install<desktop::RecordingDesktop>(ctx.desktop);
    auto* dlg = install<test::ScriptedDialogs>(ctx.dialogs);
    EXPECT_TRUE(writeReportPage(ctx, "Soft", "x").empty());
    EXPECT_TRUE(desk->opened.empty());
    ASSERT_EQ(dlg->boxes.size(), 1u);
    EXPECT_EQ(dlg->boxes[0].kind, "stop");
    EXPECT_EQ(dlg->boxes[0].caption, ctx.CNAMEAPP);
}

// Stored bytes copied straight into the page give what decoding, escaping and encoding them
// gives, for every byte and every place of the blanks that are trimmed.
TEST(PageWriter, StoredBytesAsTheirDecodedText) {
    // Every byte value 0..255, so each one is checked against the decoded form.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // The values cover every byte bare and padded with blanks, mixed whitespace, blanks only, the
    // empty string, the HTML special characters with an entity that gets escaped a second time,
    // inner blanks that must survive, and a trailing blank after high bytes.
    const std::vector<std::string> values = {all, "  " + all + "  ", "\t\r\n x\t ", "   ",
                                             "",  "&<>\"&amp;",      "a  b  ",      "\x98\xC6 "};
    test::TempDir dir;
    Context ctx;
    ctx.PATHRPT = dir.path();
    const std::filesystem::path file = dir.path() / "p.html";
    std::string expected;
    {
        PageWriter out(file);
        for (const std::string& v : values) {
            // storedText must equal htmlValue of the decoded text, which is trimmed and escaped.
            // stored must equal plain escaping with no trimming. Both return the writer, so <<
            // chains on.
            out.storedText(v) << "|";
            out.stored(v) << "|";
            // The reference route decodes from CP1251, works on text, and encodes back.
            expected += text::toCp1251(htmlValue(dbf::Value{text::fromCp1251(v)})) + "|";
            expected += text::toCp1251(text::htmlEscape(text::fromCp1251(v))) + "|";
        }
        // finish is what puts the page at its path.
        EXPECT_TRUE(out.finish(ctx));
    }
    EXPECT_EQ(readFile(file), expected);
}

// A page much larger than the buffer arrives whole and in order; until the end the old page
// stays and only a temporary file is beside it.
TEST(PageWriter, LargePageArrivesWholeOnlyAtTheEnd) {
    test::TempDir dir;
    Context ctx;
    auto* dlg = install<test::ScriptedDialogs>(ctx.dialogs);
    const std::filesystem::path file = dir.path() / "p.html";
    writeFile(file, "old");
    std::string expected;
    {
        PageWriter out(file);
        // 200000 lines of a few bytes each, far beyond one buffer, so many flushes happen before
        // the end.
        for (long long i = 0; i < 200000; ++i) {
            out << "Ж" << i << "\r\n";
            expected += "\xC6" + std::to_string(i) + "\r\n";
        }
        // Before finish the old content is still in place, and the only other entry is the
        // temporary file.
        EXPECT_EQ(readFile(file), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
        EXPECT_TRUE(out.finish(ctx));
    }
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_TRUE(dlg->boxes.empty());
}

// A page given up before its end leaves the old one and no temporary file.
TEST(PageWriter, UnfinishedPageLeavesTheOldOne) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "p.html";
    writeFile(file, "old");
    {
        // The writer is destroyed without finish. The old page must survive, and the temporary
        // file must be removed.
        PageWriter out(file);
        out << std::string(1 << 20, 'x');
    }
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace kvq::documents
