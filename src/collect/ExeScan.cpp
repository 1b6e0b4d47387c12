/*
 * Finds program files (*.exe) under a drive's mount point and turns them into result rows and card
 * program rows. READEXE maps the drive's combo text to a mount, then walks it with
 * DIRECTORYRECURSE. The walk goes at most four levels deep, stays on one device and skips the
 * Windows folder. Each found file's version strings come from READFILEINFO, and files described as
 * setup or install are dropped. ScanState's scanning and abort flags are shared with the caller,
 * and progress.processEvents lets an abort be requested during the work. EXETOKART copies the
 * marked rows into the card, while sortRows and toggleMark serve the result grid.
 */
#include "collect/ExeScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/files/VersionResource.h"
#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "platform/text/Wildcard.h"

namespace kvq::collect {

namespace {

// The lstat data kept for each entry: the mode for its type, the device so the walk stays on one
// file system, and the size and mtime for found files.
struct Entry {
    std::string name;
    mode_t mode = 0;
    dev_t device = 0;
    std::uint64_t size = 0;
    std::time_t mtime = 0;
};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// One listing of a folder: every entry with its lstat data, in name order (the order a
// Windows volume lists them: letters without regard to case). Links are never followed.
std::vector<Entry> listFolder(const std::string& folder, std::string_view mask) {
    std::vector<Entry> out;
    // O_NOFOLLOW refuses a folder that is itself a link. A folder that cannot be opened gives an
    // empty listing and is skipped without notice.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return out;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return out;
    }
    while (const dirent* d = ::readdir(dir.get())) {
        Entry e;
        e.name = d->d_name;
        if (e.name == "." || e.name == "..") {
            continue;
        }
        // Files are only examined when they can match; folders always, for their device.
        const bool maybeFile = d->d_type == DT_REG || d->d_type == DT_UNKNOWN;
        const bool maybeDir = d->d_type == DT_DIR || d->d_type == DT_UNKNOWN;
        if (!maybeDir && !(maybeFile && matchesMask(e.name, mask))) {
            continue;
        }
        struct stat st {};
        // Entries that vanish or cannot be examined between readdir and fstatat are dropped.
        if (::fstatat(::dirfd(dir.get()), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        e.mode = st.st_mode;
        e.device = st.st_dev;
        e.size = static_cast<std::uint64_t>(st.st_size);
        e.mtime = st.st_mtime;
        out.push_back(std::move(e));
    }
    // Bytes are compared after ASCII lowercasing, and a prefix comes first ("ab" before "abc").
    // Names equal apart from case fall back to raw byte order, so "A.exe" precedes "a.exe" and the
    // order stays strict.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        const auto n = std::min(a.name.size(), b.name.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char x = text::lowerAscii(a.name[i]);
            const char y = text::lowerAscii(b.name[i]);
            if (x != y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            }
        }
        if (a.name.size() != b.name.size()) {
            return a.name.size() < b.name.size();
        }
        return a.name < b.name;
    });
    return out;
}

std::string join(const std::string& folder, const std::string& name) {
    // Avoids a double slash when the folder ends in '/', as a mount at "/" does: "/" plus "x"
    // gives "/x".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Converts to local time. If the conversion fails, the result is an empty Date and *time is left
// unchanged.
dbf::Date dateOf(std::time_t t, std::string* time = nullptr) {
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) {
        return {};
    }
    if (time != nullptr) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        *time = buf;
    }
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
    return text::wildcardMatchNoCaseAscii(mask, name);
}

// Uppercases a-z, а-я (U+0430..U+044F, minus 0x20) and U+0450..U+045F (minus 0x50, so ё U+0451
// becomes Ё U+0401); every other character stays as it is.
std::string upperText(std::string_view s) {
    std::u32string u = text::toU32(s);
    for (char32_t& c : u) {
        if (c >= U'a' && c <= U'z') {
            c -= 32;
        } else if (c >= U'\u0430' && c <= U'\u044F') {
            c -= 0x20;
        } else if (c >= U'\u0450' && c <= U'\u045F') {
            c -= 0x50;
        }
    }
    return text::fromU32(u);
}

