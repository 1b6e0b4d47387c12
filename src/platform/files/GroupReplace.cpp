/*
 * Replaces several files of one folder as a group. stage() copies each new file under a temporary
 * name beside its target, writeJournal() records the copy and target names, commit() renames the
 * copies one by one and removes the journal, and finishGroupReplace() makes the renames a journal
 * still lists at a start. The order is what makes it hold: copies complete before the journal, the
 * journal on disk before the first rename, the folder synced before the journal goes.
 */
#include "platform/files/GroupReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include "platform/fault/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadFile.h"
#include "platform/files/SafeFileName.h"
#include "platform/files/TempNames.h"
#include "platform/system/Cause.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

bool renameIn(const fs::path& folder, const std::string& from, const std::string& to,
              std::string& error) {
    if (::rename((folder / from).c_str(), (folder / to).c_str()) != 0) {
        error = (folder / to).string() + ": " + sys::causeWords(sys::causeOf(errno));
        return false;
    }
    return true;
}

}  // namespace

GroupReplace::GroupReplace(fs::path folder) : folder_(std::move(folder)) {}

GroupReplace::~GroupReplace() {
    discard();
}

void GroupReplace::discard() {
    std::error_code ec;
    if (journal_) {
        // First: a journal without its copies would make a start fail.
        fs::remove(folder_ / kGroupReplaceJournal, ec);
        // The journal's removal reaches the disk before any copy is removed.
        syncFolder(folder_);
        journal_ = false;
    }
    for (const Staged& s : staged_) {
        // Copies already renamed are gone, so removing them fails quietly and leaves their targets
        // alone.
        fs::remove(s.copy, ec);
    }
    staged_.clear();
}

bool GroupReplace::stage(const fs::path& from, const fs::path& target, std::string& error,
                         std::error_code* cause) {
    const std::string name = target.filename().string();
    // A target in a subfolder, such as folder/sub/x, is refused, and so is the journal's own name,
    // so no rename can overwrite it.
    if (target.parent_path() != folder_ || !isBareFileName(name) || name == kGroupReplaceJournal) {
        error = target.string() + ": не в папке " + folder_.string();
        return false;
    }
    // The journal holds one name pair a line, split by a tab.
    if (name.find_first_of("\t\r\n") != std::string::npos) {
        error = target.string() + ": недопустимое имя файла";
        return false;
    }
    // makeUniqueFile reserves the name with an empty file; copyFileAtomically then replaces it
    // through its own temporary and rename.
    const fs::path copy = makeUniqueFile(folder_ / temporaryPattern("." + name));
    if (copy.empty()) {
        error = folder_.string() + ": " + sys::causeWords(sys::causeOf(errno));
        return false;
    }
    // Recorded before the copy, so that a failed copy is still removed by discard().
    staged_.push_back({copy, target});
    // The new file keeps the permissions of the one it replaces.
    std::error_code ec;
    if (const fs::file_status st = fs::status(target, ec); fs::is_regular_file(st)) {
        // Set on the reserved file before the copy, because AtomicFile gives its new file the
        // permissions of the file it replaces, here that reserved file.
        fs::permissions(copy, st.permissions(), ec);
    }
    return copyFileAtomically(from, copy, error, cause);
}

bool GroupReplace::writeJournal(std::string& error, std::error_code* cause) {
    std::string journal;
    for (const Staged& s : staged_) {
        journal += s.copy.filename().string() + '\t' + s.target.filename().string() + '\n';
    }
    const fs::path journalFile = folder_ / kGroupReplaceJournal;
    AtomicFile out(journalFile);
    if (out.ok()) {
        out.stream() << journal;
    }
    if (!out.ok() || !out.commit()) {
        const std::error_code why =
            out.error() ? out.error() : std::error_code(errno, std::generic_category());
        error = journalFile.string() + ": " + sys::causeWords(why);
        if (cause != nullptr) {
            *cause = why;
        }
        return false;
    }
    journal_ = true;
    return true;
}

bool GroupReplace::commit(std::string& error, std::error_code* cause) {
    if (!journal_ && !writeJournal(error, cause)) {
        return false;
    }
    const fs::path journalFile = folder_ / kGroupReplaceJournal;
    bool ok = true;
    // A failed rename stops the loop: later copies keep their temporary names and the journal is
    // still removed.
    for (size_t i = 0; i < staged_.size() && ok; ++i) {
        if (i > 0) {
            // Between renames some targets are new and others old, the case the journal exists
            // for.
            KVQ_FAULT_POINT(fault::Point::GroupBetweenRenames);
        }
        ok = renameIn(folder_, staged_[i].copy.filename().string(),
                      staged_[i].target.filename().string(), error);
    }
    // The renames reach the disk before the journal is removed, or a crash could leave neither.
    syncFolder(folder_);
    std::error_code ec;
    fs::remove(journalFile, ec);
    syncFolder(folder_);
    journal_ = false;
    if (ok) {
        // After a failure staged_ is kept, so discard() removes the copies never renamed.
        staged_.clear();  // nothing left to remove
    }
    return ok;
}

bool finishGroupReplace(const fs::path& folder, std::string& error) {
    const fs::path journalFile = folder / kGroupReplaceJournal;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(journalFile, ec))) {
        return true;
    }
    const std::optional<std::string> bytes = readFileCapped(journalFile, 1 << 20);
    if (!bytes) {
        error = journalFile.string() + ": не читается";
        return false;
    }
    std::istringstream lines(*bytes);
    std::string line;
    std::vector<std::pair<std::string, std::string>> renames;
    // Every line is checked before any rename, so a damaged journal changes nothing.
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        const std::string copy = line.substr(0, tab);
        const std::string target = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        // Only the program's own copies are ever renamed, and only within the folder.
        if (tab == std::string::npos || !isBareFileName(copy) || !isBareFileName(target) ||
            !isOwnTemporary(copy) || target == kGroupReplaceJournal) {
            error = journalFile.string() + ": испорчен";
            return false;
        }
        renames.emplace_back(copy, target);
    }
    for (const auto& [copy, target] : renames) {
        // A copy already gone was renamed before the end.
        if (fs::exists(fs::symlink_status(folder / copy, ec)) &&
            !renameIn(folder, copy, target, error)) {
            return false;
        }
    }
    syncFolder(folder);
    fs::remove(journalFile, ec);
    syncFolder(folder);
    // True only when the journal was removed; a journal left behind is replayed at the next start,
    // and the copies already renamed are skipped as gone.
    return !ec;
}

}  // namespace kvq::files
