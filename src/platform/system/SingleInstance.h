#pragma once
// One running copy per executable: an advisory lock on the executable file itself, held for the
// life of the process. Every start of the same file sees it whatever its environment, a file on
// a read-only medium can be locked too, and copies in other folders are other files and run side
// by side. The kernel drops the lock when the process ends, however it ends.
#include <filesystem>
#include <string>

namespace kvq::sys {

class SingleInstance {
  public:
    enum class State { Acquired, AlreadyRunning, Failed };

    // Tries to take the lock on `executable`.
    explicit SingleInstance(const std::filesystem::path& executable);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State state() const { return state_; }
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
};

}  // namespace kvq::sys
