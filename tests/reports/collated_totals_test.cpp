// Totals by text in collation order, kept in memory or merged from scratch files: the same
// texts in the same order with the same sums, whatever the room.
#include "reports/CollatedTotals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "support/TempDir.h"

namespace kvq::reports {
namespace {

namespace fs = std::filesystem;

struct Total {
    std::string text;
    double total;
    bool operator==(const Total&) const = default;
};

// Texts that differ by case only, late, in Cyrillic or by a blank; empty; repeated near and
// far apart.
std::vector<std::string> sampleTexts() {
    const std::vector<std::string> starts = {"Microsoft Visual C++ ",
                                             "microsoft visual c++ ",
                                             "Ёлка",
                                             "Елка",
                                             "елка",
                                             "",
                                             "0000",
                                             "№ 7",
                                             "1   x"};
    const std::vector<std::string> ends = {"(x64)", "(X64)", "", "Я", "я", "1"};
    std::vector<std::string> texts;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& s : starts) {
            for (const std::string& e : ends) {
                if (round == 0 || (s.size() + e.size()) % (round + 1) == 0) {
                    texts.push_back(text::toCp1251(text::rtrim(s + e)));
                }
            }
        }
    }
    return texts;
}

// Distinct texts in collation order, ties by the first time they came, with their totals.
std::vector<Total> expectedTotals(const std::vector<std::string>& texts,
                                  const std::vector<double>& values) {
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return text::collate(text::fromCp1251(texts[a]), text::fromCp1251(texts[b])) < 0;
    });
    std::vector<Total> out;
    for (const size_t i : order) {
        if (!out.empty() && out.back().text == texts[i]) {
            out.back().total += values[i];
        } else {
            out.push_back({texts[i], values[i]});
        }
    }
    return out;
}

std::vector<Total> readFrom(CollatedTotals::Reader& reader, std::vector<uint64_t>* positions) {
    std::vector<Total> out;
    std::string_view text;
    double total = 0;
    for (uint64_t at = reader.position(); reader.next(text, total); at = reader.position()) {
        out.push_back({std::string(text), total});
        if (positions != nullptr) {
            positions->push_back(at);
        }
    }
    return out;
}

TEST(CollatedTotals, SameTotalsInMemoryAndMergedFromScratchFiles) {
    const std::vector<std::string> texts = sampleTexts();
    std::vector<double> values;
    for (size_t i = 0; i < texts.size(); ++i) {
        values.push_back(static_cast<double>(1 + (i % 7) * 1000 + i));
    }
    const std::vector<Total> expected = expectedTotals(texts, values);
    // A room for all, for a few texts (many parts) and for about half.
    for (const size_t room : {size_t{1} << 20, size_t{100}, size_t{4000}}) {
        SCOPED_TRACE(room);
        test::TempDir dir;
        {
            CollatedTotals totals(dir.path(), room);
            for (size_t i = 0; i < texts.size(); ++i) {
                ASSERT_TRUE(totals.add(texts[i], values[i]));
            }
            ASSERT_TRUE(totals.sort());
            CollatedTotals::Reader reader = totals.read();
            std::vector<uint64_t> positions;
            EXPECT_EQ(readFrom(reader, &positions), expected);
            // Read again from each text's position, backwards (out of the buffer, most of them).
            for (size_t i = positions.size(); i-- > 0;) {
                reader.seek(positions[i]);
                const std::vector<Total> rest = readFrom(reader, nullptr);
                ASSERT_EQ(rest.size(), expected.size() - i);
                EXPECT_EQ(rest.front(), expected[i]);
                EXPECT_EQ(rest.back(), expected.back());
                // Again from there, then from the bytes just read: the next text's, this one's.
                for (const size_t at : {i, std::min(i + 1, positions.size() - 1), i}) {
                    reader.seek(positions[at]);
                    std::string_view text;
                    double total = 0;
                    ASSERT_TRUE(reader.next(text, total));
                    EXPECT_EQ((Total{std::string(text), total}), expected[at]);
                }
            }
            CollatedTotals::Reader fresh = totals.read(positions[positions.size() / 2]);
            EXPECT_EQ(readFrom(fresh, nullptr).front(), expected[positions.size() / 2]);
            EXPECT_FALSE(totals.failed());
        }
        // The scratch files go with the totals.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(CollatedTotals, NothingAddedReadsNothing) {
    test::TempDir dir;
    for (const size_t room : {size_t{1} << 20, size_t{1}}) {
        CollatedTotals totals(dir.path(), room);
        ASSERT_TRUE(totals.sort());
        CollatedTotals::Reader reader = totals.read();
        EXPECT_TRUE(readFrom(reader, nullptr).empty());
    }
}

// A folder where no scratch file can be made: fine while all fits the room, a failure once a
// part must go out, and nothing more is taken.
TEST(CollatedTotals, ScratchFileThatCannotBeMadeFails) {
    test::TempDir dir;
    const fs::path missing = dir / "missing";
    CollatedTotals fits(missing, 1u << 20);
    EXPECT_TRUE(fits.add("a", 1));
    EXPECT_TRUE(fits.sort());

    CollatedTotals spills(missing, 64);
    bool taken = true;
    for (int i = 0; i < 10 && taken; ++i) {
        taken = spills.add("text " + std::to_string(i), 1);
    }
    EXPECT_FALSE(taken);
    EXPECT_TRUE(spills.failed());
    EXPECT_FALSE(spills.add("more", 1));
    EXPECT_FALSE(spills.sort());
}

}  // namespace
}  // namespace kvq::reports
