#pragma once
// The find-by-beginning rule of the grids and browses: the typed text, trimmed, followed by
// "*"; "*" stands for any run of characters, "?" for any one; letter case counts. A value is
// judged against the pattern whole, by characters (text::wildcardMatch).
#include <string>
#include <string_view>

namespace kvq::ui {

std::string findPattern(std::string_view typed);

}  // namespace kvq::ui