std::string sizeText(std::uint64_t bytes) {
    // Hundredths of kilobytes, rounded half up.
    const std::uint64_t hundredths = bytes / 10 + (bytes % 10 >= 5 ? 1 : 0);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                  static_cast<unsigned long long>(hundredths % 100));
    return text::padLeft(buf, std::max<std::size_t>(13, std::char_traits<char>::length(buf)));
}

// "/mnt/c/a.exe" gives "/mnt/c", "/a.exe" gives "/", and a name without a slash gives an empty
// string.
std::string folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::vector<FoundFile>& DIRECTORYRECURSE(ScanWalk& walk, const std::string& folder,
                                         std::string_view mask, std::vector<FoundFile>& list,
                                         int level) {
    // Files come from the start folder and from folders down to four levels below it.
    if (level >= 5) {
        return list;
    }
    const std::vector<Entry> entries = listFolder(folder, mask);
    for (const Entry& e : entries) {
        // Ordinary files only: no hidden names, links, devices or pipes.
        if (S_ISREG(e.mode) && !e.name.starts_with('.') && matchesMask(e.name, mask) &&
            !text::contains(e.name, "TMP") && text::contains(e.name, ".")) {
            FoundFile f;
            f.path = join(folder, e.name);
            f.size = e.size;
            f.date = dateOf(e.mtime, &f.time);
            f.attributes = (e.mode & S_IWUSR) != 0 ? "A" : "AR";
            list.push_back(std::move(f));
        }
    }
    for (const Entry& e : entries) {
        // Subfolders on another device, such as other mounts, are not entered. Any folder whose
        // uppercased name occurs anywhere in the uppercased Windows folder path is skipped, as is
        // any name containing "{".
        if (S_ISDIR(e.mode) && e.device == walk.device &&
            !text::contains(walk.windowsFolderUpper, upperText(e.name)) &&
            !text::contains(e.name, "{")) {
            DIRECTORYRECURSE(walk, join(folder, e.name), mask, list, level + 1);
        }
        walk.progress.processEvents();
        // After an abort the partial list is returned, and the callers up the recursion return
        // too.
        if (walk.state.abortRequested) {
            return list;
        }
    }
    if (!list.empty()) {
        walk.progress.label("Сканирование: " + list.back().path);
    }
    return list;
}

FileInfo READFILEINFO(const std::string& path) {
    // Exactly four values are expected; any other count leaves every field empty, and a missing
    // value becomes an empty string.
    const auto v = files::FILEVERSINFO(
        {"FileDescription", "CompanyName", "LegalCopyright", "FileVersion"}, 0, path);
    FileInfo info;
    if (v.size() == 4) {
        info.description = v[0].value_or("");
        info.company = v[1].value_or("");
        info.legal = v[2].value_or("");
        info.version = v[3].value_or("");
    }
    return info;
}

