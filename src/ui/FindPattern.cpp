#include "ui/FindPattern.h"

#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::ui {

std::string findPattern(std::string_view typed) {
    return text::trim(typed) + "*";
}

bool wildcardMatch(std::string_view pattern, std::string_view value) {
    const std::u32string p = text::toU32(pattern);
    const std::u32string v = text::toU32(value);
    // Greedy match with backtracking to the last "*": linear in practice, no recursion.
    size_t pi = 0, vi = 0, starP = std::u32string::npos, starV = 0;
    while (vi < v.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == v[vi])) {
            ++pi;
            ++vi;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starV = vi;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

}  // namespace kvq::ui
