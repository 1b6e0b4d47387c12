#pragma once
// The backups of a folder as the backup window lists them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvq::backup {

// One row of the list: {name, date "dd.mm.yyyy", time "hh:mm:ss", the archive}.
struct BackupRow {
    std::string name;
    std::string date;
    std::string time;
    std::filesystem::path path;
    bool operator==(const BackupRow&) const = default;
};

// A comment longer than this is not read while listing: no backup of this program has one.
inline constexpr std::uint64_t kMaxListedComment = 64 * 1024;

// The comment of a container, read only when its descriptor and comment are of a sensible size;
// nothing for a file that is not a container or holds a larger one.
std::optional<std::string> readCommentBounded(const std::filesystem::path& container);

// Every "*.qvt" file of the folder (any letter case, hidden files left out, by name) whose
// comment's second field is the product title; files that are not containers are skipped.
std::vector<BackupRow> listBackups(const std::filesystem::path& folder, const std::string& title);

}  // namespace kvq::backup
