#pragma once
// The label of a mounted file system, from udev's /dev/disk/by-label links or, failing that,
// from the blkid cache. Everything is read below a root folder: "/" on the running system, a
// captured tree in tests.
#include <filesystem>
#include <string>

namespace kvq::files {

// The label of the file system mounted at mountPoint (a path as the mount table names it);
// empty when the mount is unknown or its device has no label that can be read.
std::string volumeLabel(const std::string& mountPoint, const std::filesystem::path& root = "/");

// The mount point holding a path (the longest mount table entry above it), "/" when the table
// cannot be read.
std::string mountPointOf(const std::string& path, const std::filesystem::path& root = "/");

}  // namespace kvq::files
