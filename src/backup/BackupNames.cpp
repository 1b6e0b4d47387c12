/*
 * Makes and reads the names of backup archives. newArchivePath builds a file name from the clock
 * and steps forward to a free one. backupComment joins the typed name and the title with a comma.
 * splitComment, listedName and nameCanBeListed read that comment back with quote-aware splitting.
 * A name is accepted only when splitting its own comment gives it back unchanged.
 */
#include "backup/BackupNames.h"

#include <system_error>

#include "common/Ident.h"
#include "platform/text/TextUtil.h"

namespace kvq::backup {

namespace fs = std::filesystem;

fs::path newArchivePath(const Context& ctx, const fs::path& folder) {
    // "a", the year digit, the day (3 digits) and the whole seconds since midnight (5 digits).
    const std::string id = common::CREATEID(*ctx.clock, "a").substr(0, 10);
    // Characters 0–4 of the identifier are kept as the head, and characters 5–9 are parsed as a
    // number of seconds that the loop advances.
    const std::string head = id.substr(0, 5);
    long seconds = std::stol(id.substr(5, 5));
    for (;; ++seconds) {
        std::string digits = std::to_string(seconds);
        // Pads to five digits, so 42 becomes 00042; above 99999 the number simply grows longer.
        digits.insert(0, digits.size() < 5 ? 5 - digits.size() : 0, '0');
        const fs::path path =
            folder / (ctx.CNAMEAPP + "-" + head + digits + std::string(kArchiveExtension));
        std::error_code ec;
        // A path counts as free when nothing, not even a dangling link, stands there. A status
        // that cannot be read also counts as free. Above 9999999 the path is returned regardless,
        // which ends the loop.
        if (!fs::exists(fs::symlink_status(path, ec)) || seconds > 9999999) {
            return path;
        }
    }
}

std::string backupComment(std::string_view typedName, std::string_view title) {
    return text::trim(typedName) + "," + std::string(title);
}

std::vector<std::string> splitComment(std::string_view comment) {
    // Starts with one empty field, so an empty comment gives one empty field and "a," gives two.
    std::vector<std::string> fields(1);
    char quote = '\0';
    for (const char c : comment) {
        // Inside quotes every character, the closing quote included, joins the field, so a comma
        // there does not split.
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            // The comma itself is dropped: "x,'a,b'" gives x and 'a,b'.
            fields.emplace_back();
            continue;
        }
        fields.back() += c;
    }
    return fields;
}

std::optional<std::string> listedName(std::string_view comment, std::string_view title) {
    const std::vector<std::string> fields = splitComment(comment);
    if (fields.size() < 2 || !text::equalTrimmed(fields[1], title)) {
        return std::nullopt;
    }
    return fields[0];
}

bool nameCanBeListed(std::string_view typedName, std::string_view title) {
    const std::vector<std::string> fields = splitComment(backupComment(typedName, title));
    // The quote in "it's" never closes and swallows the comma, so one field comes back and the
    // name is refused.
    return fields.size() == 2 && fields[0] == text::trim(typedName);
}

}  // namespace kvq::backup
