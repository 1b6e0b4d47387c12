#pragma once
// Names of the program's temporary files and folders, and the removal of those a crashed run
// left behind. Every temporary name carries the mark ".kvqtmp-", the id of the process that made
// it and six random characters, so that a start removes only its own kind of leftovers, and only
// those of a process that has ended (another copy of the program may be at work beside it).
#include <filesystem>
#include <string>
#include <string_view>

namespace kvq::files {

// `base` + ".kvqtmp-" + this process's id + "-XXXXXX" (for makeUniqueFile or mkdtemp).
std::string temporaryPattern(std::string_view base);

// Whether a file name is one of temporaryPattern's; `pid` gets the process id it carries.
bool isOwnTemporary(std::string_view name, long* pid = nullptr);

// Removes, with everything in them, the entries of `folder` whose names are temporary names of
// processes no longer running. Returns how many were removed; anything else is left alone.
int removeOwnLeftovers(const std::filesystem::path& folder);

}  // namespace kvq::files
