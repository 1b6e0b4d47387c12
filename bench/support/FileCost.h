#pragma once
// The floor a benchmark of file work is measured against: plain copies and writes of the same
// bytes, done the way the system's own tools do them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kvq::bench {

// The bytes in a new file with one write call.
void writeOnce(const std::filesystem::path& file, const std::string& bytes);
// `cp -r from to`; throws when cp fails.
void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to);
// `sync`: everything written so far goes to the disk.
void syncAll();
// Bytes of the regular files under a folder.
std::uintmax_t folderBytes(const std::filesystem::path& folder);

}  // namespace kvq::bench
