#pragma once
// The current files of a replacement of several files, kept until every new one is in place.
//
//   KeepAside kept(scratchParent);
//   for (file : files) if (!kept.keep(file, error)) return;   // nothing changed yet
//   ... replace the files ...                                 // a throw puts them back
//   kept.commit();
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/ScratchFolder.h"

namespace kvq::files {

class KeepAside {
  public:
    // The copies go to a scratch folder made in `folder` when the first file is kept.
    explicit KeepAside(std::filesystem::path folder);
    // Without commit: restore().
    ~KeepAside();
    KeepAside(const KeepAside&) = delete;
    KeepAside& operator=(const KeepAside&) = delete;

    // Copies the file aside; a missing file is remembered as absent. False, with the reason,
    // when the copy could not be made (cause, when given, gets the system's reason).
    bool keep(const std::filesystem::path& file, std::string& error,
              std::error_code* cause = nullptr);
    // The replacement succeeded: what was kept is dropped.
    void commit();
    // Puts every kept file that changed back now, each whole, and removes the file made where
    // one was absent; true when every one is back. Nothing is kept after it.
    bool restore();

  private:
    struct Kept {
        std::filesystem::path file;
        std::filesystem::path copy;  // empty: the file was absent
    };
    std::filesystem::path folder_;
    std::unique_ptr<ScratchFolder> scratch_;
    std::vector<Kept> kept_;
};

}  // namespace kvq::files
