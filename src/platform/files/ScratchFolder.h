#pragma once
// A folder of a unique name for work files, removed with everything in it on every path.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kvq::files {

class ScratchFolder {
  public:
    // Makes parent when needed and a new folder in it whose name starts with prefix.
    explicit ScratchFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& path() const { return path_; }
    // Why it could not be made.
    const std::error_code& error() const { return error_; }
    // Removes the folder with everything in it now, not only with the object.
    void remove();

  private:
    std::filesystem::path path_;
    std::error_code error_;
};

}  // namespace kvq::files
