#pragma once
// Names and comments of backup archives: the file name made from the clock, the comment made
// from the typed name and the product title, and the comment read back into its fields.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"

namespace kvq::backup {

inline constexpr std::string_view kArchiveExtension = ".qvt";

// folder / (title + "-" + the first ten characters of an "a" identifier + ".qvt"). When that
// file exists already (two backups in one second) the next free second is taken.
std::filesystem::path newArchivePath(const Context& ctx, const std::filesystem::path& folder);

// The comment of a new backup: the typed name trimmed, ",", the product title.
std::string backupComment(std::string_view typedName, std::string_view title);

// The fields of a comment split at every comma that is not inside a stretch in double or single
// quotes; the quotes stay in the field and empty fields count.
std::vector<std::string> splitComment(std::string_view comment);

// The name under which a backup with this comment is listed: its first field when the second
// is the product title (trailing blanks ignored); nothing otherwise.
std::optional<std::string> listedName(std::string_view comment, std::string_view title);

// True when a backup of this typed name would be listed under that name again, i.e. the name
// holds no comma outside quotes and no unmatched quote.
bool nameCanBeListed(std::string_view typedName, std::string_view title);

}  // namespace kvq::backup
