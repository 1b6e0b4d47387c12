/*
 * In KVQ_FAULT_POINTS builds, keeps a log of durable steps and, when folders are watched, a
 * PowerCut after each step; the system functions below stand in for the library's so that
 * successful flushes, renames and removals reach noteDurable. The Recording is created by
 * startRecording, switched off by stopRecording and read by recordedPowerCuts. Files are keyed by
 * device and inode, so bytes flushed under one name stay with the file after a rename; keepState
 * joins each folder's names at its last flush with those bytes to make a cut.
 */
#include "platform/fault/Durable.h"

#ifdef KVQ_FAULT_POINTS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace kvq::fault {
namespace {

namespace fs = std::filesystem;

using Inode = std::pair<dev_t, ino_t>;

// Test-only state of the recording test.
struct Recording {
    // False after stopRecording: later calls note nothing, while the cuts stay readable.
    bool on = true;
    std::vector<DurableOp> log;
    std::vector<fs::path> folders;
    std::map<Inode, std::string> flushed;                   // bytes of each file at its last flush
    std::map<Inode, fs::path> unflushed;                    // written since, at this path
    std::map<fs::path, std::map<fs::path, Inode>> entries;  // each folder at its last flush
    std::vector<PowerCut> cuts;
    std::set<fs::path> writing;  // written since the last flush noted
};
std::optional<Recording> recording;

// Absolute and resolved through links where possible, lexically normalised when that fails. A
// trailing separator is dropped through parent_path, so "/data/" and "/data" are the same key.
fs::path normal(const fs::path& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec) {
        p = fs::absolute(path).lexically_normal();
    }
    return p.has_filename() ? p : p.parent_path();
}

// Only regular files count; a folder or a missing path gives nullopt and is never tracked as a
// file.
std::optional<Inode> inodeOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return Inode{st.st_dev, st.st_ino};
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool watched(const fs::path& folder) {
    return std::find(recording->folders.begin(), recording->folders.end(), folder) !=
           recording->folders.end();
}

// Replaces the folder's snapshot with the regular files there now; a folder that cannot be read
// leaves it empty.
void takeEntries(const fs::path& folder) {
    auto& names = recording->entries[folder];
    names.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (const auto inode = inodeOf(e.path())) {
            names[e.path().filename()] = *inode;
        }
    }
}

// For each name the last folder flush saw: its inode's bytes at the last flush, or empty if never
// flushed, and the current bytes only while the path last written still holds that inode. A file
// written as x.tmp and renamed before any flush is thus left out of unflushed.
void keepState() {
    PowerCut cut;
    for (const auto& [folder, names] : recording->entries) {
        for (const auto& [name, inode] : names) {
            const auto bytes = recording->flushed.find(inode);
            cut.flushed[folder / name] =
                bytes != recording->flushed.end() ? bytes->second : std::string();
            const auto written = recording->unflushed.find(inode);
            if (written != recording->unflushed.end() && inodeOf(written->second) == inode) {
                cut.unflushed[folder / name] = bytesOf(written->second);
            }
        }
    }
    recording->cuts.push_back(std::move(cut));
}

}  // namespace

void noteDurable(Durable op, const fs::path& path, const fs::path& to) {
    if (!recording || !recording->on) {
        return;
    }
    const fs::path at = normal(path);
    // A run of writes to a file between two flushes is one step.
    if (op == Durable::Write && !recording->writing.insert(at).second) {
        return;
    }
    if (op != Durable::Write) {
        recording->writing.erase(at);
        recording->writing.erase(normal(to));
    }
    recording->log.push_back({op, at, to.empty() ? fs::path() : normal(to)});
    // Without watched folders only the log is kept, never a cut.
    if (recording->folders.empty()) {
        return;
    }
    const auto inode = inodeOf(at);
    // Rename and Remove change no snapshot here; they reach a cut only when a FolderFlush of the
    // watched folder retakes its entries.
    if (op == Durable::Write && inode) {
        recording->unflushed[*inode] = at;
    }
    if (op == Durable::Flush && inode) {
        recording->flushed[*inode] = bytesOf(at);
        recording->unflushed.erase(*inode);
    }
    if (op == Durable::FolderFlush && watched(at)) {
        takeEntries(at);
    }
    // A cut is kept after every noted step, even one that changed nothing.
    keepState();
}

// Calling again replaces the whole recording. Every file already in a watched folder is taken as
// flushed with its bytes now, and the first cut, before any step, is kept only when folders were
// given.
void startRecording(const std::vector<fs::path>& folders) {
    recording.emplace();
    for (const fs::path& f : folders) {
        const fs::path folder = normal(f);
        recording->folders.push_back(folder);
        takeEntries(folder);
        for (const auto& [name, inode] : recording->entries[folder]) {
            recording->flushed[inode] = bytesOf(folder / name);
        }
    }
    if (!folders.empty()) {
        keepState();
    }
}

