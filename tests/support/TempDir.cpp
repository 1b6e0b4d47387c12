/*
 * Creates a uniquely named folder with mkdtemp, throwing std::system_error if it fails, and
 * removes that folder with all its contents on destruction, ignoring any error.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace kvq::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& under) {
    std::string tmpl = (under / "kvq-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kvq::test
