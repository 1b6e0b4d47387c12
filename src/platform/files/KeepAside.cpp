#include "platform/files/KeepAside.h"

#include <system_error>

#include "platform/files/AtomicFile.h"

namespace kvq::files {

namespace fs = std::filesystem;

KeepAside::KeepAside(fs::path folder) : folder_(std::move(folder)) {}

KeepAside::~KeepAside() {
    restore();
}

bool KeepAside::keep(const fs::path& file, std::string& error, std::error_code* cause) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        kept_.push_back({file, {}});
        return true;
    }
    if (!scratch_) {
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
        error = file.string() + ": " + ec.message();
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
        std::string error;
        ok = copyFileAtomically(k.copy, k.file, error) && ok;
    }
    kept_.clear();
    scratch_.reset();
    return ok;
}

}  // namespace kvq::files
