#pragma once
// One running copy per executable: an advisory lock on a file whose name is derived from the
// executable's full path, held for the life of the process. Copies in other folders have other
// lock files and run side by side. The kernel drops the lock when the process ends, however it
// ends.
#include <filesystem>
#include <string>

namespace kvq::sys {

class SingleInstance {
  public:
    enum class State { Acquired, AlreadyRunning, Failed };

    // Tries to take the lock for `executable` in `lockFolder`.
    SingleInstance(const std::filesystem::path& executable,
                   const std::filesystem::path& lockFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State state() const { return state_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& lockFile() const { return lockFile_; }

    // The lock file's name for an executable path.
    static std::string lockName(const std::filesystem::path& executable);
    // The folder for lock files: the user's runtime folder when there is one.
    static std::filesystem::path defaultLockFolder(const std::filesystem::path& fallback);

  private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
    std::filesystem::path lockFile_;
};

}  // namespace kvq::sys
