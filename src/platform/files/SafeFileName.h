#pragma once
// File names made from what a user typed.
#include <string>
#include <string_view>

namespace kvq::files {

// A name usable as a single file name in a folder, here and on a FAT or NTFS stick: separators,
// control characters and what those file systems refuse (: < > " | ? *) become "_", runs of dots
// become one "_", surrounding blanks go; `fallback` when nothing is left.
std::string safeFileName(std::string_view name, std::string_view fallback);

// Whether a name read from a file names an entry of one folder and nothing else: not empty, no
// separator or NUL, not "." or "..".
bool isBareFileName(std::string_view name);

}  // namespace kvq::files
