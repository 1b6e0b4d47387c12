#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

using namespace kvq::text;

TEST(Cp1251, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(toCp1251(fromCp1251(one)), one) << "byte " << b;
    }
}

TEST(Cp1251, KnownLetters) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const std::vector<Case> cases = {
        {"А", "\xC0"}, {"я", "\xFF"},  {"Ё", "\xA8"}, {"ё", "\xB8"},
        {"№", "\xB9"}, {"€", "\x88"}, {"—", "\x97"}, {"Привет abc", "\xCF\xF0\xE8\xE2\xE5\xF2 abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(fromCp1251(c.cp1251), c.utf8) << c.utf8;
    }
}

TEST(Cp1251, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(toCp1251("a\xE4\xB8\xAD" "b"), "a?b");     // a CJK character
    EXPECT_EQ(toCp1251("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji
    EXPECT_EQ(toCp1251("a\xFF" "b"), "a?b");              // not UTF-8 at all
    EXPECT_EQ(toCp1251("a\xD0"), "a?");                   // cut sequence
    EXPECT_EQ(toCp1251("\xC0\x80"), "??");                // overlong: each byte
}

TEST(TextUtil, TrimRemovesLeadingWhitespaceAndOnlyTrailingBlanks) {
    EXPECT_EQ(trim(" \t\r\nab c  "), "ab c");
    EXPECT_EQ(rtrim("ab\t "), "ab\t");
    EXPECT_EQ(ltrim("\n ab "), "ab ");
    EXPECT_TRUE(equalTrimmed("0001  ", "0001"));
    EXPECT_FALSE(equalTrimmed(" 0001", "0001"));
}

TEST(TextUtil, PaddingAndCuttingCountCharacters) {
    EXPECT_EQ(padRight("Иван", 6), "Иван  ");
    EXPECT_EQ(padRight("Иванов", 3), "Ива");
    EXPECT_EQ(padLeft("7", 3), "  7");
    EXPECT_EQ(padLeft("1000", 3), "100");
    EXPECT_EQ(left("Привет", 2), "Пр");
    EXPECT_EQ(mid("Привет", 2, 3), "иве");
    EXPECT_EQ(charLength("ёж"), 2u);
}

TEST(TextUtil, LeadingNumber) {
    EXPECT_EQ(leadingNumber("  0042x1"), 42u);
    EXPECT_EQ(leadingNumber(""), 0u);
    EXPECT_EQ(leadingNumber("abc"), 0u);
    EXPECT_EQ(leadingNumber("4294967295"), 4294967295ull);
}

TEST(Collation, FixedOrder) {
    // Each text sorts strictly before the next.
    const std::vector<std::string> sorted = {
        "", " x", "-", "0", "9", "a", "A", "ab", "B", "z", "а", "А", "Б",
        "е", "ё", "Ё", "ж", "Иванов", "Сидоров", "я", "Я",
    };
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_LT(collate(sorted[i], sorted[i + 1]), 0) << sorted[i] << " / " << sorted[i + 1];
        EXPECT_GT(collate(sorted[i + 1], sorted[i]), 0) << sorted[i + 1] << " / " << sorted[i];
    }
    std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
    std::stable_sort(shuffled.begin(), shuffled.end(), collateLess);
    EXPECT_EQ(shuffled, sorted);
}

TEST(Collation, CaseComesAfterLettersAndTrailingBlanksDoNotCount) {
    EXPECT_EQ(collate("ab  ", "ab"), 0);
    EXPECT_LT(collate("Ab", "ac"), 0);   // letters first, case only on a tie
    EXPECT_LT(collate("ab", "Ab"), 0);
    EXPECT_LT(collate("Петров", "петрова"), 0);
}
