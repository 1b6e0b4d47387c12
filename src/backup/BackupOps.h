#pragma once
// What the buttons of the backup window do to the files and the tables: create, delete and
// restore a backup. Every table is closed while a backup is written or restored and opened again
// through the normal opening before any box is shown.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/BackupList.h"
#include "core/Context.h"

namespace kvq::backup {

enum class Outcome {
    Done,        // created, deleted or restored
    Refused,     // nothing to do, cancelled or refused before anything was touched
    Failed,      // tried; nothing changed, and the user was told
    TablesLost,  // the tables could not be opened again: the program must end
};

struct CreateResult {
    Outcome outcome = Outcome::Refused;
    BackupRow row;  // the new backup's row when created: the name as typed, now
};

// CREATEARHIVNEW: archives every file of the data folder (by name; hidden files and folders
// left out) into a new archive in `folder` under the typed name.
CreateResult createBackup(Context& ctx, const std::filesystem::path& folder,
                          const std::string& typedName);

// DELARHIV: asks, then erases the archive. Done when it is gone.
Outcome deleteBackup(Context& ctx, const BackupRow& row);

// UNBACKIT: asks, then replaces the data folder's tables by the ".dbf" members of the archive,
// all or none, and erases the folder's "*.cdx" files. `letEventsRun` runs once after the question,
// before the tables are closed. Refused also when no row is selected (row null or no path).
Outcome restoreBackup(Context& ctx, const BackupRow* row,
                      const std::function<void()>& letEventsRun);

// Why an extracted archive cannot be restored, or nothing when it can: every member listed in
// the archive, no two names equal but for case, at least one table, every table undamaged.
std::optional<std::string> checkExtracted(const std::filesystem::path& archive,
                                          const std::filesystem::path& extracted);

}  // namespace kvq::backup
