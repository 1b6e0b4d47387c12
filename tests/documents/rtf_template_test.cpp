// Filling a cleaned template with values that are never searched again, and the template loader.
#include <gtest/gtest.h>

#include "documents/RtfTemplate.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace kvq::documents {
namespace {

// One filling step. all selects fillAll instead of fillFirst.
struct Fill {
    std::string tag, value;
    bool all = false;
};

// Applies the fills in order, then removes the listed unfilled tags. finish is called on an
// rvalue, so the filler is used up.
std::string filled(const std::string& text, const std::vector<Fill>& fills,
                   const std::vector<std::string>& unfilled = {}) {
    TagFiller f(text);
    for (const Fill& x : fills) {
        if (x.all)
            f.fillAll(x.tag, x.value);
        else
            f.fillFirst(x.tag, x.value);
    }
    return std::move(f).finish(unfilled);
}

// fillFirst takes the first occurrence still in the template text, never text inside an inserted
// value, and a tag with no occurrence left is ignored. A removal pass does not rescan what it
// joins: "xAABBx" minus AB becomes "xABx", and only the later A pass turns it into "xBx".
TEST(TagFiller, FillsInOrderAndNeverSearchesValues) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fill> fills;
        std::vector<std::string> unfilled;
        std::string out;
    };
    const Case cases[] = {
        {"blocks filled one after another",
         "[A B][A B][A B]",
         {{"A", "1"}, {"B", "x"}, {"A", "2"}, {"B", "y"}},
         {"A", "B"},
         "[1 x][2 y][ ]"},
        {"a value holding a tag is left alone",
         "A-A",
         {{"A", "A"}, {"A", "A"}, {"A", "z"}},
         {},
         "A-A"},
        {"a value holding another tag is left alone", "A B", {{"A", "B"}, {"B", "2"}}, {}, "B 2"},
        {"no match across a value", "XAY", {{"A", ""}, {"XY", "bad"}}, {"XY"}, "XY"},
        {"tag inside a longer filled stretch", "ABC AB", {{"ABC", "1"}, {"AB", "2"}}, {}, "1 2"},
        {"every occurrence", "N-N-N", {{"N", "v", true}}, {}, "v-v-v"},
        {"filling goes on after all are used", "T", {{"T", "1"}, {"T", "2"}}, {}, "1"},
        {"empty tag fills nothing", "ab", {{"", "x"}}, {""}, "ab"},
        {"unfilled tags removed one after another, once each", "xAABBx", {}, {"AB", "A"}, "xBx"},
        {"unfilled tags removed around values", "A1A2", {{"1", "A"}}, {"A"}, "A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filled(c.text, c.fills, c.unfilled), c.out);
    }
}

// The file ends with the byte 0x1A after the text. Writing into a missing folder fails without
// creating that folder.
TEST(RtfDocument, WrittenWithItsEndByteOrNotAtAll) {
    test::TempDir dir;
    const auto out = dir / "doc.rtf";
    ASSERT_TRUE(writeRtfDocument(out, "{\\rtf1 x}"));
    EXPECT_EQ(test::readFile(out), "{\\rtf1 x}\x1A");
    EXPECT_FALSE(writeRtfDocument(dir / "missing" / "doc.rtf", "{}"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace kvq::documents
