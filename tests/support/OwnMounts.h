#pragma once
// Small file systems for a test: a child process with a mount namespace of its own mounts them
// (a RAM disk of a few kilobytes, a folder made read-only) and runs the test's body there, so
// that nothing it mounts outlives it. Where the test may not mount (no right to), the caller
// skips with the reason. A child can also run as a user's program runs, without root's way past
// permissions and quotas.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kvq::test {

// Runs body in a child process whose mounts are its own and returns the text body returned
// (what the parent then checks). Nothing, with the reason in why, when the child could not get
// a mount namespace, or ended without an answer.
std::optional<std::string> inOwnMounts(const std::function<std::string()>& body, std::string& why);

// Runs body in a child process that has given up what lets root past a file's permissions and
// a quota (as a user's program runs, also where the tests run as root) and returns the text body
// returned. Nothing, with the reason in why, when it could not give them up, or ended without an
// answer.
std::optional<std::string> asAUser(const std::function<std::string()>& body, std::string& why);

// Within a child (inOwnMounts, asAUser): gives up what lets root past the permissions of files
// and folders (a folder of mode 000 is then out of its reach) and past a quota. False, with the
// reason in why, when it cannot.
bool dropRootOverrides(std::string& why);

// Within inOwnMounts: a RAM disk of that many bytes over the folder (created when missing).
// False, with the reason in why, when it cannot be mounted.
bool mountSmallDisk(const std::filesystem::path& at, size_t bytes, std::string& why);
// The same over a folder that keeps what it holds: the disk gets a copy of everything in it
// (the folder itself stays as it was beneath the disk). Its tables must not be open.
bool mountSmallDiskHolding(const std::filesystem::path& folder, size_t bytes, std::string& why);
// Takes the free blocks of the file system of folder, all but `leave` bytes (whole blocks),
// into the file folder/filler: a write there that needs more meets a full disk, until filler
// is removed.
void fillDisk(const std::filesystem::path& folder, uintmax_t leave = 0);

// Within inOwnMounts: the folder on a read-only view of itself.
bool mountReadOnly(const std::filesystem::path& folder, std::string& why);

// Within inOwnMounts: the process stops passing over the permissions of files and folders, as
// root and a process with those rights does, so that a folder of mode 000 is out of its reach.
// False, with the reason in why, when they cannot be given up.
bool giveUpFileRights(std::string& why);

// Sets or clears the immutable attribute (as chattr +i): false when the file system or the
// process may not.
bool setImmutable(const std::filesystem::path& file, bool on);

// What a body in its own mounts checked, told back to its parent a line a check: "what=yes" or
// "what=NO".
class Checks {
  public:
    void operator()(const std::string& what, bool ok) { text_ += what + (ok ? "=yes\n" : "=NO\n"); }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace kvq::test

// Ends a test whose body ran in its own mounts (in a test file, with gtest): skipped when no
// small disk could be had, else every check the body told back must have passed, and the body
// must not have ended by an exception.
#define KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why)                                        \
    do {                                                                                 \
        if (!(result) || (result)->rfind("skip ", 0) == 0) {                             \
            GTEST_SKIP() << "no small disk to fill: " << ((result) ? *(result) : (why)); \
        }                                                                                \
        EXPECT_EQ((result)->find("=NO"), std::string::npos) << *(result);                \
        EXPECT_FALSE((result)->starts_with("threw: ")) << *(result);                     \
    } while (false)