// The recording stays with on set to false, so recordedPowerCuts still gives its cuts after this.
std::vector<DurableOp> stopRecording() {
    std::vector<DurableOp> log;
    if (recording) {
        log = std::move(recording->log);
        recording->log.clear();
        recording->on = false;
    }
    return log;
}

std::vector<PowerCut> recordedPowerCuts() {
    return recording ? recording->cuts : std::vector<PowerCut>{};
}

// ---- The system's calls ----------------------------------------------------------------------

namespace {

// The library's own function of that name, past this program's.
template <class F>
F next(const char* name) {
    // RTLD_NEXT finds the next definition after this program's, the library function these
    // wrappers shadow.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A descriptor's path from /proc/self/fd; a file removed while open reads with " (deleted)" and
// gives an empty path, which noteCall ignores.
fs::path pathOf(int fd) {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec || p.string().ends_with(" (deleted)") ? fs::path() : p;
}

// A path given to an *at call.
fs::path pathAt(int dirfd, const char* path) {
    if (path == nullptr) {
        return {};
    }
    // A relative path under a descriptor is joined to that folder's path; an unknown folder gives
    // an empty path and the call goes unnoted.
    if (dirfd == AT_FDCWD || path[0] == '/') {
        return path;
    }
    const fs::path folder = pathOf(dirfd);
    return folder.empty() ? fs::path() : folder / path;
}

// Notes a call that went through; errno stays as the call left it.
void noteCall(Durable op, const fs::path& path, const fs::path& to = {}) {
    if (!recording || !recording->on || path.empty()) {
        return;
    }
    // errno is kept because noting stats and reads files, and the caller reads errno of the
    // wrapped call.
    const int err = errno;
    noteDurable(op, path, to);
    errno = err;
}

// Only a successful flush is noted; a flushed folder descriptor is a FolderFlush, which retakes
// that folder's entries.
int flushed(int fd, int result) {
    if (result == 0) {
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        noteCall(folder ? Durable::FolderFlush : Durable::Flush, pathOf(fd));
    }
    return result;
}

}  // namespace

}  // namespace kvq::fault

// The program's flushes, renames and removals, the library's and the system's own, go through
// these. The engine flushes its mapping with fdatasync: an msync would not be noted.
extern "C" {

int fsync(int fd) {
    // The library's function is looked up once, on the first call.
    static const auto call = kvq::fault::next<int (*)(int)>("fsync");
    return kvq::fault::flushed(fd, call(fd));
}

int fdatasync(int fd) {
    static const auto call = kvq::fault::next<int (*)(int)>("fdatasync");
    return kvq::fault::flushed(fd, call(fd));
}

// Noted only when the rename succeeded; the paths go on as given and noteDurable makes them
// absolute.
int rename(const char* from, const char* to) noexcept {
    static const auto call = kvq::fault::next<int (*)(const char*, const char*)>("rename");
    const int r = call(from, to);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Rename, from, to);
    }
    return r;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    static const auto call =
        kvq::fault::next<int (*)(int, const char*, int, const char*)>("renameat");
    const int r = call(fromDir, from, toDir, to);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Rename, kvq::fault::pathAt(fromDir, from),
                             kvq::fault::pathAt(toDir, to));
    }
    return r;
}

// The flags are not noted: every successful renameat2 is logged as a plain Rename.
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    static const auto call =
        kvq::fault::next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int r = call(fromDir, from, toDir, to, flags);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Rename, kvq::fault::pathAt(fromDir, from),
                             kvq::fault::pathAt(toDir, to));
    }
    return r;
}

int unlink(const char* path) noexcept {
    static const auto call = kvq::fault::next<int (*)(const char*)>("unlink");
    const int r = call(path);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Remove, path);
    }
    return r;
}

// A folder removed with these flags is noted as a Remove too.
int unlinkat(int dir, const char* path, int flags) noexcept {
    static const auto call = kvq::fault::next<int (*)(int, const char*, int)>("unlinkat");
    const int r = call(dir, path, flags);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Remove, kvq::fault::pathAt(dir, path));
    }
    return r;
}

// Noted as a Remove for a file and for an empty folder alike.
int remove(const char* path) noexcept {
    static const auto call = kvq::fault::next<int (*)(const char*)>("remove");
    const int r = call(path);
    if (r == 0) {
        kvq::fault::noteCall(kvq::fault::Durable::Remove, path);
    }
    return r;
}

}  // extern "C"

#endif
