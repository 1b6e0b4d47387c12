#include "platform/fault/Durable.h"

#ifdef KVQ_FAULT_POINTS

#include <sys/stat.h>

#include <algorithm>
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
    if (recording->folders.empty()) {
        return;
    }
    const auto inode = inodeOf(at);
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
    keepState();
}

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

}  // namespace kvq::fault

#endif
