/*
 * Looks for a LibreOffice soffice binary at one of two fixed paths and runs it headless in a
 * forked child to convert a document to RTF, waiting for the child to finish. Any failure comes
 * back as an empty optional, so a caller can skip instead of failing: no binary, a failed fork or
 * exec, a non-zero exit, or no output file.
 */
#include "OfficeResave.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kvq::test {

// The paths are tried in order. The error_code overload makes a missing or unreadable path count
// as absent instead of throwing.
std::optional<std::filesystem::path> findOffice() {
    for (const char* p : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) {
            return std::filesystem::path(p);
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> resaveAsRtf(const std::filesystem::path& document,
                                                 const std::filesystem::path& outFolder) {
    const auto office = findOffice();
    if (!office) {
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(outFolder, ec);
    // A profile of its own, so that a running office or another test does not get in the way.
    const std::string profile = "-env:UserInstallation=file://" + (outFolder / "profile").string();
    std::vector<std::string> args = {
        office->string(),   profile,          "--headless", "--convert-to", "rtf", "--outdir",
        outFolder.string(), document.string()};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        execv(argv[0], argv.data());
        // This is reached only when execv fails. _exit skips the forked copy's atexit handlers,
        // and the parent then sees status 127 as a failure.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    // The result is looked up under the document's own file name inside outFolder. If no file is
    // there, a clean exit still yields nothing.
    const auto out = outFolder / document.filename();
    if (!std::filesystem::is_regular_file(out, ec)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace kvq::test
