// The find-by-beginning rule shared by the grid and browse searches.
#include <gtest/gtest.h>

#include "platform/text/Wildcard.h"
#include "ui/FindPattern.h"

namespace kvq::ui {
namespace {

TEST(FindPattern, MatchesBeginningWithWildcards) {
    struct Case {
        const char* typed;
        const char* value;
        bool match;
    };
    // Each row runs the typed text through findPattern and matches the result against the value:
    // spaces around the typed text are dropped, case counts, only the beginning must match
    // ("axcde" passes "a?c"), "?" takes exactly one character, Cyrillic included, and an empty or
    // star-only pattern matches even an empty value.
    const Case cases[] = {
        {"Win", "Windows 10", true}, {"Win", "windows", false}, {" Win ", "Win", true},
        {"a?c", "abc", true},        {"a?c", "axcde", true},    {"a?c", "ac", false},
        {"a*d", "abcd x", true},     {"a*d", "abc", false},     {"Ж?р", "Жарко", true},
        {"", "anything", true},      {"x", "", false},          {"**", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::wildcardMatch(findPattern(c.typed), c.value), c.match)
            << c.typed << " / " << c.value;
    }
}

}  // namespace
}  // namespace kvq::ui
