#pragma once
// Matching of a whole text against a pattern where "*" stands for any run and "?" for any one.
#include <string_view>

namespace kvq::text {

// Characters (code points) compared as they are: letter case counts.
bool wildcardMatch(std::string_view pattern, std::string_view value);

// Bytes compared with Latin letters folded, as file masks are.
bool wildcardMatchNoCaseAscii(std::string_view pattern, std::string_view value);

}  // namespace kvq::text
