#pragma once
// Files of one folder replaced together: after a crash at any moment a start finds either every
// old file or every new one.
//
//   GroupReplace group(folder);
//   for (...) if (!group.stage(newFile, target, error)) return;   // nothing changed yet
//   if (!group.commit(error)) ...;
//
// The new files are first copied beside their targets under temporary names and flushed; then a
// journal naming them is written whole, the copies are renamed over their targets one after the
// other, and the journal is removed. A journal found at a start therefore means that every new
// file was complete before the first rename: finishGroupReplace makes the remaining renames.
//
// Staged with copies of the targets themselves and the journal written before the targets are
// changed in place, the same makes those changes undoable: a start after a crash puts the
// copies back; commit() puts them back at once, discard() keeps the changes.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kvq::files {

// The journal in the folder (hidden: a backup of the folder takes no hidden file): one line per
// file, the copy's name, a tab, the target's name.
inline constexpr const char* kGroupReplaceJournal = ".kvq-group-replace";

class GroupReplace {
  public:
    explicit GroupReplace(std::filesystem::path folder);
    // Without a commit: discard().
    ~GroupReplace();
    GroupReplace(const GroupReplace&) = delete;
    GroupReplace& operator=(const GroupReplace&) = delete;

    // Copies `from` beside `target`, which must lie in the folder. False, with the reason, when
    // the copy could not be made whole (cause, when given, gets the system's reason of a failed
    // write, as below).
    bool stage(const std::filesystem::path& from, const std::filesystem::path& target,
               std::string& error, std::error_code* cause = nullptr);
    // Writes the journal now: from here a start puts every staged copy in place. False, with
    // the reason, when it could not be written whole.
    bool writeJournal(std::string& error, std::error_code* cause = nullptr);
    // Puts every staged copy in place. False, with the reason, when the journal could not be
    // written (nothing changed) or a rename failed (the targets renamed before it are new, the
    // others old: the caller puts back what it kept; no journal is left).
    bool commit(std::string& error, std::error_code* cause = nullptr);
    // Drops the journal, then the staged copies: the targets stay as they are now.
    void discard();

  private:
    struct Staged {
        std::filesystem::path copy;
        std::filesystem::path target;
    };
    std::filesystem::path folder_;
    std::vector<Staged> staged_;
    bool journal_ = false;
};

// Makes the renames of a group replacement in `folder` that a process ended part way, and
// removes its journal. True when there was none or it is finished; false, with the reason, when
// the journal cannot be read or a rename fails (the journal then stays for the next start).
bool finishGroupReplace(const std::filesystem::path& folder, std::string& error);

}  // namespace kvq::files
