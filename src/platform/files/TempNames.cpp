/*
 * Makes and recognizes temporary names of the form base, mark, process id, dash and six
 * characters, and clears from a folder those whose process has ended. removeOwnLeftovers relies on
 * isOwnTemporary to pull out the id it then probes.
 */
#include "platform/files/TempNames.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>
#include <vector>

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = ".kvqtmp-";
constexpr size_t kRandom = 6;

// Signal 0 only probes: an entry counts as ended only on ESRCH, so the process of another user
// (EPERM) keeps its entries.
bool processEnded(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temporaryPattern(std::string_view base) {
    return std::string(base) + std::string(kMark) + std::to_string(::getpid()) + "-XXXXXX";
}

bool isOwnTemporary(std::string_view name, long* pid) {
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos) {
        return false;
    }
    std::string_view rest = name.substr(mark + kMark.size());
    const size_t dash = rest.find('-');
    // Example: "a.kvqtmp-4242-Ab3xYz" gives rest "4242-Ab3xYz", dash 4 and size 11 = 4 + 1 + 6;
    // rfind takes the last mark in the name.
    if (dash == 0 || dash == std::string_view::npos || dash > 10 ||
        rest.size() != dash + 1 + kRandom) {
        return false;
    }
    long value = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    if (pid != nullptr) {
        *pid = value;
    }
    return true;
}

int removeOwnLeftovers(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    // Matches are collected first and removed after the listing, so the folder is not changed
    // while it is read; a listing error ends the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        if (isOwnTemporary(it->path().filename().string(), &pid) && processEnded(pid)) {
            leftovers.push_back(it->path());
        }
    }
    int removed = 0;
    for (const fs::path& p : leftovers) {
        // A link is removed itself, never followed.
        if (fs::remove_all(p, ec) != static_cast<std::uintmax_t>(-1) && !ec) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace kvq::files
