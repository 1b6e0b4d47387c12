#pragma once
// Small file systems for a test: a child process with a mount namespace of its own mounts them
// (a RAM disk of a few kilobytes, a folder made read-only) and runs the test's body there, so
// that nothing it mounts outlives it. Where the test may not mount (no right to), the caller
// skips with the reason.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kvq::test {

// Runs body in a child process whose mounts are its own and returns the text body returned
// (what the parent then checks). Nothing, with the reason in why, when the child could not get
// a mount namespace, or ended without an answer.
std::optional<std::string> inOwnMounts(const std::function<std::string()>& body, std::string& why);

// Within inOwnMounts: a RAM disk of that many bytes over the folder (created when missing).
// False, with the reason in why, when it cannot be mounted.
bool mountSmallDisk(const std::filesystem::path& at, size_t bytes, std::string& why);
// Takes every free block of the file system of folder into the file folder/filler: the next
// write there meets a full disk, until filler is removed.
void fillDisk(const std::filesystem::path& folder);
// Within inOwnMounts: the folder on a read-only view of itself.
bool mountReadOnly(const std::filesystem::path& folder, std::string& why);

// Sets or clears the immutable attribute (as chattr +i): false when the file system or the
// process may not.
bool setImmutable(const std::filesystem::path& file, bool on);

}  // namespace kvq::test
