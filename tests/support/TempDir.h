#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>

namespace kvq::test {

class TempDir {
  public:
    TempDir();
    // Below another folder than the system's temporary one (a RAM disk, say).
    explicit TempDir(const std::filesystem::path& under);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

  private:
    std::filesystem::path path_;
};

}  // namespace kvq::test
