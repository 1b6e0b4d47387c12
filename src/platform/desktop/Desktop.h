#pragma once
// Opens a document with the desktop's default program, without waiting for it.
#include <filesystem>

namespace kvq::desktop {

class Desktop {
  public:
    virtual ~Desktop() = default;
    // showCommand as the callers give it (5 documents, 1 the help file); false when nothing
    // could be started.
    virtual bool open(const std::filesystem::path& document, int showCommand) = 0;
};

}  // namespace kvq::desktop
