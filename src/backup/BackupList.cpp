/*
 * Builds the rows of the backup window's list. A file in the folder becomes a row only if it
 * passes two checks. First, its comment must be readable within the size bounds below. Second,
 * that comment must name this product. Each row carries the listed name and the file's local
 * last-write date and time. readCommentBounded caps both the descriptor and the comment, so a
 * large or foreign file yields nothing while listing.
 */
#include "backup/BackupList.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "backup/BackupNames.h"
#include "common/Container.h"
#include "platform/files/FindNoCase.h"

namespace kvq::backup {

namespace fs = std::filesystem;

namespace {

// A backup's descriptor names the few files of a data folder.
constexpr std::uint64_t kMaxListedDescriptor = 1024 * 1024;

// Local date "dd.mm.yyyy" and time "hh:mm:ss" of a file's last write.
std::pair<std::string, std::string> lastWrite(const fs::path& file) {
    std::error_code ec;
    // When the time cannot be read, the row is still listed, with an empty date and time.
    const auto written = fs::last_write_time(file, ec);
    if (ec) {
        return {"", ""};
    }
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900; tm_mon 0 prints as month
    // 01.
    localtime_r(&t, &local);
    char date[64];
    char time[64];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return {date, time};
}

}  // namespace

std::optional<std::string> readCommentBounded(const fs::path& container) {
    return common::readComment(container, kMaxListedDescriptor, kMaxListedComment);
}

std::vector<BackupRow> listBackups(const fs::path& folder, const std::string& title) {
    std::vector<BackupRow> rows;
    for (const fs::path& file : files::listNoCase(folder, kArchiveExtension)) {
        // Hidden files, those whose name starts with a dot, are skipped before anything is read
        // from them.
        if (file.filename().string().starts_with('.')) {
            continue;
        }
        const auto comment = readCommentBounded(file);
        if (!comment) {
            continue;
        }
        // Archives made by another product give no name and stay out of the list.
        auto name = listedName(*comment, title);
        if (!name) {
            continue;
        }
        auto [date, time] = lastWrite(file);
        rows.push_back({std::move(*name), std::move(date), std::move(time), file});
    }
    return rows;
}

}  // namespace kvq::backup
