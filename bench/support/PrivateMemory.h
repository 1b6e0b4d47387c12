#pragma once
// Private memory of this process (RssAnon: pages of mapped files do not count), watched from a
// thread so that its peak during a piece of work is seen.
#include <atomic>
#include <cstdint>
#include <thread>

namespace kvq::bench {

// RssAnon of /proc/self/status, in bytes.
std::uint64_t privateMemory();

class PrivateMemoryPeak {
  public:
    PrivateMemoryPeak();  // starts watching
    ~PrivateMemoryPeak();
    PrivateMemoryPeak(const PrivateMemoryPeak&) = delete;
    PrivateMemoryPeak& operator=(const PrivateMemoryPeak&) = delete;
    // The highest value seen since the start; stops watching.
    std::uint64_t stop();

  private:
    std::atomic<bool> running_{true};
    std::atomic<std::uint64_t> peak_{0};
    std::thread watcher_;
};

}  // namespace kvq::bench
