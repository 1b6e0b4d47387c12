#include "platform/files/ScratchFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files/TempNames.h"

namespace kvq::files {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const fs::path& parent, std::string_view prefix) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::string pattern = (parent / temporaryPattern(prefix)).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    } else {
        // A parent that could not be made says why better than the folder in it.
        error_ = ec ? ec : std::error_code(errno, std::generic_category());
    }
}

ScratchFolder::~ScratchFolder() {
    remove();
}

void ScratchFolder::remove() {
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
        path_.clear();
    }
}

}  // namespace kvq::files
