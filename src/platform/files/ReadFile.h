#pragma once
// Whole files read into memory, with a limit for files that come from outside.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kvq::files {

// The bytes of the file; nothing when it cannot be opened or read, or holds more than maxBytes
// (read in pieces, so files whose size the system does not know, like those of /proc, work too).
std::optional<std::string> readFileCapped(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes);

}  // namespace kvq::files
