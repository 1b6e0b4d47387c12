/*
 * Matches a whole text against a "*" and "?" pattern in one shared loop. The exact form compares
 * the char32_t elements that toU32 gives. The other form compares bytes with Latin letters folded
 * through lowerAscii, so there "?" takes one byte.
 */
#include "platform/text/Wildcard.h"

#include <string>

#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::text {

namespace {

// Greedy match with backtracking to the last "*": linear in practice, no recursion.
template <class Text, class Same>
bool matchWhole(const Text& p, const Text& v, Same same) {
    // starP is the last "*" seen and starV the value position it was last stretched to; npos means
    // no "*" yet, so a mismatch fails at once.
    size_t pi = 0, vi = 0, starP = Text::npos, starV = 0;
    while (vi < v.size()) {
        if (pi < p.size() && (p[pi] == '?' || same(p[pi], v[vi]))) {
            ++pi;
            ++vi;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starV = vi;
        } else if (starP != Text::npos) {
            // Backtrack: the last "*" takes one more element. For "a*c" on "abc", "*" first takes
            // nothing, "c" fails on "b", then "*" takes "b" and "c" matches.
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') {
        ++pi;
    }
    return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view value) {
    return matchWhole(toU32(pattern), toU32(value), [](char32_t a, char32_t b) { return a == b; });
}

bool wildcardMatchNoCaseAscii(std::string_view pattern, std::string_view value) {
    return matchWhole(pattern, value,
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

}  // namespace kvq::text
