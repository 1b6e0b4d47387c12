#pragma once
// Answers the object queries from a Linux machine: /sys, /proc and /etc below a root folder
// ("/" on the running system, a captured tree in tests). A source that is absent or unreadable
// gives null properties or no objects, never an invented value; nothing needs root.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sysinfo/Wmi.h"

namespace kvq::sysinfo {

// The folder that stands for the Windows folder: the system's own programs. The operating
// system's WindowsDirectory gives it, and the executable scan leaves it out.
inline constexpr std::string_view kWindowsDirectory = "/usr";

struct FsSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // available to a user
};

// What cannot be read from files below the root. Empty members take the running system's
// answer (statvfs, uname, the user database).
struct LinuxHostCalls {
    // Sizes of the file system mounted at a mount point (as the mount table names it).
    std::function<std::optional<FsSpace>(const std::string& mountPoint)> space;
    // The machine name of uname ("x86_64"), used when proc/sys/kernel/arch is missing.
    std::function<std::string()> machine;
    // The running user's full name, or the login when it has none.
    std::function<std::string()> userName;
};

class LinuxLocator : public Locator {
  public:
    explicit LinuxLocator(std::filesystem::path root = "/", LinuxHostCalls calls = {});
    std::unique_ptr<Service> ConnectServer(const std::string& computer) override;

  private:
    std::filesystem::path root_;
    LinuxHostCalls calls_;
};

// Drive letters of the local mounts: "/" is "C:", then the others in mount order.
std::string driveLetter(size_t index);

}  // namespace kvq::sysinfo
