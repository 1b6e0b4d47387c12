#pragma once
// A fresh temporary folder for one benchmark run, removed with everything in it afterwards.
#include <filesystem>
#include <string_view>

namespace kvq::bench {

class Folder {
  public:
    explicit Folder(std::string_view prefix = "kvq-bench");
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kvq::bench
