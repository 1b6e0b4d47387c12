#include "support/BenchFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace kvq::bench {

Folder::Folder(std::string_view prefix) {
    std::string t =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(t.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    path_ = t;
}

Folder::~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kvq::bench
