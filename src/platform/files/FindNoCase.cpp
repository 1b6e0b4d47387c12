/*
 * Finds the files of a folder by name or by extension, with ASCII letters compared without regard
 * to case. Both go through regularFiles, which scans the folder once and sorts the matches, so the
 * result does not hang on the folder's order. findNoCase tries the exact name first and scans only
 * when that fails.
 */
#include "platform/files/FindNoCase.h"

#include <algorithm>
#include <system_error>

#include "platform/text/TextUtil.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

// Regular files of the folder whose name passes the test, sorted by name.
template <class Test>
std::vector<fs::path> regularFiles(const fs::path& folder, Test&& test) {
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be read, or an error mid-scan, ends the loop with what was found so
    // far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read counts as not regular; links are followed.
        if (test(it->path().filename().string()) && it->is_regular_file(typeError)) {
            found.push_back(it->path());
        }
    }
    // Byte order puts capitals first: with "DATA.DBF" and "data.dbf", a search for "Data.dbf"
    // returns "DATA.DBF".
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

fs::path findNoCase(const fs::path& folder, std::string_view name) {
    if (name.empty()) {
        return {};
    }
    std::error_code ec;
    const fs::path exact = folder / name;
    // An exact match costs no scan of the folder.
    if (fs::is_regular_file(exact, ec)) {
        return exact;
    }
    const auto found = regularFiles(
        folder, [name](const std::string& file) { return text::equalNoCaseAscii(file, name); });
    return found.empty() ? fs::path() : found.front();
}

std::vector<fs::path> listNoCase(const fs::path& folder, std::string_view extension) {
    return regularFiles(folder, [extension](const std::string& file) {
        return text::equalNoCaseAscii(fs::path(file).extension().string(), extension);
    });
}

}  // namespace kvq::files
