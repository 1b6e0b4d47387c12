#pragma once
// The find-by-beginning rule of the grids and browses: the typed text, trimmed, followed by
// "*"; "*" stands for any run of characters, "?" for any one; letter case counts.
#include <string>
#include <string_view>

#include "platform/text/Wildcard.h"

namespace kvq::ui {

std::string findPattern(std::string_view typed);

// True when the whole value fits the pattern (characters, not bytes).
using text::wildcardMatch;

}  // namespace kvq::ui
