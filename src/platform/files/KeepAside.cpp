/*
 * Keeps copies of files before they are changed, so restore() can put them back. keep() copies
 * each existing file into a scratch folder under a numbered name, or notes that the file did not
 * exist. commit() forgets the copies; restore(), which the destructor also runs, removes the files
 * that did not exist and copies back those whose bytes differ.
 */
#include "platform/files/KeepAside.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/files/AtomicFile.h"
#include "platform/system/Cause.h"

namespace kvq::files {

namespace fs = std::filesystem;

namespace {

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ea;
    std::error_code eb;
    // Sizes first: different sizes, or a file that cannot be sized (such as a missing one), count
    // as different with nothing read.
    if (fs::file_size(a, ea) != fs::file_size(b, eb) || ea || eb) {
        return false;
    }
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    static constexpr size_t kPart = 64 * 1024;
    const auto p = std::make_unique<char[]>(kPart);
    const auto q = std::make_unique<char[]>(kPart);
    while (x && y) {
        x.read(p.get(), kPart);
        y.read(q.get(), kPart);
        if (x.gcount() != y.gcount() ||
            std::memcmp(p.get(), q.get(), static_cast<size_t>(x.gcount())) != 0) {
            return false;
        }
    }
    // Both must reach their end together; a read error ends the loop without eof.
    return x.eof() && y.eof();
}

}  // namespace

KeepAside::KeepAside(fs::path folder) : folder_(std::move(folder)) {}

KeepAside::~KeepAside() {
    restore();
}

bool KeepAside::keep(const fs::path& file, std::string& error, std::error_code* cause) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        // An empty copy path marks a file that did not exist, which restore() removes.
        kept_.push_back({file, {}});
        return true;
    }
    if (!scratch_) {
        // The scratch folder is made only when a file that exists is first kept.
        scratch_ = std::make_unique<ScratchFolder>(folder_, "kept-");
    }
    if (scratch_->path().empty()) {
        error = "нельзя создать папку в " + folder_.string();
        return false;
    }
    // Numbered copies: two kept files may share a name.
    const fs::path copy =
        scratch_->path() / (std::to_string(kept_.size()) + "-" + file.filename().string());
    fs::copy_file(file, copy, ec);
    if (ec) {
        error = file.string() + ": " + sys::causeWords(ec);
        if (cause != nullptr) {
            *cause = ec;
        }
        return false;
    }
    kept_.push_back({file, copy});
    return true;
}

void KeepAside::commit() {
    kept_.clear();
    // After commit the destructor's restore() finds nothing to do.
    scratch_.reset();
}

bool KeepAside::restore() {
    bool ok = true;
    for (const Kept& k : kept_) {
        std::error_code ec;
        if (k.copy.empty()) {
            fs::remove(k.file, ec);
            ok = ok && !ec;
            continue;
        }
        // One the replacement never reached is left as it is: it may be what could not be
        // replaced.
        if (sameBytes(k.copy, k.file)) {
            continue;
        }
        std::string error;
        // Through an AtomicFile, so a crash mid-restore leaves each file whole; with ok last,
        // every file is tried even after a failure.
        ok = copyFileAtomically(k.copy, k.file, error) && ok;
    }
    // Cleared even after a failure, so a second restore() from the destructor does nothing.
    kept_.clear();
    scratch_.reset();
    return ok;
}

}  // namespace kvq::files
