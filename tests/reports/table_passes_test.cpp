// The passes the registers share: the collation sort without kept keys, and the numbering of
// keys in the order first met.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "reports/TablePasses.h"

namespace kvq::reports {
namespace {

// Texts that differ late (past the first 16 bytes of a key), by case only, by trailing
// blanks only, in Cyrillic and in signs; some repeated.
std::vector<std::string> sampleTexts() {
    const std::vector<std::string> starts = {"Microsoft Visual C++ 2015 Redistributable ",
                                             "microsoft visual c++ 2015 redistributable ",
                                             "Ёлка ",
                                             "Елка ",
                                             "елка ",
                                             "",
                                             " ",
                                             "0000",
                                             "&x"};
    const std::vector<std::string> ends = {"(x64)", "(X64)", "(x86)", "", "   ", "Я", "я", "1"};
    std::vector<std::string> texts;
    for (const std::string& s : starts) {
        for (const std::string& e : ends) {
            texts.push_back(text::toCp1251(s + e));
        }
    }
    const size_t n = texts.size();
    for (size_t i = 0; i < n; i += 3) {
        texts.push_back(texts[i]);
    }
    return texts;
}

TEST(TablePasses, SortByCollationIsTheOrderOfTheCollationWithTiesByItem) {
    const std::vector<std::string> texts = sampleTexts();
    std::vector<uint32_t> items(texts.size());
    std::iota(items.begin(), items.end(), 0u);
    std::reverse(items.begin(), items.end());
    sortByCollation(items, [&](uint32_t i, std::string&) { return std::string_view(texts[i]); });

    std::vector<uint32_t> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return text::collate(text::fromCp1251(texts[a]), text::fromCp1251(texts[b])) < 0;
    });
    EXPECT_EQ(items, expected);
}

TEST(TablePasses, CollateCp1251AgreesWithCollate) {
    const std::vector<std::string> texts = sampleTexts();
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            const int expected = text::collate(text::fromCp1251(a), text::fromCp1251(b));
            const int got = text::collateCp1251(a, b);
            EXPECT_EQ((got > 0) - (got < 0), (expected > 0) - (expected < 0))
                << text::fromCp1251(a) << " | " << text::fromCp1251(b);
        }
    }
}

TEST(TablePasses, KeyNumbersInTheOrderFirstMet) {
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i) {
        keys.push_back("key " + std::to_string(i % 1700));
    }
    KeyNumbers numbers([&](uint32_t row, std::string_view key) { return keys[row] == key; });
    for (uint32_t row = 0; row < keys.size(); ++row) {
        EXPECT_EQ(numbers.number(keys[row], row), row % 1700);
    }
    EXPECT_EQ(numbers.size(), 1700u);
    EXPECT_EQ(numbers.firstRow(5), 5u);
    EXPECT_EQ(numbers.find("key 1699"), 1699u);
    EXPECT_EQ(numbers.find("key 1700"), KeyNumbers::kNone);
    EXPECT_EQ(numbers.find(""), KeyNumbers::kNone);
}

}  // namespace
}  // namespace kvq::reports