std::vector<ScanRow> READEXE(Context& ctx, ScanState& state, ScanProgress& progress,
                             const ScanSetup& setup, const std::string& comboText) {
    // The drive is the combo text's first two characters, trimmed: "C: System" gives "C:".
    const std::string drive = text::trim(text::left(comboText, 2));
    std::string previous;
    std::vector<ScanRow> rows;

    state.scanning = true;
    ScanWalk walk{state, progress, upperText(setup.windowsFolder)};

    std::vector<FoundFile> files;
    const auto mount = setup.drives != nullptr ? mountOfDrive(*setup.drives, drive) : std::nullopt;
    struct stat st {};
    // Without a drive list, a mount, or a mount that is a directory, no files are found, and the
    // steps below yield an empty result.
    if (mount && ::lstat(mount->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        walk.device = st.st_dev;
        DIRECTORYRECURSE(walk, *mount, "*.exe", files);
    }
    // The flag is cleared after the message, so an abort during the walk still lets the files
    // found so far be processed; the loop checks again for an abort during processing.
    if (state.abortRequested) {
        state.abortRequested = false;
        if (ctx.dialogs) {
            ctx.dialogs->information(ctx.CNAMEAPP, "Сканирование программ прервано! ");
        }
    }

    // Also when nothing was found: the rows of an earlier search do not stay on the grid.
    for (const FoundFile& f : files) {
        if (state.abortRequested) {
            if (ctx.dialogs) {
                ctx.dialogs->information(ctx.CNAMEAPP, "Обработка программ прервана!");
            }
            break;
        }
        const FileInfo info = READFILEINFO(f.path);
        // Only a file whose description equals the previous file's is skipped; because files come
        // in walk order, duplicates further apart are all kept.
        if (info.description == previous) {
            continue;
        }
        progress.label("Обработка: " + f.path);
        // A row needs a description without "etup" or "inst" and a path without "inst". Rows start
        // unmarked.
        if (!info.description.empty() && !text::contains(info.description, "etup") &&
            !text::contains(info.description, "inst") && !text::contains(f.path, "inst")) {
            const auto slash = f.path.rfind('/');
            rows.push_back({0, info.description, info.company, folderOf(f.path),
                            f.path.substr(slash == std::string::npos ? 0 : slash + 1),
                            sizeText(f.size), f.date.toText()});
        }
        previous = info.description;
        progress.processEvents();
    }
    progress.label("Всего программ " + std::to_string(rows.size()));

    // Both flags are reset on every return, so the next search starts clean.
    state.abortRequested = false;
    state.scanning = false;
    return rows;
}

// With nothing marked, a stop box is shown and nothing changes. Otherwise each marked row is
// appended to `programs` without a duplicate check, and the same rows are returned. Their date is
// the folder's mtime, or the empty date's text if stat fails.
std::vector<SoftRow> EXETOKART(Context& ctx, std::vector<SoftRow>& programs,
                               const std::vector<ScanRow>& rows) {
    std::vector<SoftRow> added;
    if (!anyMarked(rows)) {
        if (ctx.dialogs) {
            ctx.dialogs->stop(ctx.CNAMEAPP, "Нет отмеченных программ");
        }
        return added;
    }
    for (const ScanRow& r : rows) {
        if (r.mark == 0) {
            continue;
        }
        struct stat st {};
        const dbf::Date folderDate =
            ::stat(r.folder.c_str(), &st) == 0 ? dateOf(st.st_mtime) : dbf::Date{};
        added.push_back({r.description, r.company, "", folderDate.toText(), r.folder});
        programs.push_back(added.back());
    }
    return added;
}

void sortRows(std::vector<ScanRow>& rows, int column) {
    auto key = [column](const ScanRow& r) -> const std::string& {
        switch (column) {
            case 2:
                return r.description;
            case 3:
                return r.company;
            case 4:
                return r.folder;
            case 5:
                return r.fileName;
            case 6:
                return r.sizeText;
            default:
                return r.dateText;
        }
    };
    // Column 1 orders by mark. Because the sort is stable, rows within each mark keep their order.
    // Columns 2 to 7 are collated as text, column 7 through the dateText default; any other column
    // leaves the rows as they are.
    if (column == 1) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ScanRow& a, const ScanRow& b) { return a.mark < b.mark; });
    } else if (column >= 2 && column <= 7) {
        std::stable_sort(rows.begin(), rows.end(), [&](const ScanRow& a, const ScanRow& b) {
            return text::collateLess(key(a), key(b));
        });
    }
}

// Flips between 0 and 1 and returns the next row, capped at the last one: with 3 rows, toggling
// row 2 returns 2. An index out of range changes nothing.
std::size_t toggleMark(std::vector<ScanRow>& rows, std::size_t row) {
    if (row >= rows.size()) {
        return row;
    }
    rows[row].mark = rows[row].mark == 0 ? 1 : 0;
    return std::min(row + 1, rows.size() - 1);
}

bool anyMarked(const std::vector<ScanRow>& rows) {
    // Only a mark of exactly 1 counts.
    return std::any_of(rows.begin(), rows.end(), [](const ScanRow& r) { return r.mark == 1; });
}

}  // namespace kvq::collect
