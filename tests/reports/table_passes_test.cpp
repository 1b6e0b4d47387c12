// The passes the registers share: the collation sort without kept keys, and the numbering of
// keys in the order first met, and the records of a table grouped by a field.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reports/TablePasses.h"
#include "support/TempDir.h"

namespace kvq::reports {
namespace {

// Texts that differ late (past the first 16 bytes of a key, and past a run of blanks as two
// fixed-width fields make), by case only, by trailing blanks only, in Cyrillic, in signs and in
// characters of no group; some repeated.
std::vector<std::string> sampleTexts() {
    const std::vector<std::string> starts = {"Microsoft Visual C++ 2015 Redistributable ",
                                             "microsoft visual c++ 2015 redistributable ",
                                             "Ёлка ",
                                             "Елка ",
                                             "елка ",
                                             "",
                                             " ",
                                             "0000",
                                             "&x",
                                             "№ 7"};
    const std::vector<std::string> ends = {"(x64)", "(X64)", "(x86)", "", "   ", "Я", "я", "1"};
    std::vector<std::string> texts;
    for (const std::string& s : starts) {
        for (const std::string& e : ends) {
            texts.push_back(text::toCp1251(s + e));
            texts.push_back(text::toCp1251(text::padRight(s, 60) + e));
        }
    }
    const size_t n = texts.size();
    for (size_t i = 0; i < n; i += 3) {
        texts.push_back(texts[i]);
    }
    return texts;
}

// The texts as a view of where they are kept or as a copy in the sort's buffer, told ahead
// of or not: each way in the order of the collation, ties by item.
TEST(TablePasses, SortByCollationIsTheOrderOfTheCollationWithTiesByItem) {
    const std::vector<std::string> texts = sampleTexts();
    std::vector<uint32_t> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return text::collate(text::fromCp1251(texts[a]), text::fromCp1251(texts[b])) < 0;
    });

    const StoredTextOf asView = [&](uint32_t i, std::string&) {
        return std::string_view(texts.at(i));
    };
    const StoredTextOf inBuffer = [&](uint32_t i, std::string& out) {
        out.assign(texts.at(i));
        return std::string_view(out);
    };
    for (const bool copied : {false, true}) {
        for (const bool toldAhead : {false, true}) {
            std::vector<uint32_t> told;
            const std::function<void(uint32_t)> ahead = [&](uint32_t i) { told.push_back(i); };
            std::vector<uint32_t> items(texts.size());
            std::iota(items.begin(), items.end(), 0u);
            std::reverse(items.begin(), items.end());
            sortByCollation(items, copied ? inBuffer : asView,
                            toldAhead ? ahead : std::function<void(uint32_t)>());
            EXPECT_EQ(items, expected) << "copied " << copied << ", told ahead " << toldAhead;
            EXPECT_EQ(told.empty(), !toldAhead);
            EXPECT_TRUE(std::all_of(told.begin(), told.end(),
                                    [&](uint32_t i) { return i < texts.size(); }));
        }
    }
    // The same order read where the sort leaves it.
    const CollationOrder order(static_cast<uint32_t>(texts.size()), asView);
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(order[i], expected[i]) << i;
    }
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

std::vector<uint32_t> listOf(const FieldGroups::Chain& chain) {
    return std::vector<uint32_t>(chain.begin(), chain.end());
}

// Names that differ by trailing blanks only are one group; a filtered record is in none; the
// records of a group come in the order of the pass, in record order or in the table's order.
TEST(TablePasses, FieldGroupsByStoredTextInPassOrder) {
    test::TempDir dir;
    dbf::Workspace ws;
    dbf::Workspace::create(dir / "s.dbf", {{"NAME_", dbf::FieldType::Character, 10, 0}});
    dbf::Table& t = ws.open(dir / "s.dbf");
    for (const char* name : {"b", "a", "b  ", "c", "a", "", "b", "ab"}) {
        t.appendBlank();
        t.set("NAME_", std::string(name));
    }
    t.setFilter([](const dbf::Table& row) { return row.recno() != 4; });
    t.setOrder("desc", [](const dbf::Table& row) {
        return dbf::Key{static_cast<double>(-static_cast<int>(row.recno()))};
    });

    const FieldGroups inRecords(t, "NAME_", FieldGroups::Pass::RecordOrder);
    ASSERT_EQ(inRecords.size(), 4u);  // b, a, "", ab
    EXPECT_EQ(listOf(inRecords.records(0)), (std::vector<uint32_t>{1, 3, 7}));
    EXPECT_EQ(listOf(inRecords.records(1)), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(inRecords.find("b   "), 0u);
    EXPECT_EQ(inRecords.find("   "), 2u);
    EXPECT_EQ(inRecords.find("ab"), 3u);
    EXPECT_EQ(inRecords.find("c"), KeyNumbers::kNone);
    EXPECT_TRUE(inRecords.records(inRecords.find("c")).empty());

    const FieldGroups inOrder(t, "NAME_", FieldGroups::Pass::CurrentOrder);
    ASSERT_EQ(inOrder.size(), 4u);  // ab, b, "", a
    EXPECT_EQ(inOrder.firstRecord(0), 8u);
    EXPECT_EQ(listOf(inOrder.records(1)), (std::vector<uint32_t>{7, 3, 1}));
    EXPECT_EQ(listOf(inOrder.records(3)), (std::vector<uint32_t>{5, 2}));

    const FieldGroups counted(t, "NAME_", FieldGroups::Pass::RecordOrder,
                              FieldGroups::Keep::CountsOnly);
    EXPECT_EQ(counted.count(0), 3u);
    EXPECT_EQ(counted.count(1), 2u);
    EXPECT_TRUE(counted.records(0).empty());
}

// A value found again by record number from a cursor: forward in steps, back to the start
// when asked for an earlier record, none before the first run; past its room no run is kept.
TEST(TablePasses, RecordRunsFindTheRunOfARecord) {
    RecordRuns runs(8);
    const uint32_t firsts[] = {3, 4, 10, 11, 40, 41, 42, 100};
    for (uint32_t i = 0; i < 8; ++i) {
        runs.open(firsts[i], 1000 + i);
    }
    ASSERT_TRUE(runs.held());
    struct Ask {
        uint32_t recno;
        uint32_t value;
    };
    // Rising, then back, then far on, then before the first run.
    const Ask asks[] = {{3, 1000},
                        {4, 1001},
                        {9, 1001},
                        {10, 1002},
                        {39, 1003},
                        {41, 1005},
                        {99, 1006},
                        {5, 1001},
                        {3, 1000},
                        {100, 1007},
                        {5000, 1007},
                        {11, 1003},
                        {2, KeyNumbers::kNone}};
    size_t cursor = 0;
    for (const Ask& a : asks) {
        EXPECT_EQ(runs.at(a.recno, cursor), a.value) << "record " << a.recno;
    }
    // A fresh cursor far past the runs starts again.
    size_t lost = 99;
    EXPECT_EQ(runs.at(42, lost), 1006u);

    RecordRuns full(2);
    for (uint32_t r = 1; r <= 3; ++r) {
        full.open(r, r);
    }
    EXPECT_FALSE(full.held());
}

}  // namespace
}  // namespace kvq::reports
