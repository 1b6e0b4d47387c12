#pragma once
// Files of a folder found by name as a case-blind file system would find them.
#include <filesystem>
#include <string_view>
#include <vector>

namespace kvq::files {

// The file of that exact name when it is there; else the regular file whose name equals it with
// Latin letters compared without regard to case (the first by name when several do); an empty
// path when there is none or the folder cannot be read.
std::filesystem::path findNoCase(const std::filesystem::path& folder, std::string_view name);

// The regular files of the folder whose extension (e.g. ".dbf") equals the one given without
// regard to case, sorted by name; empty when the folder cannot be read.
std::vector<std::filesystem::path> listNoCase(const std::filesystem::path& folder,
                                              std::string_view extension);

}  // namespace kvq::files
