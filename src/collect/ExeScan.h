#pragma once
// The executable scan: walk a drive for "*.exe" files, read their version information and make
// one row per distinct program, for the user to mark and add to the card's software list.
// Windowless; the scan window drives it through ScanProgress.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "collect/ScanDrives.h"
#include "core/CardState.h"
#include "core/Context.h"
#include "platform/dbf/Date.h"
#include "platform/sysinfo/LinuxSystem.h"

namespace kvq::collect {

struct FoundFile {
    std::string path;  // searched folder + "/" + file name
    std::uint64_t size = 0;
    dbf::Date date;          // last write, local time
    std::string time;        // "hh:mm:ss"
    std::string attributes;  // "A", with "R" when it cannot be written
    bool operator==(const FoundFile&) const = default;
};

struct FileInfo {
    std::string description;
    std::string company;
    std::string legal;
    std::string version;
    bool operator==(const FileInfo&) const = default;
};

// One row of the scan grid.
struct ScanRow {
    int mark = 0;
    std::string description;
    std::string company;
    std::string folder;
    std::string fileName;
    std::string sizeText;
    std::string dateText;
    bool operator==(const ScanRow&) const = default;
};

// Held for the life of the scan window.
struct ScanState {
    bool scanning = false;
    bool abortRequested = false;
    // Esc: asks for a stop only while a search or its processing runs.
    void escape() { abortRequested = scanning; }
};

// What the window does while a search runs.
class ScanProgress {
  public:
    virtual ~ScanProgress() = default;
    // The text of the label below the grid.
    virtual void label(const std::string& /*text*/) {}
    // Handle pending window messages (Esc, redrawing).
    virtual void processEvents() {}
};

struct ScanSetup {
    const DriveList* drives = nullptr;
    std::string windowsFolder{sysinfo::kWindowsDirectory};
};

// What DIRECTORYRECURSE carries down the folders of one search.
struct ScanWalk {
    ScanState& state;
    ScanProgress& progress;
    std::string windowsFolderUpper;
    dev_t device = 0;  // the walk stays on the file system it started on
};

// "*" and "?" wildcards, without regard to letter case.
bool matchesMask(std::string_view name, std::string_view mask);

// Upper case of Latin and Cyrillic letters.
std::string upperText(std::string_view s);

// The size divided by 1000 with two decimals, right-aligned in 13 characters.
std::string sizeText(std::uint64_t bytes);

// The folder of a path: without its last "/" and the file name ("/" for a file in the root).
std::string folderOf(std::string_view path);

// Appends the files of folder and of its sub-folders (down to four levels below the walk's
// start) that match mask to list, and returns it.
std::vector<FoundFile>& DIRECTORYRECURSE(ScanWalk& walk, const std::string& folder,
                                         std::string_view mask, std::vector<FoundFile>& list,
                                         int level = 0);

// {description, company, legal notice, file version} of one file; empty texts where missing.
FileInfo READFILEINFO(const std::string& path);

// One search of the drive named by the combo's text (its first two characters, "C:"). Returns
// the rows for the grid, which replace the rows of the previous search.
std::vector<ScanRow> READEXE(Context& ctx, ScanState& state, ScanProgress& progress,
                             const ScanSetup& setup, const std::string& comboText);

// The marked rows, in their order, appended to the card's programs; the stop box when no row is
// marked. Returns the appended rows.
std::vector<SoftRow> EXETOKART(Context& ctx, std::vector<SoftRow>& programs,
                               const std::vector<ScanRow>& rows);

// Grid operations on the scan rows.
// Sorted ascending by a column (1 = mark ... 7 = date); equal rows keep their order.
void sortRows(std::vector<ScanRow>& rows, int column);
// Toggles the mark of a row; returns the row to select next.
std::size_t toggleMark(std::vector<ScanRow>& rows, std::size_t row);
bool anyMarked(const std::vector<ScanRow>& rows);

}  // namespace kvq::collect
