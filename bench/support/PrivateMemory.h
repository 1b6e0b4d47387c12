#pragma once
// Private memory of this process (RssAnon: pages of mapped files do not count), watched from a
// thread so that its peak during a piece of work is seen.
#include <atomic>
#include <cstdint>
#include <thread>

namespace kvq::bench {

// RssAnon of /proc/self/status, in bytes.
std::uint64_t privateMemory();
// VmRSS of /proc/self/status (mapped files' pages in memory too), in bytes.
std::uint64_t residentMemory();

class PrivateMemoryPeak {
  public:
    PrivateMemoryPeak();  // starts watching
    ~PrivateMemoryPeak();
    PrivateMemoryPeak(const PrivateMemoryPeak&) = delete;
    PrivateMemoryPeak& operator=(const PrivateMemoryPeak&) = delete;
    // The highest value seen since the start; stops watching.
    std::uint64_t stop();
    // The highest resident size seen (valid after stop).
    std::uint64_t residentPeak() const { return residentPeak_; }

  private:
    void look();
    std::atomic<bool> running_{true};
    std::atomic<std::uint64_t> peak_{0};
    std::atomic<std::uint64_t> residentPeak_{0};
    std::thread watcher_;
};

}  // namespace kvq::bench
