// The RTF tag cleaner and the other RTF text operations.
#include <gtest/gtest.h>

#include <fstream>

#include "core/Clock.h"
#include "documents/RtfTags.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kvq::documents {
namespace {

using test::RecordedBox;
using test::ScriptedDialogs;

// Tag names CLEARTAGRTF accepts without asking. Any other name brings a yes/no question.
const std::vector<std::string> kKnown = {"INV_N", "NAME_", "CABIN_"};

// Inside each [ ] span, RTF groups, control words, digits, blanks and lower-case letters are
// dropped, leaving the bare name. \fcharset0 becomes \fcharset204. A ] before the first [ stays,
// nested spans are cleaned from the inside out, and a [ with no ] after it stops the cleaning and
// copies the rest as it is.
TEST(RtfTags, CleansKnownTags) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain tag", "{\\rtf1 [INV_N] x}", "{\\rtf1 INV_N x}"},
        {"split by formatting", "[IN{\\b V}_N]", "INV_N"},
        {"digits and blanks dropped", "[NA 1ME_2]", "NAME_"},
        {"two tags, one repeated", "[INV_N]-[CABIN_]-[INV_N]", "INV_N-CABIN_-INV_N"},
        {"font charset", "{\\f0\\fcharset0 Arial;}[NAME_]", "{\\f0\\fcharset204 Arial;}NAME_"},
        {"stray ] before the first [", "a]b[NAME_]c[INV_N", "a]bNAME_c[INV_N"},
        {"a span inside a span, cleaned outwards", "[INV_N]-[[INV_N]]", "INV_N-INV_N"},
        {"a [ without ] after it ends the cleaning", "]][NAME_]x[a[b", "]]NAME_x[a[b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs d;
        EXPECT_EQ(CLEARTAGRTF(c.in, kKnown, d), c.out);
        EXPECT_TRUE(d.boxes.empty());
    }
}

// A template with no [ or no ] gets one message. Unequal counts get a message naming both counts.
// Either way the result is empty and exactly one stop box is shown.
TEST(RtfTags, RefusesTemplatesWithoutOrWithUnequalBrackets) {
    struct Case {
        std::string in, text;
    };
    const Case cases[] = {
        {"no brackets", "Этот не формат бланка документа"},
        {"only ] here", "Этот не формат бланка документа"},
        {"[only [ here", "Этот не формат бланка документа"},
        {"[[INV_N]", "Несоответствие количества [ ] в бланке документа\r\n[ = 2\r\n] = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        ScriptedDialogs d;
        EXPECT_EQ(CLEARTAGRTF(c.in, kKnown, d), "");
        ASSERT_EQ(d.boxes.size(), 1u);
        EXPECT_EQ(d.boxes[0], (RecordedBox{"stop", "Stop", c.text}));
    }
}

// Each distinct span text is asked about once. Yes keeps the name, and no empties the whole
// result.
TEST(RtfTags, UnknownTagIsAskedOncePerSpan) {
    const std::string question =
        "Неизвестное обозначение FOO\r\nПродолжить формирование документа?";
    {
        ScriptedDialogs d;
        d.answer(true);
        EXPECT_EQ(CLEARTAGRTF("[FOO] [FOO] [NAME_] [FOO]", kKnown, d), "FOO FOO NAME_ FOO");
        ASSERT_EQ(d.boxes.size(), 1u);
        EXPECT_EQ(d.boxes[0], (RecordedBox{"yesno", "", question}));
    }
    {
        ScriptedDialogs d;
        d.answer(false);
        EXPECT_EQ(CLEARTAGRTF("[FOO] [NAME_]", kKnown, d), "");
    }
    {  // differently formatted spans of one name are two questions; lower case is an empty name
        ScriptedDialogs d;
        d.answer(true);
        d.answer(true);
        d.answer(true);
        // [F{\b OO}] cleans to FOO, but its span text differs from [FOO], so it is asked again.
        // [name] cleans to an empty name, which is asked about too.
        EXPECT_EQ(CLEARTAGRTF("[FOO][F{\\b OO}][name]", kKnown, d), "FOOFOO");
        ASSERT_EQ(d.boxes.size(), 3u);
        EXPECT_EQ(d.boxes[2].text,
                  "Неизвестное обозначение \r\nПродолжить формирование документа?");
    }
}

// A span runs from # to the next ^. Inside it, RTF control words and blanks are stripped and case
// is ignored, so "\f1 date( )\par" still works. DATE and TIME come from the clock, and any other
// content becomes ERROR. A ^ with no # before it stays as text.
TEST(RtfTags, MacroSpansEvaluateOnlyHarmlessCalls) {
    // Time of day in milliseconds: (13*3600 + 5*60 + 7) * 1000 = 47107000, shown below as
    // 13:05:07.
    FixedClock clock({dbf::Date{2025, 1, 9}, (13 * 3600 + 5 * 60 + 7) * 1000L});
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a #DATE()^ b", "a 09.01.2025 b"},
        {"#\\f1 date( )\\par^", "09.01.2025"},
        {"#TIME()^", "13:05:07"},
        {"#FERASE(\"x\")^ and #FERASE(\"x\")^", "ERROR and ERROR"},
        {"#no call^", "ERROR"},
        {"x^ #DATE()^", "x^ 09.01.2025"},
        {"no spans # here", "no spans # here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACRORTF(c.in, clock), c.out) << c.in;
}

TEST(RtfTags, TextOperations) {
    // Only some \'xx escapes become letters. The upper-case \'E0 and \'b8 pass through unchanged.
    EXPECT_EQ(RTF2TXT("\\'e0\\'c0 \\'b9 \\'E0 \\'b8"), "аА № \\'E0 \\'b8");
    // rtfEscape doubles backslashes, escapes braces and writes non-ASCII characters as \'xx of
    // their CP1251 byte. A character with no CP1251 byte becomes "?".
    EXPECT_EQ(rtfEscape("a\\b{c}Ж№ €😀"), "a\\\\b\\{c\\}\\'c6\\'b9 \\'88?");
    // One \cellx per width. The height follows \trrh, and the colour argument shows up on all four
    // borders as \brdrcf3.
    EXPECT_EQ(INITROWRTFT({1000}, "300", "\\cf3"),
              "\\trowd\\trgaph10\\trleft-10\\trrh300\\trpaddl100\\trpaddr100\\trpaddfl3"
              "\\trpaddfr3\r\n\\clvertalc\\clbrdrl\\brdrw5\\brdrs\\brdrcf3\\clbrdrt\\brdrw5"
              "\\brdrs\\brdrcf3\\clbrdrr\\brdrw5\\brdrs\\brdrcf3\\clbrdrb\\brdrw5\\brdrs\\brdrcf3"
              " \\cellx1000\r\n\\pard\\intbl\\nowidctlpar");

    test::TempDir dir;
    std::ofstream(dir / "t.rtf", std::ios::binary) << "{\\rtf1 x}";
    // The final closing brace is dropped so the caller can append more. A title adds CRLF and a
    // bold \fs28 line, and a missing file gives nullopt.
    EXPECT_EQ(INITRTFFROMFILE(dir / "t.rtf"), "{\\rtf1 x");
    EXPECT_EQ(INITRTFFROMFILE(dir / "t.rtf", "Title"), "{\\rtf1 x\r\n\\fs28\\b Title\\b0\\par ");
    EXPECT_EQ(INITRTFFROMFILE(dir / "missing.rtf"), std::nullopt);
}

}  // namespace
}  // namespace kvq::documents
